// The "Setup" dialog as the operator uses it: opened with "Paramètres de transmission", a device
// path typed into the port list and confirmed with Enter or a click on OK, an adapter plugged
// back under another name, and every text of the dialog wholly visible in the layout's font.

#include "Bench.h"
#include "ErrorBox.h"
#include "SetupDialog.h"
#include "TComLed.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QStyleOption>
#include <QTest>
#include <functional>

namespace {

QPushButton *DialogButton(SetupDialog *dialog, const QString &text) {
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    qFatal("no button %s", qPrintable(text));
}

// Replaces what the port field shows with `text` as typed from the keyboard.
void TypePort(SetupDialog *dialog, const QString &text) {
    QLineEdit *field = dialog->PortList()->lineEdit();
    QVERIFY(field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

void Confirm(SetupDialog *dialog, const QString &how) {
    if (how == "Enter")
        QTest::keyClick(dialog->PortList()->lineEdit(), Qt::Key_Return);
    else
        QTest::mouseClick(DialogButton(dialog, "OK"), Qt::LeftButton);
}

// Opens the dialog with a click on "Paramètres de transmission" and runs `act` on it once; `act`
// must close it. False when no dialog came up.
bool WithSetupDialog(Bench &bench, const std::function<void(SetupDialog *)> &act) {
    bool seen = false;
    bench.watcher.onDialog = [&](QWidget *modal) {
        auto *dialog = qobject_cast<SetupDialog *>(modal);
        if (!dialog || seen)
            return;
        seen = true;
        act(dialog);
        if (dialog->isVisible())
            dialog->reject();
    };
    QTest::mouseClick(bench.form->Button8, Qt::LeftButton);
    bench.watcher.onDialog = nullptr;
    return seen;
}

QStringList SortedSystemPorts() {
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.portName();
    names.sort();
    return names;
}

// What a text lacks to be wholly visible in a space `available` pixels wide, as a line of the
// report, or nothing.
QStringList Missing(const QWidget *control, const QString &text, int needed, int available) {
    if (needed <= available)
        return {};
    const QRect g = control->geometry();
    return {QStringLiteral("\"%1\" in %2 at (%3, %4, %5 x %6): %7 px missing")
                .arg(text, QString::fromLatin1(control->metaObject()->className()))
                .arg(g.x())
                .arg(g.y())
                .arg(g.width())
                .arg(g.height())
                .arg(needed - available)};
}

QStringList LabelCuts(const QLabel *label) {
    const QFontMetrics metrics = label->fontMetrics();
    const QRect room = label->contentsRect();
    return Missing(label, label->text(), metrics.horizontalAdvance(label->text()), room.width()) +
           Missing(label, label->text() + " (height)", metrics.height(), room.height());
}

QStringList ButtonCuts(const QPushButton *button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return Missing(button, button->text(), button->fontMetrics().horizontalAdvance(button->text()),
                   room.width());
}

QStringList GroupBoxCuts(const QGroupBox *box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box->alignment();
    const QRect title =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The title is drawn from the left of its place; the blanks that end it carry no ink.
    QString drawn = box->title();
    while (drawn.endsWith(QLatin1Char(' ')))
        drawn.chop(1);
    const int needed = box->fontMetrics().horizontalAdvance(drawn);
    return Missing(box, box->title(), needed, title.intersected(box->rect()).width());
}

// Each item as the list shows it when chosen: in its edit field, or in its line edit when the
// list takes typed text (with the line edit's own margins and its cursor).
QStringList ComboCuts(QComboBox *list) {
    QStringList cuts;
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.frame = list->hasFrame();
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, list);
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    if (QLineEdit *edit = list->lineEdit()) {
        texts << edit->text();
        QStyleOptionFrame frame;
        frame.initFrom(edit);
        frame.lineWidth = 0;
        const QRect room = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &frame, edit)
                               .marginsRemoved(edit->textMargins());
        // A line edit keeps 2 px on either side and needs 1 px past the text for its cursor.
        for (const QString &text : texts)
            cuts += Missing(list, text, edit->fontMetrics().horizontalAdvance(text) + 2,
                            room.width() - 4);
        return cuts;
    }
    for (const QString &text : texts)
        cuts += Missing(list, text, list->fontMetrics().horizontalAdvance(text), field.width() - 2);
    return cuts;
}

// The items in the list's open popup, each as wide as it needs.
QStringList PopupCuts(QComboBox *list) {
    QStringList cuts;
    list->showPopup();
    QAbstractItemView *view = list->view();
    for (int i = 0; i < list->count(); ++i) {
        const QModelIndex index = list->model()->index(i, 0);
        cuts += Missing(list, list->itemText(i) + " (open list)",
                        view->sizeHintForIndex(index).width(), view->visualRect(index).width());
    }
    list->hidePopup();
    return cuts;
}

} // namespace

class TestSetupDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void typedPortIsApplied_data();
    void typedPortIsApplied();
    void cancelKeepsThePort();
    void adapterPluggedBackUnderAnotherName();
    void portListShowsTheSystemsPortsAndTheCurrentName_data();
    void portListShowsTheSystemsPortsAndTheCurrentName();
    void everyTextIsWhollyVisible_data();
    void everyTextIsWhollyVisible();

private:
    std::unique_ptr<Bench> bench_;
};

void TestSetupDialog::init() {
    bench_ = std::make_unique<Bench>();
    bench_->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(bench_->form.get()));
}

void TestSetupDialog::typedPortIsApplied_data() {
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("open");
    QTest::newRow("Enter, port closed") << "Enter" << false;
    QTest::newRow("OK clicked, port closed") << "OK" << false;
    QTest::newRow("Enter, port open: reopened under the typed name") << "Enter" << true;
    QTest::newRow("OK clicked, port open: reopened under the typed name") << "OK" << true;
}

void TestSetupDialog::typedPortIsApplied() {
    QFETCH(QString, confirm);
    QFETCH(bool, open);
    TForm1 &form = *bench_->form;
    BoardSimulator other;
    other.start();
    const QString typed = QString::fromStdString(other.slavePath());
    if (open)
        bench_->Connect();
    QVERIFY(WithSetupDialog(*bench_, [&](SetupDialog *dialog) {
        TypePort(dialog, typed);
        Confirm(dialog, confirm);
    }));
    QCOMPARE(form.ComPort1->Port(), typed);
    QCOMPARE(form.ComLed1->Lit(), open);
    if (!open)
        bench_->Connect();
    QCOMPARE(form.Button7->text(), QString("Stop"));
    QTest::mouseClick(form.Button11, Qt::LeftButton); // "?"
    QCOMPARE(form.Label17->text(), QString("Transmission effectuée."));
    QCOMPARE(other.received(), std::string("09"));
    QCOMPARE(bench_->board.received(), std::string());
    QVERIFY(bench_->watcher.boxes.isEmpty());
}

void TestSetupDialog::cancelKeepsThePort() {
    const QString before = bench_->form->ComPort1->Port();
    QVERIFY(WithSetupDialog(*bench_, [&](SetupDialog *dialog) {
        TypePort(dialog, "/dev/pts/velanor-absent");
        QTest::mouseClick(DialogButton(dialog, "Cancel"), Qt::LeftButton);
    }));
    QCOMPARE(bench_->form->ComPort1->Port(), before);
}

