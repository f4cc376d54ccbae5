// The settings file against Windows' own profile functions (GetPrivateProfileStringA and
// WritePrivateProfileStringA, in a Windows program run under Wine), on a table of files and on
// generated ones: what Windows reads in a file, Velanor loads; what Velanor saves, Windows reads
// back; and what Windows writes, Velanor loads. All of Windows' steps run in one Wine process.

#include "ComPortStorage.h"
#include "ComSettings.h"
#include "Files.h"
#include "TComPort.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <optional>

namespace {

const QByteArray Section = "ComPort1";
const QList<QByteArray> Keys = {"Port",     "BaudRate", "CustomBaudRate", "StopBits",
                                "DataBits", "Parity",   "FlowControl"};
// Keys that a save leaves alone: another section's, and another key of the section.
const QList<std::pair<QByteArray, QByteArray>> OtherKeys = {{"Autre", "Parity"},
                                                            {"ComPort1", "Autre"}};

// What Windows reads for one key: nothing when it gives the caller's default.
using Reading = std::optional<QString>;

struct Case {
    QByteArray name;
    QByteArray file;
    TComSettings saved;     // what Velanor saves into the file
    QByteArray writtenPort; // what Windows writes, in Windows-1252
    QByteArray writtenParity;
};

TComSettings StartSettings() {
    // Unlike every fallback, to tell a default from a fallback.
    TComSettings s;
    s.Port = QStringLiteral("/dev/start");
    s.BaudRate = TBaudRate::br38400;
    s.CustomBaudRate = 1234;
    s.DataBits = TDataBits::dbSeven;
    s.StopBits = TStopBits::sbTwoStopBits;
    s.Parity = TParityBits::prEven;
    s.FlowControl.SetKind(TFlowControl::fcHardware);
    return s;
}

QString Describe(const TComSettings &s) {
    return QStringList{s.Port,
                       NameOf(BaudRateNames(), s.BaudRate),
                       s.BaudRate == TBaudRate::brCustom ? QString::number(s.CustomBaudRate) : "-",
                       NameOf(DataBitsNames(), s.DataBits),
                       NameOf(StopBitsNames(), s.StopBits),
                       NameOf(ParityNames(), s.Parity),
                       NameOf(FlowControlNames(), s.FlowControl.Kind())}
        .join(QLatin1Char('|'));
}

// The names of each key's values, written out here in the order of their enumerations, apart
// from the settings library's lists: a reading is judged by them, not by Velanor's own reading.
const QStringList BaudRates = {"Custom", "110",    "300",    "600",   "1200",  "2400",
                               "4800",   "9600",   "14400",  "19200", "38400", "56000",
                               "57600",  "115200", "128000", "256000"};
const QStringList DataBits = {"5", "6", "7", "8"};
const QStringList StopBits = {"1", "1.5", "2"};
const QStringList Parities = {"None", "Odd", "Even", "Mark", "Space"};
const QStringList FlowControls = {"Hardware", "Software", "None", "Custom"};

// The name of `names` that `text` spells ignoring case, or `fallback`.
QString Named(const QStringList &names, const QString &text, const QString &fallback) {
    for (const QString &name : names)
        if (name.compare(text, Qt::CaseInsensitive) == 0)
            return name;
    return fallback;
}

// A 32-bit integer in decimal, or in hexadecimal after 0x or $, signed or not, of 16 digits at
// most; else nothing.
std::optional<int> Integer(const QString &text) {
    static const QRegularExpression integer(
        R"(^([+-]?)(?:(?:0x|\$)([0-9a-f]{1,16})|([0-9]{1,16}))$)",
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = integer.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong magnitude = match.hasCaptured(2) ? match.captured(2).toLongLong(&ok, 16)
                                                     : match.captured(3).toLongLong(&ok, 10);
    const qlonglong value = match.captured(1) == "-" ? -magnitude : magnitude;
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// What Velanor must load from a file in which Windows reads `texts` (in the order of Keys),
// starting from StartSettings(), as Describe() shows it: a missing key keeps the start's value
// (a missing custom rate is 9600), a value that names nothing takes its key's fallback, and
// "Custom" or an unknown flow control keeps the start's.
QString AsWindowsReads(const QList<Reading> &texts) {
    // Port, speed, custom rate, data bits, stop bits, parity, flow control.
    const QStringList start = Describe(StartSettings()).split(QLatin1Char('|'));
    const auto text = [&](int key, int field) { return texts.at(key).value_or(start.at(field)); };
    const QString baud = Named(BaudRates, text(1, 1), "9600");
    const QString flow = Named(FlowControls, text(6, 6), "Custom");
    const QString rate = texts.at(2).value_or("9600");
    return QStringList{text(0, 0),
                       baud,
                       baud == "Custom" ? QString::number(Integer(rate).value_or(9600)) : "-",
                       Named(DataBits, text(4, 3), "8"),
                       Named(StopBits, text(3, 4), "1"),
                       Named(Parities, text(5, 5), "None"),
                       flow == "Custom" ? start.at(6) : flow}
        .join(QLatin1Char('|'));
}

// The texts that a save of `s` writes, in the order of Keys: the custom rate only with a
// custom speed.
QList<Reading> WrittenTexts(const TComSettings &s) {
    return {s.Port,
            BaudRates.at(static_cast<int>(s.BaudRate)),
            s.BaudRate == TBaudRate::brCustom ? Reading(QString::number(s.CustomBaudRate))
                                              : std::nullopt,
            StopBits.at(static_cast<int>(s.StopBits)),
            DataBits.at(static_cast<int>(s.DataBits)),
            Parities.at(static_cast<int>(s.Parity)),
            FlowControls.at(static_cast<int>(s.FlowControl.Kind()))};
}

QByteArray Encoded(const QString &text, QStringConverter::Encoding encoding) {
    QStringEncoder encode(encoding, QStringConverter::Flag::WriteBom);
    return encode(text);
}

// ---- The table of files ----

QList<Case> TableCases() {
    const auto utf16 = [](const char *text) {
        return Encoded(QString::fromUtf8(text), QStringConverter::Utf16LE);
    };
    return {
        {"lone CR ends a line", "[ComPort1]\rParity=Odd\r", {}, {}, {}},
        {"lone CR between LF lines", "[ComPort1]\nPort=COM2\rParity=Odd\nDataBits=5", {}, {}, {}},
        {"CR CR LF", "[Autre]\r\r\n[ComPort1]\r\r\nParity=Odd\r\r\n", {}, {}, {}},
        {"Windows-1252 letter", "[ComPort1]\r\nPort=COM\xE9\r\n", {}, {}, {}},
        {"Windows-1252 signs", "[ComPort1]\r\nPort=\x80 \x8C\x9C \x85\r\n", {}, {}, {}},
        {"bytes that also spell UTF-8", "[ComPort1]\r\nPort=COM\xC3\xA9\r\n", {}, {}, {}},
        {"bytes the code page leaves free", "[ComPort1]\r\nPort=\x81-\x8D-\x9D\r\n", {}, {}, {}},
        {"no-break space",
         "[ComPort1]\r\nPort=\xA0"
         "COM2\r\n",
         {},
         {},
         {}},
        {"bytes that spell a no-break space in UTF-8",
         "[ComPort1]\r\nPort=COM\xC2\xA0\r\n",
         {},
         {},
         {}},
        {"UTF-8 byte-order mark",
         "\xEF\xBB\xBF[ComPort1]\r\nPort=COM\xC3\xA9\r\nParity=Odd\r\n",
         {},
         {},
         {}},
        {"UTF-16 file", utf16("[ComPort1]\r\nPort=COM\xC3\xA9\r\nParity=Odd\r\n"), {}, {}, {}},
        {"key without =", "[ComPort1]\nParity\nParity=Odd\nPort\nPort=COM3\n", {}, {}, {}},
        {"key without = between blanks", "[ComPort1]\n \t DataBits \x1A\nDataBits=5\n", {}, {}, {}},
        {"header without bracket is a key", "[ComPort1]\n[ComPort1\nParity=Odd\n", {}, {}, {}},
        {"ordinary file",
         "[ComPort1]\r\nPort=COM1\r\nBaudRate=19200\r\nStopBits=1\r\nDataBits=8\r\n"
         "Parity=None\r\nFlowControl=None\r\n",
         {},
         {},
         {}},
        {"every key, other cases",
         "[comport1]\nPORT=COM7\nbaudrate=CUSTOM\nCUSTOMBAUDRATE=0X4b00\n"
         "stopbits=1.5\ndatabits=6\nparity=odd\nflowcontrol=HARDWARE\n",
         {},
         {},
         {}},
        {"nothing between quotes",
         "[ComPort1]\nPort=\"\"\nParity=''\nDataBits=\" \"\n",
         {},
         {},
         {}},
        {"blanks and quotes",
         "  [ ComPort1 ]  \n \t Parity  =  'Odd' \t\nPort=\" COM1 \"\n"
         "DataBits=\"6'\n",
         {},
         {},
         {}},
        {"duplicates",
         "[ComPort1]\nParity=Odd\nParity=Space\n[ComPort1]\nDataBits=5\n",
         {},
         {},
         {}},
        {"comments",
         "Parity=Space\n[ComPort1]\n;Parity=Mark\n; DataBits=5\nDataBits=6\n",
         {},
         {},
         {}},
        {"NUL in names and values",
         QByteArray("[ComPort1]\nPort\0junk=COM3\nParity=Odd \0x\nData\0Bits=5\n", 50),
         {},
         {},
         {}},
        {"NUL in a section name",
         QByteArray("[Com\0Port1]\nParity=Odd\n[ComPort1 \0]\nDataBits=5\n[ComPort1]\nStopBits=2\n",
                    66),
         {},
         {},
         {}},
        {"end-of-file mark", "[ComPort1]\r\nParity=Odd\x1A\r\nPort=\x1A COM4\r\n\x1A", {}, {}, {}},
        {"other sections", "[Autre]\nParity=Odd\n[ComPort1]\nDataBits=6\nAutre=1\n", {}, {}, {}},
        {"empty file", "", {}, {}, {}},
        {"long value", "[ComPort1]\nPort=" + QByteArray(5000, 'x') + "\n", {}, {}, {}},
    };
}

// ---- The generated files ----

// Names and values as people and programs write them, with the code page's letters and signs.
const QList<QByteArray> Values = {"Odd",
                                  "even",
                                  "NONE",
                                  "Mark",
                                  "space",
                                  "19200",
                                  "9600",
                                  "Custom",
                                  "250000",
                                  "0x4B00",
                                  "$4b00",
                                  "1",
                                  "1.5",
                                  "2",
                                  "5",
                                  "6",
                                  "7",
                                  "8",
                                  "Hardware",
                                  "software",
                                  "none",
                                  "custom",
                                  "COM3",
                                  "COM\xE9",
                                  "\x80uro",
                                  "\x8Cuvre",
                                  "p\xFFrt",
                                  "",
                                  "fast",
                                  "'Odd'",
                                  "\"COM5\"",
                                  "\"x'",
                                  "\"\"",
                                  "''",
                                  "12345",
                                  "a=b",
                                  "[x]",
                                  "\xA0"
                                  "COM2"};

template <typename T> const T &Pick(QRandomGenerator &random, const QList<T> &from) {
    return from.at(random.bounded(static_cast<int>(from.size())));
}

QByteArray Blanks(QRandomGenerator &random) {
    static const QList<QByteArray> blanks = {"", "", "", " ", "\t", "  ", "\x1A", " \t "};
    return Pick(random, blanks);
}

QByteArray Cased(QRandomGenerator &random, QByteArray name) {
    switch (random.bounded(4)) {
    case 0:
        return name.toLower();
    case 1:
        return name.toUpper();
    default:
        return name;
    }
}

QByteArray GeneratedLine(QRandomGenerator &random) {
    static const QList<QByteArray> sections = {"ComPort1", "ComPort1", "ComPort1", "Autre",
                                               "ComPort"};
    QList<QByteArray> keys = Keys;
    keys.append("Autre");
    const QByteArray key = Blanks(random) + Cased(random, Pick(random, keys)) + Blanks(random);
    QByteArray value = Pick(random, Values);
    if (random.bounded(5) == 0)
        value = Blanks(random) + value + Blanks(random);
    if (random.bounded(8) == 0)
        value.insert(random.bounded(value.size() + 1), QByteArray(1, '\0') + "junk=x");
    switch (random.bounded(12)) {
    case 0:
    case 1:
        return Blanks(random) + '[' + Blanks(random) + Cased(random, Pick(random, sections)) +
               Blanks(random) + ']' + Blanks(random);
    case 2:
        return "[ComPort1";
    case 3:
        return key; // no "="
    case 4:
        return "; " + key + '=' + value;
    case 5:
        return Blanks(random);
    default:
        return key + '=' + value;
    }
}

QByteArray GeneratedFile(QRandomGenerator &random) {
    static const QList<QByteArray> ends = {"\r\n", "\r\n", "\n", "\r"};
    QByteArray file = random.bounded(2) ? "[ComPort1]" + Pick(random, ends) : QByteArray();
    const int lines = random.bounded(1, 12);
    for (int i = 0; i < lines; ++i) {
        file += GeneratedLine(random);
        if (i + 1 < lines || random.bounded(4))
            file += Pick(random, ends);
    }
    // Now and then a file with a byte-order mark, holding the same text, without the signs of
    // Windows-1252 that Latin-1 lacks, so that Latin-1 gives the text.
    if (random.bounded(10) >= 3)
        return file;
    for (char &c : file)
        if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0)
            c = '?';
    static const QList<QStringConverter::Encoding> encodings = {
        QStringConverter::Utf8, QStringConverter::Utf16LE, QStringConverter::Utf16BE};
    return Encoded(QString::fromLatin1(file), Pick(random, encodings));
}

TComSettings GeneratedSettings(QRandomGenerator &random) {
    static const QStringList ports = {
        "COM1",         "COMé", "COM€",  "Œuvre 2",    " banc ", "'q'", "\"d\"",
        "/dev/ttyUSB0", "",     "a=b;c", "\u00A0COM2", "\"\"",   "''"};
    TComSettings s;
    s.Port = Pick(random, ports);
    s.BaudRate = static_cast<TBaudRate>(random.bounded(static_cast<int>(BaudRateNames().size())));
    s.CustomBaudRate = random.bounded(1, 4000000);
    s.StopBits = static_cast<TStopBits>(random.bounded(3));
    s.DataBits = static_cast<TDataBits>(random.bounded(4));
    s.Parity = static_cast<TParityBits>(random.bounded(5));
    s.FlowControl.SetKind(static_cast<TFlowControl>(random.bounded(3))); // the named ones
    return s;
}

QList<Case> AllCases() {
    const quint32 seed = qEnvironmentVariableIsSet("VELANOR_INI_SEED")
                             ? qEnvironmentVariable("VELANOR_INI_SEED").toUInt()
                             : 1252;
    const int generated = qEnvironmentVariableIsSet("VELANOR_INI_FILES")
                              ? qEnvironmentVariableIntValue("VELANOR_INI_FILES")
                              : 800;
    static const QList<QByteArray> written = {"COM\xE9", "\x80", "\x8Cuvre", "p\xFFrt",
                                              "COM9",    " x ",  "'q'",      "a=b"};
    QRandomGenerator random(seed);
    QList<Case> cases = TableCases();
    for (int i = 0; i < generated; ++i)
        cases.append({"generated " + QByteArray::number(i) + " of seed " + QByteArray::number(seed),
                      GeneratedFile(random),
                      {},
                      {},
                      {}});
    for (Case &c : cases) {
        c.saved = GeneratedSettings(random);
        c.writtenPort = Pick(random, written);
        c.writtenParity = Cased(random, Pick(random, QList<QByteArray>{"Odd", "Mark", "None"}));
    }
    return cases;
}

// ---- Windows ----

QByteArray Hex(const QByteArray &bytes) {
    return bytes.isEmpty() ? "." : bytes.toHex();
}

QByteArray WindowsPath(const QString &path) {
    return "Z:" + QFile::encodeName(path).replace('/', '\\');
}

// The Windows program under Wine with a private prefix; commands are queued, then run at once.
class Windows {
public:
    explicit Windows(const QString &prefix) : prefix_(prefix) {}
    ~Windows() {
        // The prefix's server outlives the program for a while; it must not outlive the prefix.
        QProcess stop;
        stop.setProcessEnvironment(Environment());
        stop.start(QStringLiteral(WINESERVER), {"-k"});
        stop.waitForFinished(30000);
    }

    int Get(const QString &file, const QByteArray &section, const QByteArray &key) {
        commands_.append("G " + Hex(WindowsPath(file)) + ' ' + Hex(section) + ' ' + Hex(key));
        return static_cast<int>(commands_.size() - 1);
    }
    int Set(const QString &file, const QByteArray &section, const QByteArray &key,
            const QByteArray &value) {
        commands_.append("S " + Hex(WindowsPath(file)) + ' ' + Hex(section) + ' ' + Hex(key) + ' ' +
                         Hex(value));
        return static_cast<int>(commands_.size() - 1);
    }
    // Runs the queue; the code page's number comes first. Empty on failure, with `error` set.
    QList<QByteArray> Run(QString *error) {
        QProcess probe;
        probe.setProcessEnvironment(Environment());
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QStringLiteral(WINE), {QStringLiteral(PROFILE_PROBE)});
        probe.write("A\n" + commands_.join('\n') + '\n');
        probe.closeWriteChannel();
        if (!probe.waitForFinished(240000) || probe.exitCode() != 0) {
            *error = QStringLiteral("the Windows program failed: %1").arg(probe.errorString());
            return {};
        }
        QList<QByteArray> answers = probe.readAllStandardOutput().split('\n');
        answers.removeLast();
        if (answers.size() != commands_.size() + 1) {
            *error = QStringLiteral("%1 answers to %2 commands")
                         .arg(answers.size())
                         .arg(commands_.size() + 1);
            return {};
        }
        return answers;
    }

private:
    QProcessEnvironment Environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("WINEPREFIX", prefix_);
        environment.insert("WINEDEBUG", "-all");
        environment.insert("LC_ALL", "C.UTF-8"); // Western Europe's code page
        environment.remove("DISPLAY");           // a console program: no window, ever
        environment.remove("WAYLAND_DISPLAY");
        return environment;
    }

