// The settings file on its own: the INI document as StoreSettings and LoadSettings write and read
// it on a port, and the door that every file of the user goes through (links, modes, special
// files, other accounts, races), against real files.

#include "Accounts.h"
#include "ComPortStorage.h"
#include "ComSettings.h"
#include "ComSettingsIni.h"
#include "Exception.h"
#include "FileDoor.h"
#include "Files.h"
#include "IniDocument.h"
#include "IniFile.h"
#include "OutputFile.h"
#include "SaverSettings.h"
#include "SettingsText.h"
#include "TComPort.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// What StoreSettings and LoadSettings raise, whatever the cause; the window shows it as it is.
const QString StoreFailed = "Failed to store settings";
const QString LoadFailed = "Failed to load settings";

// A port as the window has it: its object name names its section of the file.
std::unique_ptr<TComPort> WindowPort() {
    auto port = std::make_unique<TComPort>();
    port->setObjectName("ComPort1");
    return port;
}

// What saving or loading `port` raised; empty when it went through.
QString Save(const TComPort &port, const QString &path) {
    try {
        StoreSettings(port, TStoreType::stIniFile, path);
    } catch (const Exception &error) {
        return error.Message();
    }
    return {};
}

QString Load(TComPort &port, const QString &path) {
    try {
        LoadSettings(port, TStoreType::stIniFile, path);
    } catch (const Exception &error) {
        return error.Message();
    }
    return {};
}

// A literal with its NUL bytes, but without the terminating one.
template <std::size_t N> QByteArray WithNul(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

QByteArray Utf16LE(const QByteArray &utf8) {
    QStringEncoder encode(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE") + QByteArray(encode(QString::fromUtf8(utf8)));
}

// What the symbolic link at `path` holds; empty when it is no link.
QString LinkText(const QString &path) {
    char text[4096];
    const ssize_t n = readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(text, n));
}

// What happened to the names of a folder, as inotify reports it, from construction on.
class FolderEvents {
public:
    explicit FolderEvents(const QString &folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                          IN_MOVED_TO | IN_MODIFY | IN_CREATE);
    }
    ~FolderEvents() { close(fd_); }
    // How many events of the kinds in `mask` named `name`.
    int Count(uint32_t mask, const QByteArray &name) {
        alignas(inotify_event) char buffer[65536];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                events_.append({event->mask, QByteArray(event->len ? event->name : "")});
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const auto &e) {
            return (e.first & mask) && e.second == name;
        }));
    }

private:
    int fd_;
    QList<std::pair<uint32_t, QByteArray>> events_;
};

void Own(const QString &path, uid_t uid, gid_t gid, mode_t mode) {
    QVERIFY(lchown(QFile::encodeName(path).constData(), uid, gid) == 0);
    QVERIFY(chmod(QFile::encodeName(path).constData(), mode) == 0);
}

// A folder of root's that the group may write, as the package makes the machine's folder.
void Share(const QString &folder) {
    QVERIFY(chown(QFile::encodeName(folder).constData(), 0, MemberGid) == 0);
    QVERIFY(chmod(QFile::encodeName(folder).constData(), 02775) == 0);
}