// The adapter is pulled while the link is open and comes back under another name (ttyUSB0
// becomes ttyUSB1): a new pseudo-terminal stands in for it. No restart is needed.
void TestSetupDialog::adapterPluggedBackUnderAnotherName() {
    TForm1 &form = *bench_->form;
    const QString oldName = bench_->BoardPath();
    // Made first, so that the system cannot give it the old name again.
    BoardSimulator replugged;
    const QString newName = QString::fromStdString(replugged.slavePath());
    QVERIFY(newName != oldName);
    bench_->Connect();
    bench_->board.hangUp();
    QTest::mouseClick(form.Button11, Qt::LeftButton);
    QCOMPARE(bench_->watcher.boxes.size(), 1);
    QVERIFY(bench_->watcher.boxes.first().text.contains("(win error code: "));
    QTest::mouseClick(form.Button7, Qt::LeftButton); // "Stop"
    QCOMPARE(form.Button7->text(), QString("Activer"));
    QVERIFY(!form.ComLed1->Lit());

    replugged.start();
    QString shown;
    QVERIFY(WithSetupDialog(*bench_, [&](SetupDialog *dialog) {
        shown = dialog->PortList()->currentText();
        TypePort(dialog, newName);
        Confirm(dialog, "Enter");
    }));
    QCOMPARE(shown, oldName);
    QTest::mouseClick(form.Button7, Qt::LeftButton); // "Activer"
    QCOMPARE(form.Button7->text(), QString("Stop"));
    QCOMPARE(form.Label10->text(), "Liaison série : " + newName);
    bench_->EndLockout();
    QTest::mouseClick(form.Button11, Qt::LeftButton);
    QCOMPARE(form.Label3->text(), QString("$09"));
    QCOMPARE(form.Label17->text(), QString("Transmission effectuée."));
    QCOMPARE(bench_->watcher.boxes.size(), 1);
}

void TestSetupDialog::portListShowsTheSystemsPortsAndTheCurrentName_data() {
    QTest::addColumn<QString>("port");
    QTest::newRow("name of the design") << "COM1";
    QTest::newRow("stable name of an adapter")
        << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    const QStringList system = SortedSystemPorts();
    if (!system.isEmpty())
        QTest::newRow("a port that the system lists") << system.last();
}

void TestSetupDialog::portListShowsTheSystemsPortsAndTheCurrentName() {
    QFETCH(QString, port);
    bench_->form->ComPort1->SetPort(port);
    QStringList items;
    QString shown;
    int index = -2;
    QVERIFY(WithSetupDialog(*bench_, [&](SetupDialog *dialog) {
        for (int i = 0; i < dialog->PortList()->count(); ++i)
            items << dialog->PortList()->itemText(i);
        shown = dialog->PortList()->currentText();
        index = dialog->PortList()->currentIndex();
        Confirm(dialog, "OK");
    }));
    QCOMPARE(items, SortedSystemPorts());
    QCOMPARE(shown, port);
    QCOMPARE(index, static_cast<int>(items.indexOf(port)));
    QCOMPARE(bench_->form->ComPort1->Port(), port); // OK without typing keeps the name
}

void TestSetupDialog::everyTextIsWhollyVisible_data() {
    QTest::addColumn<QString>("port");
    QTest::newRow("name of the design") << "COM1";
    QTest::newRow("a 20-character port name") << "/dev/ttyUSB-banc-002";
}

void TestSetupDialog::everyTextIsWhollyVisible() {
    QFETCH(QString, port);
    bench_->form->ComPort1->SetPort(port);
    QStringList cuts;
    QFont font;
    QVERIFY(WithSetupDialog(*bench_, [&](SetupDialog *dialog) {
        font = dialog->font();
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            cuts += LabelCuts(label);
        for (const QPushButton *button : dialog->findChildren<QPushButton *>())
            cuts += ButtonCuts(button);
        for (const QGroupBox *box : dialog->findChildren<QGroupBox *>())
            cuts += GroupBoxCuts(box);
        for (QComboBox *list : dialog->findChildren<QComboBox *>())
            cuts += ComboCuts(list) + PopupCuts(list);
        dialog->reject();
    }));
    QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join('\n')));
    QCOMPARE(font, bench_->form->font());
}

QTEST_MAIN(TestSetupDialog)
#include "tst_setupdialog.moc"