    QString prefix_;
    QByteArrayList commands_;
};

Reading ReadingOf(const QByteArray &answer) {
    if (answer == "-")
        return std::nullopt;
    const QByteArray utf8 = answer.mid(answer.indexOf(' ') + 1);
    return QString::fromUtf8(utf8 == "." ? QByteArray() : QByteArray::fromHex(utf8));
}

QString Show(const QList<Reading> &texts) {
    QStringList shown;
    for (const Reading &text : texts)
        shown.append(text ? '"' + *text + '"' : QStringLiteral("(none)"));
    return shown.join(' ');
}

TComSettings Loaded(const QString &path) {
    TComPort port;
    port.setObjectName(QString::fromLatin1(Section));
    port.SetSettings(StartSettings());
    port.SetPort(StartSettings().Port);
    LoadSettings(port, TStoreType::stIniFile, path);
    return port.Settings();
}

// Velanor's load of `path` against what Windows reads in it.
void VerifyLoadAgrees(const QString &path, const QList<Reading> &windows) {
    const QString loaded = Describe(Loaded(path));
    QVERIFY2(loaded == AsWindowsReads(windows),
             qPrintable(QStringLiteral("Windows reads %1; Velanor loads %2 from %3")
                            .arg(Show(windows.mid(0, Keys.size())), loaded,
                                 QString::fromLatin1(Contents(path).toPercentEncoding()))));
}

} // namespace