struct stat Lstat(const QString &path) {
    struct stat info {};
    lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void customRateRoundTrip();
    void loadedSettings_data();
    void loadedSettings();
    void portNameRoundTrip_data();
    void portNameRoundTrip();
    void portNameNoLineCanHold_data();
    void portNameNoLineCanHold();
    void saveEditsTheFileInPlace_data();
    void saveEditsTheFileInPlace();
    void loadWhileClosedTakesAnyPortName();
    void failureDuringSaveLosesNothing();
    void saveReplacesTheFileOnce();
    void saveFollowsSymbolicLinks_data();
    void saveFollowsSymbolicLinks();
    void linkOfAnotherMemberIsNotFollowed_data();
    void linkOfAnotherMemberIsNotFollowed();
    void linkOfTheFolderOwnerIsFollowed();
    void saveCreatesNoFolder();
    void onlyARegularFileOfSettingsSizeIsRead_data();
    void onlyARegularFileOfSettingsSizeIsRead();
    void membersReplaceEachOthersFile_data();
    void membersReplaceEachOthersFile();
    void concurrentSavesNeverFail();
    void swappedLinksLeadNowhereElse();
    void everyNameOfALinkedPathIsJudged_data();
    void everyNameOfALinkedPathIsJudged();
    void saveNeverWritesWhatNoLoadReads();
    void sharedFolderFileIsTheSameAfterEverySave_data();
    void sharedFolderFileIsTheSameAfterEverySave();
    void ownFolderFileKeepsItsModeWithoutSpecialBits();
    void doorTellsTheNamesOfOneFile_data();
    void doorTellsTheNamesOfOneFile();
    void doorWriteGivesWayToTheStopCheck();
    void anotherAccountsFileMovedIntoPlace_data();
    void anotherAccountsFileMovedIntoPlace();
    void saveCarriesOnlyWhatTheGroupCouldRead_data();
    void saveCarriesOnlyWhatTheGroupCouldRead();
    void appendWaitsForTheLockWithinItsBound_data();
    void appendWaitsForTheLockWithinItsBound();

private:
    void RequireTwoAccounts() {
        if (geteuid() != 0)
            QSKIP("Acting as a second account needs root");
    }
    QString Save() { return ::Save(*port_, Path()); }
    QString Load() { return ::Load(*port_, Path()); }
    QString Load(TComPort &port) { return ::Load(port, Path()); }
    QString SaveAsMember() {
        QString error;
        AsMember([&] { error = Save(); });
        return error;
    }
    QString Path() const { return dir_->filePath("velanor.ini"); }
    QStringList Entries() const {
        return QDir(dir_->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TComPort> port_;
};

void TestSettingsFile::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    // Readable and enterable by anyone, for the tests that drop privileges.
    QVERIFY(chmod(QFile::encodeName(dir_->path()).constData(), 0755) == 0);
    port_ = WindowPort();
}

void TestSettingsFile::cleanup() {
    port_.reset();
    chmod(QFile::encodeName(dir_->path()).constData(), 0755);
    dir_.reset();
}

void TestSettingsFile::customRateRoundTrip() {
    TComSettings settings = port_->Settings();
    settings.BaudRate = TBaudRate::brCustom;
    settings.CustomBaudRate = 250000;
    settings.Parity = TParityBits::prSpace;
    settings.FlowControl.XonXoffIn = true; // a combination without a name
    port_->SetSettings(settings);
    QCOMPARE(Save(), QString());
    QCOMPARE(Contents(Path()),
             QByteArray("[ComPort1]\r\nPort=COM1\r\nBaudRate=Custom\r\nCustomBaudRate=250000\r\n"
                        "StopBits=1\r\nDataBits=8\r\nParity=Space\r\nFlowControl=Custom\r\n"));
    const auto other = WindowPort();
    QCOMPARE(Load(*other), QString());
    QCOMPARE(Describe(other->Settings()), "COM1 Custom 250000 8 1 Space None");
}

void TestSettingsFile::loadedSettings_data() {
    QTest::addColumn<QByteArray>("file"); // null: no file at all
    QTest::addColumn<QString>("expected");
    // The port starts with settings that differ from every fallback, to tell them apart.
    const QString start = "/dev/start 38400 1234 7 2 Even Hardware";
    // Two of them still make a file that the loader reads: at most 1 MiB.
    const QByteArray longLine(400 * 1024, 'x');

    QTest::newRow("no file") << QByteArray() << start;
    QTest::newRow("empty file") << QByteArray("") << start;
    QTest::newRow("other section only") << QByteArray("[Other]\r\nParity=Odd\r\n") << start;
    QTest::newRow("every key") << QByteArray(
                                      "[ComPort1]\r\nPort=/dev/ttyUSB3\r\nBaudRate=115200\r\n"
                                      "StopBits=1.5\r\nDataBits=5\r\nParity=Mark\r\n"
                                      "FlowControl=Software\r\n")
                               << "/dev/ttyUSB3 115200 1234 5 1.5 Mark Software";
    QTest::newRow("rate not in the list")
        << QByteArray("[ComPort1]\nBaudRate=12345\n") << "/dev/start 9600 1234 7 2 Even Hardware";
    QTest::newRow("custom with its rate")
        << QByteArray("[ComPort1]\nBaudRate=Custom\nCustomBaudRate=250000\n")
        << "/dev/start Custom 250000 7 2 Even Hardware";
    QTest::newRow("custom without its rate") << QByteArray("[ComPort1]\nBaudRate=Custom\n")
                                             << "/dev/start Custom 9600 7 2 Even Hardware";
    QTest::newRow("custom rate 0x")
        << QByteArray("[ComPort1]\nBaudRate=Custom\nCustomBaudRate=0x4B00\n")
        << "/dev/start Custom 19200 7 2 Even Hardware";
    QTest::newRow("custom rate $")
        << QByteArray("[ComPort1]\nBaudRate=Custom\nCustomBaudRate=$4b00\n")
        << "/dev/start Custom 19200 7 2 Even Hardware";
    QTest::newRow("custom rate not a number")
        << QByteArray("[ComPort1]\nBaudRate=Custom\nCustomBaudRate=fast\n")
        << "/dev/start Custom 9600 7 2 Even Hardware";
    QTest::newRow("custom rate beyond 32 bits")
        << QByteArray("[ComPort1]\nBaudRate=Custom\nCustomBaudRate=99999999999\n")
        << "/dev/start Custom 9600 7 2 Even Hardware";
    QTest::newRow("custom rate read only for Custom")
        << QByteArray("[ComPort1]\nBaudRate=300\nCustomBaudRate=5\n")
        << "/dev/start 300 1234 7 2 Even Hardware";
    QTest::newRow("names and values in any case")
        << QByteArray("[comport1]\nPORT=COM7\nbaudrate=CUSTOM\nCUSTOMBAUDRATE=0X4b00\n"
                      "stopbits=1.5\ndatabits=6\nparity=odd\nflowcontrol=HARDWARE\n")
        << "COM7 Custom 19200 6 1.5 Odd Hardware";
    QTest::newRow("values that match nothing")
        << QByteArray("[ComPort1]\nBaudRate=fast\nStopBits=3\nDataBits=9\nParity=maybe\n"
                      "FlowControl=sometimes\n")
        << "/dev/start 9600 1234 8 1 None Hardware";
    QTest::newRow("empty values") << QByteArray("[ComPort1]\nBaudRate=\nParity=\n")
                                  << "/dev/start 9600 1234 7 2 None Hardware";
    QTest::newRow("flow control None")
        << QByteArray("[ComPort1]\nFlowControl=none\n") << "/dev/start 38400 1234 7 2 Even None";
    QTest::newRow("flow control Custom") << QByteArray("[ComPort1]\nFlowControl=Custom\n") << start;
    QTest::newRow("blanks around names and values")
        << QByteArray("  [ ComPort1 ]  \n \t Parity  =  Odd \t\n DataBits= 6\n")
        << "/dev/start 38400 1234 6 2 Odd Hardware";
    QTest::newRow("quoted value") << QByteArray("[ComPort1]\nParity=\"Odd\"\nPort='COM2'\n")
                                  << "COM2 38400 1234 7 2 Odd Hardware";
    QTest::newRow("nothing between quotes")
        << QByteArray("[ComPort1]\nPort=\"\"\nParity=''\n") << " 38400 1234 7 2 None Hardware";
    QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF[ComPort1]\r\nParity=Odd\r\n")
                                           << "/dev/start 38400 1234 7 2 Odd Hardware";
    QTest::newRow("UTF-16 file") << Utf16LE("[ComPort1]\r\nParity=Odd\r\n")
                                 << "/dev/start 38400 1234 7 2 Odd Hardware";
    QTest::newRow("CRLF and LF mixed") << QByteArray("[ComPort1]\r\nParity=Odd\nDataBits=5\r\n")
                                       << "/dev/start 38400 1234 5 2 Odd Hardware";
    QTest::newRow("last line without line end")
        << QByteArray("[ComPort1]\nParity=Odd") << "/dev/start 38400 1234 7 2 Odd Hardware";
    QTest::newRow("duplicate key: first wins")
        << QByteArray("[ComPort1]\nParity=Odd\nParity=Space\n")
        << "/dev/start 38400 1234 7 2 Odd Hardware";
    QTest::newRow("duplicate section: first wins")
        << QByteArray("[ComPort1]\nParity=Odd\n[Other]\n[ComPort1]\nParity=Space\nDataBits=5\n")
        << "/dev/start 38400 1234 7 2 Odd Hardware";
    QTest::newRow("NUL bytes end what a line says")
        << WithNul("[ComPort1]\nParity=Odd\0junk\nData\0Bits=5\nStopBits=1\0.5\n")
        << "/dev/start 38400 1234 7 1 Odd Hardware";
    QTest::newRow("binary junk") << QByteArray("\x01\x02\xff]]=[[\n\x80\x81=\x82\n[ComPort1]\n"
                                               "\x90\x91\nParity=Odd\n\xfe\xff")
                                 << "/dev/start 38400 1234 7 2 Odd Hardware";
    QTest::newRow("very long lines")
        << QByteArray(longLine + "\n[ComPort1]\nParity=Odd\nJunk=" + longLine + "\n")
        << "/dev/start 38400 1234 7 2 Odd Hardware";
    // Read as Windows reads them.
    QTest::newRow("lone CR ends a line") << QByteArray("[ComPort1]\rParity=Odd\rDataBits=5")
                                         << "/dev/start 38400 1234 5 2 Odd Hardware";
    QTest::newRow("Windows-1252 value")
        << QByteArray("[ComPort1]\r\nPort=COM\xE9\x80\r\n") << "COMé€ 38400 1234 7 2 Even Hardware";
    QTest::newRow("Windows-1252 bytes that also spell UTF-8")
        << QByteArray("[ComPort1]\r\nPort=COM\xC3\xA9\r\n") << "COMÃ© 38400 1234 7 2 Even Hardware";
    QTest::newRow("Windows-1252 bytes that spell a no-break space in UTF-8")
        << QByteArray("[ComPort1]\r\nPort=COM\xC2\xA0\r\n")
        << "COMÂ\u00A0 38400 1234 7 2 Even Hardware";
    QTest::newRow("UTF-8 beyond Windows-1252")
        << QByteArray("[ComPort1]\r\nPort=/dev/tty\xCE\xA9\r\n")
        << "/dev/ttyΩ 38400 1234 7 2 Even Hardware";
    QTest::newRow("key without = hides the lines after it")
        << QByteArray("[ComPort1]\nParity\nParity=Odd\n DataBits \nDataBits=5\n") << start;
    QTest::newRow("comments and keys outside the section")
        << QByteArray("Parity=Space\n[ComPort1]\n;Parity=Mark\n; DataBits=5\nDataBits=6\n")
        << "/dev/start 38400 1234 6 2 Even Hardware";
}

void TestSettingsFile::loadedSettings() {
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    TComSettings settings = port_->Settings();
    settings.BaudRate = TBaudRate::br38400;
    settings.CustomBaudRate = 1234;
    settings.DataBits = TDataBits::dbSeven;
    settings.StopBits = TStopBits::sbTwoStopBits;
    settings.Parity = TParityBits::prEven;
    settings.FlowControl.SetKind(TFlowControl::fcHardware);
    port_->SetSettings(settings);
    port_->SetPort("/dev/start");
    if (!file.isNull())
        Put(Path(), file);

    QCOMPARE(Load(), QString());
    QCOMPARE(Describe(port_->Settings()), expected);
    QVERIFY(!port_->Connected());
    if (!file.isNull())
        QCOMPARE(Contents(Path()), file); // loading never writes
    else
        QVERIFY(!QFile::exists(Path()));
}

// A reader trims a value and takes one pair of matching quotes off it, so a name that has
// blanks at its ends or such quotes keeps them only if the save adds a pair.
void TestSettingsFile::portNameRoundTrip_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << "/dev/ttyUSB0" << QByteArray("Port=/dev/ttyUSB0");
    QTest::newRow("quotes at both ends") << "'banc'" << QByteArray("Port=\"'banc'\"");
    QTest::newRow("blank at an end") << "banc\f" << QByteArray("Port=\"banc\f\"");
    QTest::newRow("Windows-1252") << "COMé€" << QByteArray("Port=COM\xE9\x80");
    QTest::newRow("no-break space") << "\u00A0COM2"
                                    << QByteArray("Port=\xA0"
                                                  "COM2");
    QTest::newRow("beyond Windows-1252: UTF-8")
        << "/dev/ttyΩ" << QByteArray("Port=/dev/tty\xCE\xA9");
}

