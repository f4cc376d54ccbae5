// Saving and loading the port settings through the menu "&Fichier", as a person does it, against
// real files and a real pseudo-terminal: the port open meanwhile, the error box. The file itself
// is tested on its own in tests/settings.

#include "Accounts.h"
#include "ComSettings.h"
#include "ConfigurationFileOverride.h"
#include "EComPort.h"
#include "Files.h"
#include "FormProbe.h"
#include "ModalWatcher.h"
#include "PtyPeer.h"
#include "SettingsText.h"
#include "SetupDialog.h"
#include "TComLed.h"
#include "TComPort.h"
#include "Unit1.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A failed QCOMPARE returns from this helper only, so the calling test runs on, already marked as
// failed. The size check must stay first: the other checks call first(), which needs a list with
// at least one box.
void VerifyErrorBox(const QList<SeenBox> &boxes, const QString &text) {
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QCoreApplication::applicationName());
    QCOMPARE(boxes.first().text, text);
    QCOMPARE(boxes.first().icon, QMessageBox::Critical);
    QCOMPARE(boxes.first().buttons, QStringList{"OK"});
}

// Runs `action` as the unprivileged user when the tests run as root, who may write anywhere.
template <typename Action> void AsUnprivilegedUser(Action action) {
    // seteuid changes the effective user alone and leaves the saved user ID at 0, which is what
    // lets the second call get back to root. If the first switch fails, its QVERIFY returns before
    // the action, so the action does not run with root's rights by accident.
    const bool root = geteuid() == 0;
    if (root)
        QVERIFY(seteuid(65534) == 0);
    // A check that fails inside the action returns from the action alone, so the switch back to
    // root below still takes place.
    action();
    if (root)
        QVERIFY(seteuid(0) == 0);
}

// The modes of a terminal that an opener would change, in one comparable line.
QString LineModes(int terminal) {
    termios line{};
    if (tcgetattr(terminal, &line) != 0)
        return QStringLiteral("unreadable");
    // The flags and the output speed go in as numbers, the control characters as hex, because they
    // hold zero bytes and other values that would not survive as text.
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(line.c_iflag)
        .arg(line.c_oflag)
        .arg(line.c_cflag)
        .arg(line.c_lflag)
        .arg(cfgetospeed(&line))
        .arg(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(line.c_cc), sizeof line.c_cc).toHex()));
}

} // namespace

// Qt Test calls init() and cleanup() around each test, and around each data row of a test, so
// every row starts with an empty folder, a new form and an empty list of boxes. A slot named with
// the suffix _data fills the table for the test of the same name.
class TestConfiguration : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startupSettingsRoundTrip();
    void loadingANewPortWhileOpenReopensUnderIt();
    void loadWhileOpenFails_data();
    void loadWhileOpenFails();
    void portOfAnotherAccountFromTheFile_data();
    void portOfAnotherAccountFromTheFile();
    void unreadableFileFailsTheLoad();
    void saveThatCannotWrite_data();
    void saveThatCannotWrite();
    void saveOverAnotherAccountsFileCarriesNothing_data();
    void saveOverAnotherAccountsFileCarriesNothing();

private:
    void RequireTwoAccounts() {
        if (geteuid() != 0)
            QSKIP("Acting as a second account needs root");
    }
    // The action is triggered without opening the menu, and the tests check the outcome on the
    // very next line.
    void Save() { form_->Sauvegarderconfiguration1->trigger(); }
    void Load() { form_->Charger1->trigger(); }
    QString Path() const { return dir_->filePath("velanor.ini"); }
    // Hidden and system entries are listed too, so that a temporary file left behind by a save
    // shows up whatever its name, and the comparison with the single name "velanor.ini" fails.
    QStringList Entries() const {
        return QDir(dir_->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    }

    // The folder is declared first so that, with members destroyed in reverse order, it outlasts
    // the form and the watcher; cleanup() keeps the same order.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<ModalWatcher> watcher_;
};