class TestWindowsProfile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void velanorReadsWhatWindowsReads_data() { Rows(); }
    void velanorReadsWhatWindowsReads();
    void windowsReadsWhatVelanorSaves_data() { Rows(); }
    void windowsReadsWhatVelanorSaves();
    void velanorReadsWhatWindowsWrites_data() { Rows(); }
    void velanorReadsWhatWindowsWrites();

private:
    // Per case: Windows' readings of its file (Keys, then OtherKeys), of the file that Velanor
    // saved into, and of the file that Windows wrote into.
    struct Readings {
        QList<Reading> original, saved, written;
        bool wrote = false; // whether both of Windows' writes succeeded
    };
    void Rows();
    QString File(int index, const char *kind) const {
        return dir_->filePath(QStringLiteral("%1-%2.ini").arg(kind).arg(index));
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QList<Case> cases_;
    QList<Readings> readings_;
};

void TestWindowsProfile::initTestCase() {
#ifdef MISSING_TOOLS
    QFAIL("Cannot compare with Windows: " MISSING_TOOLS);
#else
    dir_ = std::make_unique<QTemporaryDir>(QStringLiteral(WINE_RUNS_DIR "/wine-XXXXXX"));
    QVERIFY(dir_->isValid());
    QVERIFY(QDir(dir_->path()).mkdir("prefix"));
    cases_ = AllCases();

    // Velanor saves first; Windows then reads and writes; Velanor reads last, in the tests.
    Windows windows(dir_->filePath("prefix"));
    QList<QList<int>> asked;
    for (int i = 0; i < cases_.size(); ++i) {
        const Case &c = cases_.at(i);
        for (const char *kind : {"original", "saved", "written"})
            Put(File(i, kind), c.file);
        TComPort port;
        port.setObjectName(QString::fromLatin1(Section));
        port.SetSettings(c.saved);
        port.SetPort(c.saved.Port);
        StoreSettings(port, TStoreType::stIniFile, File(i, "saved"));
        QList<int> indexes = {windows.Set(File(i, "written"), Section, "Port", c.writtenPort),
                              windows.Set(File(i, "written"), Section, "Parity", c.writtenParity)};
        for (const char *kind : {"original", "saved", "written"}) {
            for (const QByteArray &key : Keys)
                indexes.append(windows.Get(File(i, kind), Section, key));
            for (const auto &[section, key] : OtherKeys)
                indexes.append(windows.Get(File(i, kind), section, key));
        }
        asked.append(indexes);
    }
    QString error;
    const QList<QByteArray> answers = windows.Run(&error);
    QVERIFY2(!answers.isEmpty(), qPrintable(error));
    QCOMPARE(answers.first(), QByteArray("1252"));
    for (const QList<int> &indexes : asked) {
        QList<Reading> all;
        for (int index : indexes.mid(2))
            all.append(ReadingOf(answers.at(index + 1)));
        const qsizetype n = Keys.size() + OtherKeys.size();
        readings_.append(
            {all.mid(0, n), all.mid(n, n), all.mid(2 * n, n),
             answers.at(indexes.at(0) + 1) == "1" && answers.at(indexes.at(1) + 1) == "1"});
    }
#endif
}