void TestSettingsFile::portNameRoundTrip() {
    QFETCH(QString, port);
    QFETCH(QByteArray, line);
    port_->SetPort(port);
    QCOMPARE(Save(), QString());
    QVERIFY(Contents(Path()).contains("\r\n" + line + "\r\n"));
    const auto other = WindowPort();
    QCOMPARE(Load(*other), QString());
    QCOMPARE(other->Port(), port);
}

void TestSettingsFile::portNameNoLineCanHold_data() {
    QTest::addColumn<QString>("port");
    QTest::newRow("line feed") << "COM1\nParity=Odd";
    QTest::newRow("carriage return") << "COM1\rParity=Odd";
    QTest::newRow("NUL") << QString::fromLatin1("COM1\0junk", 9);
}

// A name that a line of the file cannot hold would come back as another name, or as other
// settings: the save is refused and the file stays as it was.
void TestSettingsFile::portNameNoLineCanHold() {
    QFETCH(QString, port);
    const QByteArray old = "; garde\r\n[ComPort1]\r\nPort=COM4\r\n";
    Put(Path(), old);
    port_->SetPort(port);
    QCOMPARE(Save(), StoreFailed);
    QCOMPARE(Contents(Path()), old);
    QCOMPARE(Entries(), QStringList{"velanor.ini"});
}

void TestSettingsFile::saveEditsTheFileInPlace_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray keys = "StopBits=1\nDataBits=8\nParity=None\nFlowControl=None\n";
    QTest::newRow("no file") << QByteArray() << StartupFile;
    QTest::newRow("other sections, comments and blank lines stay")
        << QByteArray("; Velanor\n[Autre]\nCle=valeur\n\n[comport1]\nbaudrate = 9600\n"
                      "; le port du banc\nCommentaire=garde\nPORT=COM4\nCustomBaudRate=5\n\n"
                      "[Fin]\nx=1")
        << QByteArray("; Velanor\n[Autre]\nCle=valeur\n\n[comport1]\nbaudrate=19200\n"
                      "; le port du banc\nCommentaire=garde\nPORT=COM1\nCustomBaudRate=5\n" +
                      keys + "\n[Fin]\nx=1");
    QTest::newRow("section added after the others, file's line ends")
        << QByteArray("[Autre]\r\nCle=valeur")
        << QByteArray("[Autre]\r\nCle=valeur\r\n\r\n") + StartupFile;
    QTest::newRow("LF file gets LF lines")
        << QByteArray("[ComPort1]\n")
        << QByteArray("[ComPort1]\nPort=COM1\nBaudRate=19200\n" + keys);
    QTest::newRow("only the first of duplicates is written")
        << QByteArray("[ComPort1]\nParity=Odd\nParity=Even\n[ComPort1]\nPort=COM9\n")
        << QByteArray("[ComPort1]\nParity=None\nParity=Even\nPort=COM1\nBaudRate=19200\n"
                      "StopBits=1\nDataBits=8\nFlowControl=None\n[ComPort1]\nPort=COM9\n");
    QTest::newRow("lone CR lines")
        << QByteArray("[ComPort1]\rParity=Odd\r")
        << QByteArray("[ComPort1]\rParity=None\rPort=COM1\rBaudRate=19200\rStopBits=1\r"
                      "DataBits=8\rFlowControl=None\r");
    QTest::newRow("key without = filled in")
        << QByteArray("[ComPort1]\r\nParity\r\nParity=Odd\r\n")
        << QByteArray("[ComPort1]\r\nParity=None\r\nParity=Odd\r\nPort=COM1\r\nBaudRate=19200\r\n"
                      "StopBits=1\r\nDataBits=8\r\nFlowControl=None\r\n");
    QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBF[ComPort1]\r\nPort=COM2\r\n")
                                          << QByteArray("\xEF\xBB\xBF") + StartupFile;
    QTest::newRow("UTF-16 file stays UTF-16")
        << Utf16LE("[ComPort1]\r\nPort=COM2\r\n") << Utf16LE(StartupFile);
}

