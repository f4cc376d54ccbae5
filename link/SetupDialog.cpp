/*
 * Shows the serial settings in six drop-down lists and hands back an edited copy. The constructor
 * fills each list and selects the current value; Chosen turns the selections back into settings
 * once the dialog is accepted. Except for the port, an item's index is the numeric value of its
 * enumerator, so the name lists and the enumerations must keep the same order.
 */
#include "SetupDialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSerialPortInfo>

namespace {

QStringList SystemPortNames() {
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.portName();
    // Sorted as text, so "ttyS10" comes before "ttyS2".
    names.sort();
    return names;
}

// Each value is both the index in lists_ and the row's place from the top.
enum Row { PortRow, BaudRow, DataBitsRow, StopBitsRow, ParityRow, FlowRow };

} // namespace

SetupDialog::SetupDialog(const TComSettings &current, QWidget *parent)
    : QDialog(parent), current_(current) {
    setWindowTitle(QStringLiteral("Setup"));
    setFixedSize(231, 216);
    auto *group = new QGroupBox(QStringLiteral(" Settings "), this);
    group->setGeometry(8, 8, 217, 169);

    const QStringList ports = SystemPortNames();
    // A port that the system does not list gives -1, which leaves the list without a selection;
    // Chosen then keeps the current port.
    lists_[PortRow] = AddRow(PortRow, QStringLiteral("Port"), ports, ports.indexOf(current.Port));
    lists_[BaudRow] = AddRow(BaudRow, QStringLiteral("Baud rate"), BaudRateNames(),
                             static_cast<int>(current.BaudRate));
    lists_[DataBitsRow] = AddRow(DataBitsRow, QStringLiteral("Data bits"), DataBitsNames(),
                                 static_cast<int>(current.DataBits));
    lists_[StopBitsRow] = AddRow(StopBitsRow, QStringLiteral("Stop bits"), StopBitsNames(),
                                 static_cast<int>(current.StopBits));
    lists_[ParityRow] = AddRow(ParityRow, QStringLiteral("Parity"), ParityNames(),
                               static_cast<int>(current.Parity));
    lists_[FlowRow] = AddRow(FlowRow, QStringLiteral("Flow control"), FlowControlNames(),
                             static_cast<int>(current.FlowControl.Kind()));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(70, 184, 75, 25);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(150, 184, 75, 25);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

QComboBox *SetupDialog::AddRow(int row, const QString &label, const QStringList &items,
                               int selected) {
    // Rows are 24 pixels apart: row 0 starts at 28 and row 5 at 148, inside the group box that
    // ends at 177. Positions are the dialog's, since the widgets are its children and not the
    // group's.
    const int top = 8 + 20 + row * 24;
    auto *caption = new QLabel(label, this);
    caption->setGeometry(16, top + 3, 64, 17);
    auto *list = new QComboBox(this);
    list->setGeometry(88, top, 129, 21);
    list->addItems(items);
    list->setCurrentIndex(selected);
    return list;
}

TComSettings SetupDialog::Chosen() const {
    // Starts from the settings received, so that those without a list, such as the time-outs, come
    // back unchanged.
    TComSettings chosen = current_;
    if (lists_[PortRow]->currentIndex() >= 0)
        chosen.Port = lists_[PortRow]->currentText();
    chosen.BaudRate = static_cast<TBaudRate>(lists_[BaudRow]->currentIndex());
    chosen.DataBits = static_cast<TDataBits>(lists_[DataBitsRow]->currentIndex());
    chosen.StopBits = static_cast<TStopBits>(lists_[StopBitsRow]->currentIndex());
    chosen.Parity = static_cast<TParityBits>(lists_[ParityRow]->currentIndex());
    chosen.FlowControl.SetKind(static_cast<TFlowControl>(lists_[FlowRow]->currentIndex()));
    return chosen;
}
