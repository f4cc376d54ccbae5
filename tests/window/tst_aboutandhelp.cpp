// The menu "&Aide": the about box beside the main window, and the Help Topics window of the
// help file.

#include "EComPort.h"
#include "FormProbe.h"
#include "HelpWindow.h"
#include "ModalWatcher.h"
#include "PtyPeer.h"
#include "TApplication.h"
#include "TComPort.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>

namespace {

QStringList Items(const QListWidget *list) {
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row)->text();
    return items;
}

// What the serial layer says, without the error number.
QString ComErrorText(ComError kind) {
    // Built with code 0, the error ends in a fixed suffix that can be cut off exactly.
    return EComPort(kind, 0).Message().remove(" (win error code: 0)");
}

} // namespace

// QTest runs init() and cleanup() around each test function, and around each row of those with a
// _data() table, so windows and watcher are new every time.
class TestAboutAndHelp : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aboutBoxDesign();
    void aboutBoxStaysBesideTheMainWindow();
    void aboutBoxBelongsToTheMainWindow();
    void helpOpensAtTheFindTab();
    void helpExplainsEveryMessage();
    void helpHasASectionOnSerialPortRights_data();
    void helpHasASectionOnSerialPortRights();
    void helpFileThatCannotBeShown_data();
    void helpFileThatCannotBeShown();

private:
    // Returns null when the action produced no help window, so callers check the result before
    // using it. findChild() gives one match only and cannot reveal a second window.
    HelpWindow *OpenHelp() {
        form_->Aide2->trigger();
        return form_->findChild<HelpWindow *>();
    }

    // Members are destroyed from the last to the first, so the box in about_ goes before form_,
    // its parent.
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TForm2> about_;
    std::unique_ptr<ModalWatcher> watcher_;
};

void TestAboutAndHelp::init() {
    // Set again for each test, because helpFileThatCannotBeShown() leaves a path of its own here.
    Application->HelpFile = QStringLiteral(VELANOR_BUILT_HELP_FILE);
    form_ = std::make_unique<TForm1>();
    about_ = std::make_unique<TForm2>(form_.get());
    // Form2 only borrows the box that about_ owns; cleanup() clears it before the box is deleted.
    Form2 = about_.get();
    form_->show();
    form_->activateWindow(); // there is no window manager to do it
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    watcher_ = std::make_unique<ModalWatcher>();
}

void TestAboutAndHelp::cleanup() {
    // No test here expects a message box. One that came up would have been recorded and closed by
    // the watcher, and fails the test at this point.
    QVERIFY(watcher_->boxes.isEmpty());
    watcher_.reset();
    Form2 = nullptr;
    // The box must go before the main window, which would otherwise delete it as its child and
    // leave about_ to delete it a second time.
    about_.reset();
    form_.reset();
}

void TestAboutAndHelp::aboutBoxDesign() {
    QVERIFY(about_->isHidden());
    QCOMPARE(about_->windowTitle(), QString("A propos"));
    QCOMPARE(about_->Label1->text(), form_->windowTitle());
    // QFontInfo describes the font really used, not the one asked for, so a substituted family or
    // size fails here.
    const QFontInfo title(about_->Label1->font());
    QCOMPARE(title.family(), QStringLiteral(VELANOR_SERIF_FONT));
    QVERIFY(title.bold());
    QCOMPARE(title.pixelSize(), 24);
    QCOMPARE(QFontInfo(about_->Label3->font()).pixelSize(), 16);
    QVERIFY(about_->Label2->text().startsWith("Auteur : "));
    // Exactly three names pass: "A, B et C" matches, while "A, B, C et D" does not, since no name
    // may hold a comma.
    QVERIFY(QRegularExpression("^Professeurs : Messieurs [^,]+, [^,]+ et [^,]+$")
                .match(about_->Label3->text())
                .hasMatch());
    QCOMPARE(about_->Button1->text(), QString("OK"));
}

void TestAboutAndHelp::aboutBoxStaysBesideTheMainWindow() {
    FormProbe::ChooseByMouse(*form_, form_->Apropos1);
    QVERIFY(about_->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(about_.get()));
    QVERIFY(!about_->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // The main window works meanwhile.
    PtyPeer peer;
    form_->ComPort1->SetPort(peer.Path());
    form_->Button7->click();
    QVERIFY(form_->ComPort1->Connected());

    // The operator moves it; a second F2 leaves it there and does not bring it forward.
    about_->setGeometry(QRect(QPoint(500, 420), about_->size() + QSize(20, 10)));
    // Read back after the move, so that later comparisons use the geometry the box really got. The
    // size was changed along with the position, so a reset of either shows.
    const QRect place = about_->geometry();
    form_->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), form_.get());
    QTest::keyClick(form_.get(), Qt::Key_F2);
    // The next two checks expect nothing to happen, so there is no condition to poll for; the wait
    // gives an unwanted activation time to arrive.
    QTest::qWait(100); // activation is delivered through the event queue
    QCOMPARE(about_->geometry(), place);
    QCOMPARE(QApplication::activeWindow(), form_.get());

    // "OK" and the close box hide it and keep it; F2 brings it back where it was.
    QPointer<TForm2> kept(about_.get());
    about_->Button1->click();
    QVERIFY(about_->isHidden());
    QTest::keyClick(form_.get(), Qt::Key_F2);
    QVERIFY(about_->isVisible());
    QCOMPARE(about_->geometry(), place);
    QVERIFY(about_->windowHandle()->close()); // its close box
    // A QPointer turns null when its object is deleted, so this tells a box that was hidden from
    // one that was destroyed.
    QVERIFY(kept);
    QVERIFY(about_->isHidden());
    form_->activateWindow(); // the operator clicks on it
    QTRY_COMPARE(QApplication::activeWindow(), form_.get());
    QTest::keyClick(form_.get(), Qt::Key_F2);
    QVERIFY(about_->isVisible());
    QCOMPARE(about_->geometry(), place);
}