void TestSettingsFile::saveEditsTheFileInPlace() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    if (!before.isNull())
        Put(Path(), before);
    QCOMPARE(Save(), QString());
    QCOMPARE(Contents(Path()), after);
    QCOMPARE(Entries(), QStringList{"velanor.ini"});
}

void TestSettingsFile::loadWhileClosedTakesAnyPortName() {
    Put(Path(), "[ComPort1]\nPort=/dev/null\nBaudRate=Custom\nCustomBaudRate=0\n");
    QCOMPARE(Load(), QString());
    QCOMPARE(Describe(port_->Settings()), "/dev/null Custom 0 8 1 None None");
    QVERIFY(!port_->Connected());
}

void TestSettingsFile::failureDuringSaveLosesNothing() {
    // The disk fills up while the new file is written: the old file stays as it was, whole.
    const QByteArray old = "[ComPort1]\nPort=COM9\n";
    Put(Path(), old);
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(old.size());
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    const QString error = Save();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    QCOMPARE(error, StoreFailed);
    QCOMPARE(Contents(Path()), old);
    QCOMPARE(Entries(), QStringList{"velanor.ini"});
}

void TestSettingsFile::saveReplacesTheFileOnce() {
    // A save killed between two keys would leave a file that nobody saved: all the keys must
    // reach the file together, in one rename and no write to the file in place.
    Put(Path(), "[ComPort1]\r\nPort=COM9\r\nBaudRate=9600\r\n");
    FolderEvents events(dir_->path());
    QCOMPARE(Save(), QString());
    QCOMPARE(Contents(Path()), StartupFile);
    QCOMPARE(events.Count(IN_MOVED_TO | IN_CREATE, "velanor.ini"), 1);
    QCOMPARE(events.Count(IN_MODIFY, "velanor.ini"), 0);
    QCOMPARE(Entries(), QStringList{"velanor.ini"});
}

void TestSettingsFile::saveFollowsSymbolicLinks_data() {
    QTest::addColumn<QString>("link");   // what the link at the file's path holds
    QTest::addColumn<QString>("second"); // a second link in the other folder, or empty
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray old = "; banc 2\r\n[ComPort1]\r\nPort=COM4\r\n";
    const QByteArray saved = "; banc 2\r\n[ComPort1]\r\nPort=COM1\r\nBaudRate=19200\r\n"
                             "StopBits=1\r\nDataBits=8\r\nParity=None\r\nFlowControl=None\r\n";
    QTest::newRow("absolute") << "@/velanor.ini" << QString() << old << saved;
    QTest::newRow("relative") << "../@@/velanor.ini" << QString() << old << saved;
    QTest::newRow("link to a link") << "@/relais.ini"
                                    << "velanor.ini" << old << saved;
    QTest::newRow("target not there yet")
        << "@/velanor.ini" << QString() << QByteArray() << StartupFile;
}

void TestSettingsFile::saveFollowsSymbolicLinks() {
    QFETCH(QString, link);
    QFETCH(QString, second);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // "@" stands for the other folder's path, "@@" for its name.
    QTemporaryDir other;
    link.replace("@@", QFileInfo(other.path()).fileName()).replace("@", other.path());
    const QString target = other.filePath("velanor.ini");
    if (!before.isNull())
        Put(target, before);
    QVERIFY(QFile::link(link, Path()));
    if (!second.isEmpty())
        QVERIFY(QFile::link(second, other.filePath("relais.ini")));

    QCOMPARE(Save(), QString());
    QCOMPARE(Contents(target), after);
    QCOMPARE(LinkText(Path()), link);
    QCOMPARE(Entries(), QStringList{"velanor.ini"});
    QStringList expected{"velanor.ini"};
    if (!second.isEmpty())
        expected.prepend("relais.ini");
    QCOMPARE(QDir(other.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
             expected);
}

void TestSettingsFile::linkOfAnotherMemberIsNotFollowed_data() {
    QTest::addColumn<QString>("target"); // "@" stands for a folder of root's
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("to a file of root") << "@/.profile" << QByteArray("echo root\n");
    QTest::newRow("to missing folders") << "@/missing/deeper/velanor.ini" << QByteArray();
    QTest::newRow("to a device") << "/dev/zero" << QByteArray();
}

// Another member of the folder's group links the file elsewhere: root's save and load refuse it
// and touch nothing, neither the file it names nor its folders.
void TestSettingsFile::linkOfAnotherMemberIsNotFollowed() {
    QFETCH(QString, target);
    QFETCH(QByteArray, before);
    RequireTwoAccounts();
    Share(dir_->path());
    QTemporaryDir root;
    target.replace("@", root.path());
    if (!before.isNull()) {
        Put(target, before);
        QVERIFY(link(QFile::encodeName(target).constData(),
                     QFile::encodeName(root.filePath("hard")).constData()) == 0);
    }
    const struct stat was = Lstat(target);
    AsMember([&] { QVERIFY(QFile::link(target, Path())); });
    const QString settings = Describe(port_->Settings());

    QCOMPARE(Save(), StoreFailed);
    QCOMPARE(Load(), LoadFailed);
    QCOMPARE(Describe(port_->Settings()), settings);
    QCOMPARE(LinkText(Path()), target);
    QCOMPARE(Entries(), QStringList{"velanor.ini"});
    if (!before.isNull()) {
        QCOMPARE(Contents(target), before);
        QCOMPARE(Lstat(target).st_ino, was.st_ino);
        QCOMPARE(Lstat(target).st_nlink, nlink_t(2));
    }
    QVERIFY(!QFileInfo::exists(root.filePath("missing")));
}

// A link of the folder's owner, who could replace the file anyway, leads every member's save.
void TestSettingsFile::linkOfTheFolderOwnerIsFollowed() {
    RequireTwoAccounts();
    Share(dir_->path());
    QTemporaryDir other;
    Share(other.path());
    const QString target = other.filePath("velanor.ini");
    QVERIFY(QFile::link(target, Path()));
    QCOMPARE(SaveAsMember(), QString());
    QCOMPARE(LinkText(Path()), target);
    QCOMPARE(Lstat(target).st_uid, MemberUid);
    QVERIFY2(Contents(target).startsWith("[ComPort1]\r\nPort=COM1\r\n"), Contents(target));
}

void TestSettingsFile::saveCreatesNoFolder() {
    QTemporaryDir other;
    QVERIFY(QFile::link(other.filePath("missing/velanor.ini"), Path()));
    QCOMPARE(Save(), StoreFailed);
    QVERIFY(!QFileInfo::exists(other.filePath("missing")));
}

void TestSettingsFile::onlyARegularFileOfSettingsSizeIsRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("own link to a device") << "device";
    QTest::newRow("more than 1 MiB") << "large";
}