void TestConfiguration::init() {
    // QTemporaryDir creates a folder that its owner alone may enter, hence the wider mode set
    // next.
    dir_ = std::make_unique<QTemporaryDir>();
    // Readable and enterable by anyone, for the tests that drop privileges.
    QVERIFY(chmod(QFile::encodeName(dir_->path()).constData(), 0755) == 0);
    // The path is overridden before the form is built, so the form never exists without it.
    OverrideConfigurationFile(Path());
    form_ = std::make_unique<TForm1>();
    watcher_ = std::make_unique<ModalWatcher>();
}

void TestConfiguration::cleanup() {
    watcher_.reset();
    form_.reset();
    // saveThatCannotWrite() leaves the folder at 0555 in one row. An ordinary user could not
    // delete the file inside it then, and the temporary folder would stay behind, so write access
    // comes back before the folder is removed.
    chmod(QFile::encodeName(dir_->path()).constData(), 0755);
    dir_.reset();
}

// Checks both directions: the save must produce exactly StartupFile, and loading that file must
// change neither the settings nor the file itself.
void TestConfiguration::startupSettingsRoundTrip() {
    const QString before = Describe(form_->ComPort1->Settings());
    Save();
    QCOMPARE(Contents(Path()), StartupFile);
    Load();
    QCOMPARE(Describe(form_->ComPort1->Settings()), before);
    QCOMPARE(Contents(Path()), StartupFile);
    QVERIFY(watcher_->boxes.isEmpty());
    QCOMPARE(Entries(), QStringList{"velanor.ini"});
}

void TestConfiguration::loadingANewPortWhileOpenReopensUnderIt() {
    PtyPeer first, second;
    form_->ComPort1->SetPort(first.Path());
    form_->Button7->click();
    QVERIFY(form_->ComPort1->Connected());
    const QString linkMessage = form_->Label10->text();
    // The file is written only after the port is open on the first terminal, so the load has to
    // move a live connection to the second one.
    Put(Path(), "[ComPort1]\r\nPort=" + second.Path().toUtf8() + "\r\nParity=Odd\r\n");

    Load();
    QVERIFY(watcher_->boxes.isEmpty());
    QVERIFY(form_->ComPort1->Connected());
    QVERIFY(form_->ComLed1->Lit());
    QCOMPARE(form_->ComPort1->Port(), second.Path());
    QCOMPARE(form_->ComPort1->Settings().Parity, TParityBits::prOdd);
    QCOMPARE(form_->Label10->text(), linkMessage);
    QCOMPARE(form_->Button7->text(), QString("Stop"));
    // Connected() alone would not tell which device is open. The characters must come out at the
    // second terminal.
    form_->ComPort1->WriteStr("09");
    QCOMPARE(second.Receive(), QByteArray("09"));
    TComPort other; // the first device is free again
    other.SetPort(first.Path());
    other.Open();
    QVERIFY(other.Connected());
}

void TestConfiguration::loadWhileOpenFails_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("openAfter");
    QTest::addColumn<QString>("expected");
    // /dev/null can be opened but is no terminal. The expected line keeps the new port name yet
    // shows parity None, although the file asks for Odd, and the port ends up closed.
    QTest::newRow("port that is no serial device")
        << QByteArray("[ComPort1]\nPort=/dev/null\nParity=Odd\n") << false
        << "/dev/null 19200 9600 8 1 None None";
    // No port is named here, so the current one stays, written "peer" in the table because its
    // path is known only at run time. The rate 0 and the parity Odd both remain in the settings,
    // and the port stays open.
    QTest::newRow("rate the line refuses")
        << QByteArray("[ComPort1]\nBaudRate=Custom\nCustomBaudRate=0\nParity=Odd\n") << true
        << "peer Custom 0 8 1 Odd None";
}