// A window of the main window's: above it (transient for it, so no taskbar entry of its own),
// and gone when the main window is closed through its frame.
void TestAboutAndHelp::aboutBoxBelongsToTheMainWindow() {
    QTest::keyClick(form_.get(), Qt::Key_F2);
    // windowHandle() is null until the native window exists, so the box has to be shown before its
    // handle is examined.
    QVERIFY(QTest::qWaitForWindowExposed(about_.get()));
    // A child widget is normally embedded in its parent. Both checks together establish a separate
    // window that still has the main window as its parent.
    QVERIFY(about_->isWindow());
    QCOMPARE(about_->parentWidget(), form_.get());
    QCOMPARE(about_->windowHandle()->transientParent(), form_->windowHandle());
    QVERIFY(!about_->isModal());
    // Closing through the window handle takes the path of a close from the frame. The form object
    // itself lives on until cleanup().
    QVERIFY(form_->windowHandle()->close());
    QVERIFY(about_->isHidden());
}

void TestAboutAndHelp::helpOpensAtTheFindTab() {
    // Kept to check below that opening the help leaves this label alone.
    const QString status = form_->Label17->text();
    HelpWindow *help = OpenHelp();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->windowTitle(), QString("Rubriques d'aide"));
    QCOMPARE(help->Tabs->count(), 3);
    QCOMPARE(help->Tabs->tabText(0), QString("Sommaire"));
    QCOMPARE(help->Tabs->tabText(1), QString("Index"));
    QCOMPARE(help->Tabs->tabText(2), QString("Rechercher"));
    QCOMPARE(help->Tabs->currentIndex(), 2);
    QVERIFY(help->Message->isHidden());
    QCOMPARE(form_->Label17->text(), status);

    QVERIFY(Items(help->ContentsList).contains("Les voyants"));
    // Typed without the accent and without the "de" that stands between the two words in the title
    // expected below.
    help->FindField->setText(QStringLiteral("tampon reception"));
    help->FindButton->click();
    QVERIFY(
        Items(help->FoundList)
            .contains("Commandes générales : « ? », « Temps », « Vider le tampon de réception »"));
    // A word in no topic: the list must be emptied of the previous results and the count replaced
    // by a sentence.
    help->FindField->setText(QStringLiteral("xyzzy"));
    help->FindButton->click();
    QVERIFY(help->FoundList->count() == 0);
    QCOMPARE(help->FoundCount->text(), QString("Aucune rubrique ne contient ces mots."));

    help->Tabs->setCurrentIndex(1);
    // The beginning of a word is enough for the index to select the entry.
    help->IndexField->setText(QStringLiteral("dial"));
    QCOMPARE(help->IndexList->currentItem()->text(), QString("dialout"));

    // F1 again reuses the window, back at the "Rechercher" tab.
    QCOMPARE(OpenHelp(), help);
    // OpenHelp() would return the first window even if a second had been made, so the number of
    // windows is checked as well.
    QCOMPARE(form_->findChildren<HelpWindow *>().size(), 1);
    QCOMPARE(help->Tabs->currentIndex(), 2);
}

void TestAboutAndHelp::helpExplainsEveryMessage() {
    // The help file is read directly, without a window. If it cannot be opened the text is empty,
    // and the messages below are then not found.
    const QList<HelpTopic> topics = HelpTopics([] {
        QFile file(QStringLiteral(VELANOR_BUILT_HELP_FILE));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }());
    // These are copies, so a message reworded in the program must be reworded here too. The serial
    // port messages added below come from EComPort itself.
    QStringList messages = {
        "On vient d'éviter une erreur!!!",
        "Il faut laisser le temps à la carte d'interroger le(s) esclave(s) et de finir de "
        "répondre.",
        "Erreur durant la transmission.",
        "Un octet attendu n'a jamais été reçu.",
        "Le port COM n'est pas ouvert!!!",
        "Transmission effectuée.",
        "Port libéré",
        "Liaison série :",
        "Failed to store settings",
        "Failed to load settings",
    };
    // The kinds are written out by hand: one added to ComError is checked only once it is listed
    // here.
    for (ComError kind : {ComError::OpenFailed, ComError::SetupComm, ComError::SetCommState,
                          ComError::SetCommTimeouts, ComError::WriteFailed, ComError::ReadFailed,
                          ComError::PurgeFailed, ComError::ClearCommError, ComError::RegistryError,
                          ComError::PortRefused, ComError::SharedPortRefused})
        messages << ComErrorText(kind);
    for (const QString &message : messages)
        QVERIFY2(!FindTopics(topics, message).isEmpty(), qPrintable(message));
}