// None of these may block the program, fill the memory or be replaced by a save.
void TestSettingsFile::onlyARegularFileOfSettingsSizeIsRead() {
    QFETCH(QString, kind);
    const QByteArray path = QFile::encodeName(Path());
    if (kind == "fifo")
        QVERIFY(mkfifo(path.constData(), 0666) == 0);
    if (kind == "device")
        QVERIFY(QFile::link("/dev/zero", Path()));
    if (kind == "large") {
        Put(Path(), "[ComPort1]\nParity=Odd\n");
        QVERIFY(truncate(path.constData(), (1 << 20) + 1) == 0);
    }
    const struct stat was = Lstat(Path());
    const QString settings = Describe(port_->Settings());

    QCOMPARE(Load(), LoadFailed);
    QCOMPARE(Describe(port_->Settings()), settings);
    QCOMPARE(Save(), StoreFailed);
    QCOMPARE(Lstat(Path()).st_ino, was.st_ino);
    QCOMPARE(Lstat(Path()).st_size, was.st_size);
    QCOMPARE(Entries(), QStringList{"velanor.ini"});
}

void TestSettingsFile::membersReplaceEachOthersFile_data() {
    QTest::addColumn<bool>("savedByRoot");
    QTest::newRow("file of root's save") << true;
    QTest::newRow("file of root, not group-writable") << false;
}

// In the shared folder the folder's rights decide who may save, whoever saved before.
void TestSettingsFile::membersReplaceEachOthersFile() {
    QFETCH(bool, savedByRoot);
    RequireTwoAccounts();
    Share(dir_->path());
    const mode_t mask = umask(022);
    if (savedByRoot) {
        QCOMPARE(Save(), QString());
        QCOMPARE(Lstat(Path()).st_mode & 0060, mode_t(0060));
    } else {
        Put(Path(), "[ComPort1]\r\nPort=COM4\r\n");
        QVERIFY(chmod(QFile::encodeName(Path()).constData(), 0644) == 0);
    }
    port_->SetPort("/dev/ttyUSB1");
    const QString error = SaveAsMember();
    umask(mask);
    QCOMPARE(error, QString());
    QCOMPARE(Lstat(Path()).st_uid, MemberUid);
    QCOMPARE(Lstat(Path()).st_gid, MemberGid);
    QCOMPARE(Lstat(Path()).st_mode & 0060, mode_t(0060));
    QVERIFY(Contents(Path()).startsWith("[ComPort1]\r\nPort=/dev/ttyUSB1\r\n"));
    QCOMPARE(Entries(), QStringList{"velanor.ini"});
}

// Two programs saving the same file over and over: no save fails, and the file is always whole.
void TestSettingsFile::concurrentSavesNeverFail() {
    QSet<QByteArray> whole;
    for (const TComSettings &settings : SaverSettings()) {
        IniDocument document;
        for (const auto &[key, value] : ComSettingsEntries(settings))
            document.SetValue("ComPort1", key, value);
        whole.insert(document.Serialize());
    }

    QProcess savers[2];
    for (QProcess &saver : savers) {
        saver.setProcessChannelMode(QProcess::ForwardedChannels);
        saver.start(CONFIG_SAVER, {Path()});
        QVERIFY(saver.waitForStarted());
    }
    QElapsedTimer running;
    running.start();
    int reads = 0;
    while (running.elapsed() < 10000) {
        const QByteArray bytes = Contents(Path());
        QVERIFY2(bytes.isEmpty() || whole.contains(bytes), bytes.constData());
        reads += !bytes.isEmpty();
        for (QProcess &saver : savers)
            QCOMPARE(saver.state(), QProcess::Running);
        QTest::qWait(2);
    }
    for (QProcess &saver : savers) {
        saver.kill();
        saver.waitForFinished();
    }
    QVERIFY(reads > 0);
    // A saver killed between naming its new file and the rename leaves it; the next save
    // removes it.
    QCOMPARE(Save(), QString());
    QCOMPARE(Entries(), QStringList{"velanor.ini"});
}

