// Qt's own texts in French as the program installs them at start: the file dialog of
// "Parcourir…" and the standard buttons of a message box; the window's own texts, the error box's
// "OK" and the Setup dialog's "Cancel", as they stand. The expected texts are read from Qt's
// French translation itself.

#include "Bench.h"
#include "FormProbe.h"
#include "QtFrench.h"
#include "SeriesWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

namespace {

// The captions of the labels and buttons of a window.
QStringList Captions(const QWidget *window) {
    QStringList captions;
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->isVisible())
            captions << label->text();
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (button->isVisible())
            captions << button->text();
    return captions;
}

} // namespace

class TestFrench : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fileDialogInFrench();
    void standardButtonsInFrench_data();
    void standardButtonsInFrench();
    void windowsOwnTextsAsTheyStand();

private:
    // Qt's French for a text of Qt's, checked to differ from the English.
    QString French(const char *context, const char *english);

    QTranslator french_;
};

void TestFrench::initTestCase() {
    QVERIFY(InstallQtFrench(*qApp));
    QVERIFY(french_.load(QStringLiteral("qtbase_fr"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
}

QString TestFrench::French(const char *context, const char *english) {
    const QString french = french_.translate(context, english);
    if (french.isEmpty() || french == QLatin1String(english))
        qFatal("no French for %s", english);
    return french;
}

// "Parcourir…" in the series window, clicked: Qt's own dialog, its labels and buttons in French
// under the window's title.
void TestFrench::fileDialogInFrench() {
    Bench bench;
    TForm1 &form = *bench.form;
    FormProbe::ShowActive(form);
    FormProbe::ChooseByMouse(form, form.Seriedemesures1);
    auto *window = form.findChild<SeriesWindow *>();
    QVERIFY(window && QTest::qWaitForWindowExposed(window));
    QStringList captions;
    QString title;
    bench.watcher.onDialog = [&](QWidget *dialog) {
        if (!qobject_cast<QFileDialog *>(dialog) || !title.isEmpty())
            return;
        title = dialog->windowTitle();
        captions = Captions(dialog);
        static_cast<QFileDialog *>(dialog)->reject();
    };
    QTest::mouseClick(window->Browse, Qt::LeftButton);
    QTRY_VERIFY(!title.isEmpty());
    QCOMPARE(title, QStringLiteral("Fichier CSV de la série"));
    for (const auto &[context, english] :
         {std::pair{"QFileDialog", "Look in:"}, std::pair{"QFileDialog", "File &name:"},
          std::pair{"QFileDialog", "&Save"}, std::pair{"QPlatformTheme", "Cancel"}}) {
        QVERIFY2(captions.contains(French(context, english)), qPrintable(captions.join(", ")));
        QVERIFY2(!captions.contains(QLatin1String(english)), english);
    }
}

void TestFrench::standardButtonsInFrench_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("english");
    QTest::newRow("oui") << int(QMessageBox::Yes) << "&Yes";
    QTest::newRow("non") << int(QMessageBox::No) << "&No";
    QTest::newRow("annuler") << int(QMessageBox::Cancel) << "Cancel";
    QTest::newRow("enregistrer") << int(QMessageBox::Save) << "Save";
    QTest::newRow("fermer") << int(QMessageBox::Close) << "Close";
}

// Such as Qt's own question before a file dialog replaces a file.
void TestFrench::standardButtonsInFrench() {
    QFETCH(int, button);
    QFETCH(QString, english);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Velanor"), QStringLiteral("?"),
                    QMessageBox::StandardButton(button));
    QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(),
             French("QPlatformTheme", english.toLatin1().constData()));
}

// A port that cannot be opened, and "Paramètres de transmission": the error box keeps its "OK",
// the Setup dialog its "OK" and "Cancel".
void TestFrench::windowsOwnTextsAsTheyStand() {
    Bench bench;
    TForm1 &form = *bench.form;
    FormProbe::ShowActive(form);
    form.ComPort1->SetPort(QStringLiteral("/dev/velanor-absent"));
    bench.Connect();
    QCOMPARE(bench.watcher.boxes.size(), 1);
    QCOMPARE(bench.watcher.boxes.first().buttons, QStringList{"OK"});
    QStringList buttons;
    bench.watcher.onDialog = [&](QWidget *dialog) {
        if (dialog->windowTitle() != QLatin1String("Setup") || !buttons.isEmpty())
            return;
        for (const QPushButton *button : dialog->findChildren<QPushButton *>())
            buttons << button->text();
        static_cast<QDialog *>(dialog)->reject();
    };
    QTest::mouseClick(form.Button8, Qt::LeftButton);
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Cancel", "OK"}));
}

QTEST_MAIN(TestFrench)
#include "tst_french.moc"