void TestWindowsProfile::Rows() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases_.size(); ++i)
        QTest::newRow(cases_.at(i).name.constData()) << i;
}

void TestWindowsProfile::velanorReadsWhatWindowsReads() {
    QFETCH(int, index);
    VerifyLoadAgrees(File(index, "original"), readings_.at(index).original);
}

void TestWindowsProfile::windowsReadsWhatVelanorSaves() {
    QFETCH(int, index);
    const Readings &windows = readings_.at(index);
    const TComSettings &saved = cases_.at(index).saved;
    // The custom rate is left as the file had it unless the speed is custom.
    QList<Reading> read = windows.saved.mid(0, Keys.size());
    if (saved.BaudRate != TBaudRate::brCustom)
        read[2] = std::nullopt;
    QVERIFY2(read == WrittenTexts(saved),
             qPrintable(QStringLiteral("Velanor saved %1, Windows reads %2 in %3")
                            .arg(Show(WrittenTexts(saved)), Show(read),
                                 QString::fromLatin1(
                                     Contents(File(index, "saved")).toPercentEncoding()))));
    QCOMPARE(Show(windows.saved.mid(Keys.size())), Show(windows.original.mid(Keys.size())));
}

void TestWindowsProfile::velanorReadsWhatWindowsWrites() {
    QFETCH(int, index);
    // Windows may write what the file holds already: its success is told by its answers.
    QVERIFY(readings_.at(index).wrote);
    VerifyLoadAgrees(File(index, "written"), readings_.at(index).written);
}

QTEST_GUILESS_MAIN(TestWindowsProfile)
#include "tst_windowsprofile.moc"