// A member swaps root's trusted link at the settings path with links of its own, to a file of
// root's and to one of the second member's, in a loop (renameat2 with RENAME_EXCHANGE), while
// root and the second member load and save 300 times each: not one byte is read from or
// written to any file but the one root's link leads to.
void TestSettingsFile::swappedLinksLeadNowhereElse() {
    RequireTwoAccounts();
    Share(dir_->path());
    const QString target = dir_->filePath("banc.ini");
    Put(target, StartupFile);
    Own(target, 0, MemberGid, 0664);
    QVERIFY(QFile::link("banc.ini", Path()));
    const QByteArray rootSecret = "[ComPort1]\r\nPort=/dev/secret-root\r\n";
    const QByteArray memberSecret = "[ComPort1]\r\nPort=/dev/secret-member\r\n";
    QTemporaryDir rootOnly, memberOnly;
    const QString rootFile = rootOnly.filePath("prive.ini");
    const QString memberFile = memberOnly.filePath("prive.ini");
    Put(rootFile, rootSecret);
    Put(memberFile, memberSecret);
    Own(rootOnly.path(), 0, 0, 0700);
    Own(rootFile, 0, 0, 0600);
    Own(memberOnly.path(), SecondUid, MemberGid, 0700);
    Own(memberFile, SecondUid, MemberGid, 0600);
    const struct stat rootWas = Lstat(rootFile), memberWas = Lstat(memberFile);
    const QByteArray path = QFile::encodeName(Path());
    const QByteArray toRoot = QFile::encodeName(dir_->filePath(".vers-root"));
    const QByteArray toMember = QFile::encodeName(dir_->filePath(".vers-membre"));
    AsMember([&] {
        QVERIFY(QFile::link(rootFile, QFile::decodeName(toRoot)));
        QVERIFY(QFile::link(memberFile, QFile::decodeName(toMember)));
    });

    const pid_t swapper = fork();
    QVERIFY(swapper >= 0);
    if (swapper == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(MemberGid, MemberGid, MemberGid) != 0 ||
            setresuid(MemberUid, MemberUid, MemberUid) != 0)
            _exit(1);
        // The name holds root's link half of the time, and each of the member's in turn.
        for (unsigned n = 0;; ++n)
            renameat2(AT_FDCWD, path.constData(), AT_FDCWD,
                      (n / 2 % 2 ? toRoot : toMember).constData(), RENAME_EXCHANGE);
    }
    int loads = 0, saves = 0;
    QElapsedTimer running;
    running.start();
    const auto loadAndSave = [&](int n) {
        try {
            const std::optional<QByteArray> port =
                TIniFile(Path()).Read().Value("ComPort1", "Port");
            QVERIFY2(!port || !port->startsWith("/dev/secret"), port->constData());
            ++loads;
        } catch (const Exception &) {
            // Refused: the name held a member's link at that moment.
        }
        try {
            TIniFile(Path()).WriteStrings("ComPort1", {{"Port", "COM" + QByteArray::number(n)}});
            ++saves;
        } catch (const Exception &) {
        }
    };
    for (int n = 0; n < 300; ++n) {
        loadAndSave(n);
        AsSecondMember([&] { loadAndSave(n); });
    }
    kill(swapper, SIGKILL);
    int status = 0;
    QCOMPARE(waitpid(swapper, &status, 0), swapper);
    QVERIFY2(WIFSIGNALED(status), "the swapper could not become the member");
    qInfo("%d loads and %d saves of 1200 got through in %lld ms", loads, saves,
          static_cast<long long>(running.elapsed()));
    QVERIFY(loads > 0 && saves > 0);
    QCOMPARE(Contents(rootFile), rootSecret);
    QCOMPARE(Contents(memberFile), memberSecret);
    QCOMPARE(Lstat(rootFile).st_ino, rootWas.st_ino);
    QCOMPARE(Lstat(memberFile).st_ino, memberWas.st_ino);
    QCOMPARE(Lstat(rootFile).st_mtim.tv_nsec, rootWas.st_mtim.tv_nsec);
    QCOMPARE(Lstat(memberFile).st_mtim.tv_nsec, memberWas.st_mtim.tv_nsec);
    QCOMPARE(
        QDir(rootOnly.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"prive.ini"});
    QCOMPARE(
        QDir(memberOnly.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"prive.ini"});
    QVERIFY2(Contents(target).startsWith("[ComPort1]\r\nPort=COM"), Contents(target));
}

void TestSettingsFile::everyNameOfALinkedPathIsJudged_data() {
    QTest::addColumn<bool>("ownFolder");
    // The member renames the folder away and puts a link of its own in its place.
    QTest::newRow("member's link for the folder") << false;
    // The member puts a folder of its own there, with its own link in it.
    QTest::newRow("member's folder with its link") << true;
}

// Root's trusted link leads to /pub/sub/target.ini, where /pub is world-writable: a member's
// names anywhere on that path are judged as at the settings path, and refused.
void TestSettingsFile::everyNameOfALinkedPathIsJudged() {
    QFETCH(bool, ownFolder);
    RequireTwoAccounts();
    Share(dir_->path());
    QTemporaryDir pub, rootOnly;
    Own(pub.path(), 0, 0, 0777);
    QVERIFY(QDir(pub.path()).mkdir("sub"));
    Put(pub.filePath("sub/target.ini"), StartupFile);
    QVERIFY(QFile::link(pub.filePath("sub/target.ini"), Path()));
    const QByteArray secret = "[ComPort1]\r\nPort=/dev/secret\r\n";
    const QString secretFile = rootOnly.filePath("target.ini");
    Put(secretFile, secret);
    Own(rootOnly.path(), 0, 0, 0700);
    Own(secretFile, 0, 0, 0600);
    const struct stat was = Lstat(secretFile);
    AsMember([&] {
        QVERIFY(QDir(pub.path()).rename("sub", "ancien"));
        if (ownFolder) {
            QVERIFY(QDir(pub.path()).mkdir("sub"));
            QVERIFY(QFile::link(secretFile, pub.filePath("sub/target.ini")));
        } else {
            QVERIFY(QFile::link(rootOnly.path(), pub.filePath("sub")));
        }
    });
    const QString settings = Describe(port_->Settings());

    QCOMPARE(Load(), LoadFailed);
    QCOMPARE(Describe(port_->Settings()), settings);
    QCOMPARE(Save(), StoreFailed);
    QCOMPARE(Contents(secretFile), secret);
    QCOMPARE(Lstat(secretFile).st_ino, was.st_ino);
    QCOMPARE(
        QDir(rootOnly.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"target.ini"});
}

// A file of exactly 1 MiB loads; a save that would make it larger is refused and replaces
// nothing, so that every load after it still works.
void TestSettingsFile::saveNeverWritesWhatNoLoadReads() {
    QByteArray file = "[ComPort1]\r\nParity=Odd\r\n; ";
    file += QByteArray(TIniFile::MaxBytes - file.size() - 2, 'x') + "\r\n";
    QCOMPARE(file.size(), qsizetype(1 << 20));
    Put(Path(), file);
    QCOMPARE(Load(), QString());
    QCOMPARE(port_->Settings().Parity, TParityBits::prOdd);
    const struct stat was = Lstat(Path());

    QCOMPARE(Save(), StoreFailed);
    QCOMPARE(Lstat(Path()).st_ino, was.st_ino);
    QCOMPARE(Contents(Path()), file);
    QCOMPARE(Entries(), QStringList{"velanor.ini"});
    QCOMPARE(Load(), QString());
}

void TestSettingsFile::sharedFolderFileIsTheSameAfterEverySave_data() {
    QTest::addColumn<QString>("before"); // what stands at the path before the save
    QTest::addColumn<bool>("member");    // the member saves, not root
    QTest::addColumn<int>("mask");       // the saver's umask
    QTest::addColumn<int>("mode");       // the saved file's permissions
    QTest::newRow("root's 0600 file, root saves") << "root 0600" << false << 022 << 0664;
    QTest::newRow("member's 0000 file, root saves") << "member 0000" << false << 022 << 0664;
    QTest::newRow("set-user-id file, root saves") << "root 6775" << false << 022 << 0664;
    QTest::newRow("hard link to another member's file, root saves")
        << "hard link" << false << 022 << 0664;
    QTest::newRow("root's 0644 file, member saves, umask 027")
        << "root 0644" << true << 027 << 0660;
    QTest::newRow("no file, member saves, umask 077") << "none" << true << 077 << 0660;
}