void TestAboutAndHelp::helpHasASectionOnSerialPortRights_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("typed");
    // Two tabs by three words make six rows, with names such as "Index: droits".
    for (const QString tab : {"Index", "Rechercher"})
        for (const QString word : {"droits", "permission", "dialout"})
            QTest::newRow(qPrintable(tab + ": " + word)) << tab << word;
}

// The rights on the serial port have a section of their own, found from the index and by a
// search, that says how to join the group and what it means for the configuration file.
void TestAboutAndHelp::helpHasASectionOnSerialPortRights() {
    QFETCH(QString, tab);
    QFETCH(QString, typed);
    const QList<HelpTopic> topics = HelpTopics([] {
        QFile file(QStringLiteral(VELANOR_BUILT_HELP_FILE));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }());
    // The section is found by its anchor, so its title may change freely. The iterator is used
    // again at the end of the test, and topics must stay unchanged until then.
    const auto rights = std::find_if(topics.begin(), topics.end(),
                                     [](const HelpTopic &t) { return t.anchor == "droits"; });
    QVERIFY(rights != topics.end());
    // contains() compares exactly, including case, so commands, paths and messages must stand in
    // the help letter for letter.
    for (const QString sentence :
         {"sudo adduser $USER dialout", "session", "/var/lib/velanor/velanor.ini", "set-group-id",
          "Failed to store settings.", "Unable to open com port (win error code: 13)"})
        QVERIFY2(rights->text.contains(sentence), qPrintable(sentence));

    HelpWindow *help = OpenHelp();
    QVERIFY(help);
    QListWidget *list = help->FoundList;
    if (tab == "Index") {
        help->Tabs->setCurrentIndex(1);
        // Typed key by key, so the selection has to follow the field as the operator fills it,
        // with no button pressed.
        QTest::keyClicks(help->IndexField, typed);
        list = help->IndexList;
        QVERIFY(list->currentItem());
        QCOMPARE(list->currentItem()->text(), typed);
        // An index entry carries the number of its topic in Qt::UserRole. Looking it up in this
        // separately read list works because both come from the same file, in the same order.
        QCOMPARE(topics.at(list->currentItem()->data(Qt::UserRole).toInt()).anchor,
                 QString("droits"));
    } else {
        // No tab is chosen first, since the window opens at this one. Return starts the search
        // here, where helpOpensAtTheFindTab() clicks the button.
        QTest::keyClicks(help->FindField, typed);
        QTest::keyClick(help->FindField, Qt::Key_Return);
        QVERIFY2(Items(list).contains(rights->title), qPrintable(Items(list).join(" | ")));
    }
}

void TestAboutAndHelp::helpFileThatCannotBeShown_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sentence");
    // Each kind has its own sentence, so one failure reported as another is caught.
    QTest::newRow("missing") << "missing"
                             << "est introuvable";
    QTest::newRow("folder") << "folder"
                            << "ne peut pas être lu";
    QTest::newRow("not a help file") << "binary"
                                     << "ne contient aucune rubrique";
}

// The trouble is told inside the help window, which still opens; a message box instead would make
// cleanup() fail.
void TestAboutAndHelp::helpFileThatCannotBeShown() {
    QFETCH(QString, kind);
    QFETCH(QString, sentence);
    QTemporaryDir dir;
    // For "missing" neither branch below runs, and nothing exists at this path.
    const QString path = dir.filePath("VELANOR.HLP");
    if (kind == "folder") {
        // A folder of that name exists, but cannot be read as a file.
        QVERIFY(QDir(dir.path()).mkdir("VELANOR.HLP"));
    } else if (kind == "binary") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because the data begins with a zero byte, where a length measured
        // from the string would stop at 0. The 9 counts eight bytes and the literal's closing
        // zero.
        file.write(QByteArray("\x00\xff\xfe<h2\x01\x80", 9));
    }
    // Replaces the good path from init(), and must come before the help is opened.
    Application->HelpFile = path;
    HelpWindow *help = OpenHelp();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY(help->Message->isVisible());
    QVERIFY2(help->Message->text().contains(sentence), qPrintable(help->Message->text()));
    QVERIFY(help->Message->text().contains(path));
    QCOMPARE(help->ContentsList->count(), 0);
}

// Supplies main() with a QApplication. The .moc file is included after it because the Q_OBJECT
// class is defined in this source file rather than in a header.
QTEST_MAIN(TestAboutAndHelp)
#include "tst_aboutandhelp.moc"