void TestConfiguration::loadWhileOpenFails() {
    QFETCH(QByteArray, file);
    QFETCH(bool, openAfter);
    QFETCH(QString, expected);
    PtyPeer peer;
    form_->ComPort1->SetPort(peer.Path());
    form_->Button7->click();
    const QString linkMessage = form_->Label10->text();
    Put(Path(), file);

    Load();
    VerifyErrorBox(watcher_->boxes, "Failed to load settings.");
    QCOMPARE(form_->ComPort1->Connected(), openAfter);
    QCOMPARE(form_->ComLed1->Lit(), openAfter);
    // replace() works in place and the fetched value is const, so it runs on a copy.
    QCOMPARE(Describe(form_->ComPort1->Settings()), QString(expected).replace("peer", peer.Path()));
    QCOMPARE(form_->Label10->text(), linkMessage);
    // The button is expected to read "Stop" in both rows, also when the failed load has left the
    // port closed.
    QCOMPARE(form_->Button7->text(), QString("Stop"));
}

void TestConfiguration::portOfAnotherAccountFromTheFile_data() {
    QTest::addColumn<bool>("typedInSetup");
    QTest::newRow("as loaded") << false;
    QTest::newRow("typed again in Setup") << true;
}

// Another member wrote a terminal of another account into the shared file: "Activer" refuses it,
// naming it, and leaves it as it was. The same name typed in Setup is the user's: it opens.
void TestConfiguration::portOfAnotherAccountFromTheFile() {
    QFETCH(bool, typedInSetup);
    RequireTwoAccounts();
    PtyPeer peer;
    QVERIFY(chown(QFile::encodeName(peer.Path()).constData(), MemberUid, MemberGid) == 0);
    // Taken after the change of owner and before the load, so that the comparison at the end
    // covers everything the program did to the terminal.
    const QString modes = LineModes(peer.Terminal());
    Put(Path(), "[ComPort1]\r\nPort=" + QFile::encodeName(peer.Path()) + "\r\n");
    Load();
    QVERIFY(watcher_->boxes.isEmpty());
    QCOMPARE(form_->ComPort1->Port(), peer.Path());
    if (typedInSetup) {
        // The callback has to be set before the click on Button8, because the dialog is modal and
        // is filled in while that click is still being handled. Modal windows of another type are
        // passed over.
        watcher_->onDialog = [&](QWidget *modal) {
            auto *dialog = qobject_cast<SetupDialog *>(modal);
            if (!dialog)
                return;
            QLineEdit *field = dialog->PortList()->lineEdit();
            // Selecting everything makes the typed path replace the loaded one instead of being
            // added to it. The text ends up the same, so only the act of typing differs between
            // the two rows.
            field->selectAll();
            QTest::keyClicks(field, peer.Path());
            QTest::keyClick(field, Qt::Key_Return); // OK, the dialog's default button
        };
        QTest::mouseClick(form_->Button8, Qt::LeftButton);
        // The callback refers to the local peer, while the watcher lives until cleanup(), so it is
        // cleared here.
        watcher_->onDialog = nullptr;
    }

    QTest::mouseClick(form_->Button7, Qt::LeftButton); // "Activer"
    QCOMPARE(form_->ComPort1->Connected(), typedInSetup);
    if (typedInSetup) {
        QVERIFY(watcher_->boxes.isEmpty());
        QCOMPARE(form_->Button7->text(), QString("Stop"));
        form_->ComPort1->WriteStr("09");
        QCOMPARE(peer.Receive(), QByteArray("09"));
        return;
    }
    VerifyErrorBox(watcher_->boxes,
                   peer.Path() + " : " + EComPort(ComError::PortRefused, 0).Message());
    QCOMPARE(form_->Button7->text(), QString("Activer"));
    QCOMPARE(peer.Receive(0), QByteArray());
    QCOMPARE(LineModes(peer.Terminal()), modes);
}

void TestConfiguration::unreadableFileFailsTheLoad() {
    // A folder in the place of the file makes reading fail for root as well, whom a file mode
    // would not stop.
    QVERIFY(QDir(dir_->path()).mkdir("velanor.ini"));
    const QString before = Describe(form_->ComPort1->Settings());
    Load();
    VerifyErrorBox(watcher_->boxes, "Failed to load settings.");
    QCOMPARE(Describe(form_->ComPort1->Settings()), before);
}