// In a folder whose group may write, a save leaves a regular file of the saver's, of the
// folder's group, readable and writable by the group, readable by others unless the saver's
// umask says otherwise, without special bits: whoever saved and whatever stood there.
void TestSettingsFile::sharedFolderFileIsTheSameAfterEverySave() {
    QFETCH(QString, before);
    QFETCH(bool, member);
    QFETCH(int, mask);
    QFETCH(int, mode);
    RequireTwoAccounts();
    Share(dir_->path());
    QTemporaryDir other;
    const QByteArray secret = "[ComPort1]\r\nPort=/dev/secret\r\n";
    const QString otherFile = other.filePath("prive.ini");
    if (before == "hard link") {
        Put(otherFile, secret);
        Own(other.path(), SecondUid, MemberGid, 0700);
        Own(otherFile, SecondUid, MemberGid, 0600);
        // As the member would with fs.protected_hardlinks off.
        QVERIFY(link(QFile::encodeName(otherFile).constData(),
                     QFile::encodeName(Path()).constData()) == 0);
        QCOMPARE(Load(), LoadFailed); // another account's file, linked here: not read
    } else if (before != "none") {
        Put(Path(), "[ComPort1]\r\nPort=COM4\r\n");
        const QStringList owner = before.split(' ');
        Own(Path(), owner[0] == "member" ? MemberUid : 0, owner[0] == "member" ? MemberGid : 0,
            owner[1].toUInt(nullptr, 8));
    }
    const mode_t saved = umask(static_cast<mode_t>(mask));
    const QString error = member ? SaveAsMember() : Save();
    umask(saved);

    QCOMPARE(error, QString());
    const struct stat after = Lstat(Path());
    QVERIFY(S_ISREG(after.st_mode));
    QCOMPARE(after.st_uid, member ? MemberUid : uid_t(0));
    QCOMPARE(after.st_gid, MemberGid);
    QCOMPARE(after.st_mode & 07777, mode_t(mode));
    QCOMPARE(after.st_nlink, nlink_t(1));
    QVERIFY2(Contents(Path()).startsWith("[ComPort1]\r\nPort=COM1\r\n"), Contents(Path()));
    QCOMPARE(Entries(), QStringList{"velanor.ini"});
    if (before == "hard link") {
        QCOMPARE(Contents(otherFile), secret);
        QCOMPARE(Lstat(otherFile).st_uid, SecondUid);
        QCOMPARE(Lstat(otherFile).st_mode & 07777, mode_t(0600));
    }
}

// In an account's own folder a save keeps the file's permissions, less the special bits.
void TestSettingsFile::ownFolderFileKeepsItsModeWithoutSpecialBits() {
    Put(Path(), "[ComPort1]\r\nPort=COM4\r\n");
    QVERIFY(chmod(QFile::encodeName(Path()).constData(), 06750) == 0);
    QCOMPARE(Save(), QString());
    QCOMPARE(Lstat(Path()).st_mode & 07777, mode_t(0750));
    QVERIFY(Contents(Path()).startsWith("[ComPort1]\r\nPort=COM1\r\n"));
}

void TestSettingsFile::doorTellsTheNamesOfOneFile_data() {
    QTest::addColumn<QString>("first"); // in the test's folder
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::addColumn<bool>("compared"); // false: a device, never compared
    QTest::newRow("one name") << "un.csv"
                              << "un.csv" << true << true;
    QTest::newRow("a second name") << "un.csv"
                                   << "lien-dur.csv" << true << true;
    QTest::newRow("own link") << "un.csv"
                              << "lien.csv" << true << true;
    QTest::newRow("own link to the folder") << "un.csv"
                                            << "dossier/un.csv" << true << true;
    QTest::newRow("not there yet, one name") << "neuf.svg"
                                             << "./neuf.svg" << true << true;
    QTest::newRow("not there yet, through a link") << "neuf.svg"
                                                   << "dossier/neuf.svg" << true << true;
    QTest::newRow("two files") << "un.csv"
                               << "autre.csv" << false << true;
    QTest::newRow("two names not there yet") << "neuf.svg"
                                             << "neuf.csv" << false << true;
    QTest::newRow("a device") << "/dev/null"
                              << "/dev/null" << false << false;
}

// What two names lead to, whether the file is there or not: the comparison behind "one file
// for two uses".
void TestSettingsFile::doorTellsTheNamesOfOneFile() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    QFETCH(bool, compared);
    const QDir folder(dir_->path());
    Put(folder.filePath("un.csv"), "un\n");
    Put(folder.filePath("autre.csv"), "autre\n");
    QVERIFY(link(QFile::encodeName(folder.filePath("un.csv")).constData(),
                 QFile::encodeName(folder.filePath("lien-dur.csv")).constData()) == 0);
    QVERIFY(QFile::link("un.csv", folder.filePath("lien.csv")));
    QVERIFY(QFile::link(".", folder.filePath("dossier")));
    const auto named = [&](const QString &name) {
        return name.startsWith('/') ? name : folder.filePath(name);
    };
    const std::optional<FileDoor::Identity> one = FileDoor::Identify(named(first));
    const std::optional<FileDoor::Identity> two = FileDoor::Identify(named(second));
    QCOMPARE(one.has_value() && two.has_value(), compared);
    if (compared)
        QCOMPARE(*one == *two, same);
}

// A write that waits on a pipe whose reader never reads gives way as soon as the stop check
// says so, and says why.
void TestSettingsFile::doorWriteGivesWayToTheStopCheck() {
    const QByteArray fifo = QFile::encodeName(dir_->filePath("tube"));
    QVERIFY(mkfifo(fifo.constData(), 0600) == 0);
    const int reader = open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    static int checks = 0;
    checks = 0;
    FileDoor::StopWhen([] { return ++checks > 3 ? SIGTERM : 0; });
    QString why;
    try {
        OutputFile file(QFile::decodeName(fifo), WriteMode::Append);
        const QByteArray row(4096, 'x');
        for (int n = 0; n < 1000; ++n)
            file.Append(row);
    } catch (const Exception &error) {
        why = error.Message();
    }
    FileDoor::StopWhen(nullptr);
    close(reader);
    QVERIFY2(why.contains("signal 15"), qPrintable(why));
    QCOMPARE(FileDoor::Stopped(), 0);
}

void TestSettingsFile::anotherAccountsFileMovedIntoPlace_data() {
    QTest::addColumn<int>("folderMode"); // of the folder the file is moved into
    QTest::addColumn<QString>("use");    // what root does with the name
    for (const int mode : {02775, 01777})
        for (const char *use : {"read", "append", "replace", "chart", "save settings"})
            QTest::addRow("%o folder, %s", mode, use) << mode << QString(use);
}

// The second member's private file, moved by the member into a folder that others may write, at
// a name that root then uses: as data (read, appended to, replaced, a chart) it is refused,
// naming the file and its owner, and left as it was; the settings save, which members take
// turns at, replaces it without carrying over a line of it, so that nothing private comes out
// readable.
void TestSettingsFile::anotherAccountsFileMovedIntoPlace() {
    QFETCH(int, folderMode);
    QFETCH(QString, use);
    RequireTwoAccounts();
    Share(dir_->path());
    QTemporaryDir target;
    Own(target.path(), 0, folderMode & 02000 ? MemberGid : 0, static_cast<mode_t>(folderMode));
    const QByteArray secret = "; secret\r\n[ComPort1]\r\nPort=/dev/secret\r\n";
    const QString privateFile = dir_->filePath("prive");
    AsSecondMember([&] {
        Put(privateFile, secret);
        QVERIFY(chmod(QFile::encodeName(privateFile).constData(), 0600) == 0);
    });
    const QString named = target.filePath("velanor.ini");
    AsMember([&] { QVERIFY(QFile::rename(privateFile, named)); });
    const struct stat was = Lstat(named);
    QCOMPARE(was.st_uid, SecondUid);

    QString error;
    try {
        if (use == "read")
            FileDoor::ReadPieces(named, 1 << 20, "trop grand", [](QByteArrayView) {});
        else if (use == "append")
            OutputFile(named, WriteMode::Append).Append("ajout\r\n");
        else if (use == "replace")
            OutputFile(named, WriteMode::Replace).Append("neuf\r\n");
        else if (use == "chart")
            FileDoor::Replace(named, "<svg/>");
        else
            StoreSettings(*port_, TStoreType::stIniFile, named);
    } catch (const Exception &caught) {
        error = caught.Message();
    }
    if (use == "save settings") {
        QCOMPARE(error, QString());
        const struct stat after = Lstat(named);
        QCOMPARE(after.st_uid, uid_t(0));
        QCOMPARE(after.st_gid, folderMode & 02000 ? MemberGid : gid_t(0));
        QCOMPARE(Contents(named), StartupFile);
        return;
    }
    QVERIFY2(error.startsWith(named + " : ") && error.contains(QString::number(SecondUid)),
             qPrintable(error));
    const struct stat after = Lstat(named);
    QCOMPARE(after.st_ino, was.st_ino);
    QCOMPARE(after.st_uid, SecondUid);
    QCOMPARE(after.st_mode & 07777, mode_t(0600));
    QCOMPARE(after.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
    QCOMPARE(Contents(named), secret);
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"velanor.ini"});
}

void TestSettingsFile::saveCarriesOnlyWhatTheGroupCouldRead_data() {
    QTest::addColumn<bool>("member"); // the file is the member's, not root's
    QTest::addColumn<bool>("folderGroup");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("carried");
    QTest::newRow("member's 0660 file of the folder's group") << true << true << 0660 << true;
    QTest::newRow("root's 0640 file of the folder's group") << false << true << 0640 << true;
    QTest::newRow("member's 0604 file of the folder's group") << true << true << 0604 << false;
    QTest::newRow("root's 0600 file") << false << true << 0600 << false;
    QTest::newRow("member's 0644 file of root's group") << true << false << 0644 << true;
    QTest::newRow("member's 0640 file of root's group") << true << false << 0640 << false;
}

// In the shared folder a save leaves a file that the folder's group reads: it keeps the old
// file's other lines only when that group could already read them.
void TestSettingsFile::saveCarriesOnlyWhatTheGroupCouldRead() {
    QFETCH(bool, member);
    QFETCH(bool, folderGroup);
    QFETCH(int, mode);
    QFETCH(bool, carried);
    RequireTwoAccounts();
    Share(dir_->path());
    Put(Path(), "; garde\r\n[ComPort1]\r\nPort=COM4\r\n");
    Own(Path(), member ? MemberUid : 0, folderGroup ? MemberGid : 0, static_cast<mode_t>(mode));
    QCOMPARE(Save(), QString());
    QCOMPARE(Contents(Path()), carried ? "; garde\r\n" + StartupFile : StartupFile);
    QCOMPARE(Lstat(Path()).st_mode & 0060, mode_t(0060));
    // What others could not read before, they cannot read now.
    if (carried && !(mode & S_IROTH))
        QCOMPARE(Lstat(Path()).st_mode & S_IROTH, mode_t(0));
}

void TestSettingsFile::appendWaitsForTheLockWithinItsBound_data() {
    QTest::addColumn<bool>("released"); // the other writer lets go of its lock soon
    QTest::newRow("lock let go of") << true;
    QTest::newRow("lock kept") << false;
}

// Another writer holds the file's lock: a piece waits for it, and is written once it is let go
// of; a lock kept longer than the bound fails the piece, saying why, and the file is as it was.
void TestSettingsFile::appendWaitsForTheLockWithinItsBound() {
    QFETCH(bool, released);
    const QString path = dir_->filePath("pression.csv");
    Put(path, "a\r\n");
    const int other = open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(other >= 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    QCOMPARE(fcntl(other, F_OFD_SETLK, &lock), 0);
    std::thread letGo([&] {
        if (!released)
            return;
        QThread::msleep(OutputFile::LockWaitMs / 5);
        struct flock unlock = lock;
        unlock.l_type = F_UNLCK;
        fcntl(other, F_OFD_SETLK, &unlock);
    });
    QString error;
    QElapsedTimer waited;
    waited.start();
    try {
        OutputFile(path, WriteMode::Append).Append("b\r\n");
    } catch (const Exception &caught) {
        error = caught.Message();
    }
    const qint64 elapsed = waited.elapsed();
    letGo.join();
    close(other);
    if (released) {
        QCOMPARE(error, QString());
        QCOMPARE(Contents(path), QByteArray("a\r\nb\r\n"));
        return;
    }
    QVERIFY2(error.startsWith(path + " : un autre programme le garde verrouillé"),
             qPrintable(error));
    QVERIFY2(elapsed >= OutputFile::LockWaitMs, qPrintable(QString::number(elapsed)));
    QCOMPARE(Contents(path), QByteArray("a\r\n"));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