void TestConfiguration::saveThatCannotWrite_data() {
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    // The file itself may be written here, yet the save must fail and leave it whole, since
    // nothing can be created or replaced in the folder.
    QTest::newRow("read-only folder") << 0555 << 0666;
    QTest::newRow("read-only file") << 0755 << 0444;
}

void TestConfiguration::saveThatCannotWrite() {
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    const QByteArray old = "; garde\n[ComPort1]\nPort=COM4\n";
    Put(Path(), old);
    PtyPeer peer;
    form_->ComPort1->SetPort(peer.Path());
    form_->Button7->click();
    QVERIFY(chmod(QFile::encodeName(Path()).constData(), fileMode) == 0);
    // Both modes are set while the test still has the rights of the owner; the unprivileged user
    // could not change them.
    QVERIFY(chmod(QFile::encodeName(dir_->path()).constData(), folderMode) == 0);

    AsUnprivilegedUser([&] { Save(); });
    VerifyErrorBox(watcher_->boxes, "Failed to store settings.");
    // The old text has a comment line and bare line feeds, so a partial or repeated write would
    // show.
    QCOMPARE(Contents(Path()), old);
    QCOMPARE(Entries(), QStringList{"velanor.ini"});
    QVERIFY(form_->ComPort1->Connected());
    QCOMPARE(form_->ComPort1->Port(), peer.Path());
}

void TestConfiguration::saveOverAnotherAccountsFileCarriesNothing_data() {
    QTest::addColumn<int>("folderMode");
    QTest::newRow("2775 folder") << 02775;
    QTest::newRow("1777 folder") << 01777;
}

// The second member's private file, moved by the member to the settings file's name in a folder
// that others may write: root's Fichier > Sauvegarder, chosen with the mouse, leaves the file
// that every save leaves there, without a line of the private one.
void TestConfiguration::saveOverAnotherAccountsFileCarriesNothing() {
    QFETCH(int, folderMode);
    RequireTwoAccounts();
    // The set-group bit makes new files take the folder's group: 02775 & 02000 is not zero, so
    // MemberGid is expected, while 01777 & 02000 gives 0 and the file keeps root's group.
    const gid_t group = folderMode & 02000 ? MemberGid : 0;
    QVERIFY(chown(QFile::encodeName(dir_->path()).constData(), 0, group) == 0);
    QVERIFY(chmod(QFile::encodeName(dir_->path()).constData(), static_cast<mode_t>(folderMode)) ==
            0);
    QTemporaryDir shared;
    QVERIFY(chown(QFile::encodeName(shared.path()).constData(), 0, MemberGid) == 0);
    // Moving a file needs write access to the folder it leaves, which the member gets here through
    // the group.
    QVERIFY(chmod(QFile::encodeName(shared.path()).constData(), 02775) == 0);
    const QString privateFile = shared.filePath("prive.ini");
    Put(privateFile, "; secret\r\n[Secret]\r\nCle=secret\r\n");
    QVERIFY(chown(QFile::encodeName(privateFile).constData(), SecondUid, MemberGid) == 0);
    QVERIFY(chmod(QFile::encodeName(privateFile).constData(), 0600) == 0);
    // The mode 0600 keeps the member from reading the file, so only a true rename can succeed, and
    // that keeps the owner SecondUid and the mode.
    AsMember([&] { QVERIFY(QFile::rename(privateFile, Path())); });

    FormProbe::ShowActive(*form_);
    FormProbe::ChooseByMouse(*form_, form_->Sauvegarderconfiguration1);
    QVERIFY(watcher_->boxes.isEmpty());
    QCOMPARE(Contents(Path()), StartupFile);
    struct stat saved {};
    // lstat looks at the entry itself, so a link under this name would not pass for the file it
    // points to.
    QVERIFY(lstat(QFile::encodeName(Path()).constData(), &saved) == 0);
    // Writing into the existing file would have left SecondUid as its owner; owner 0 shows that a
    // new file took its place.
    QCOMPARE(saved.st_uid, uid_t(0));
    QCOMPARE(saved.st_gid, group);
    QCOMPARE(Entries(), QStringList{"velanor.ini"});
}

QTEST_MAIN(TestConfiguration)
#include "tst_configuration.moc"
