#include "SetupDialog.h"

#include "SystemPorts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

enum Row { PortRow, BaudRow, DataBitsRow, StopBitsRow, ParityRow, FlowRow };

// The design's lists are 129 pixels wide; 7 more show a port name of 20 characters, such as
// /dev/ttyUSB-banc-002, whole in the layout's font. The group box and the dialog grow with them.
constexpr int Widening = 7;
constexpr int ListWidth = 129 + Widening;

} // namespace

SetupDialog::SetupDialog(const TComSettings &current, QWidget *parent)
    : QDialog(parent), current_(current) {
    // The texts are laid out for the font of the window that opens the dialog.
    setAttribute(Qt::WA_WindowPropagation);
    setWindowTitle(QStringLiteral("Setup"));
    setFixedSize(231 + Widening, 216);
    auto *group = new QGroupBox(QStringLiteral(" Settings "), this);
    group->setGeometry(8, 8, 217 + Widening, 169);

    const QStringList ports = SystemPortNames();
    lists_[PortRow] = AddRow(PortRow, QStringLiteral("Port"), ports, ports.indexOf(current.Port));
    MakeTypable(lists_[PortRow], current.Port);
    connect(lists_[PortRow]->lineEdit(), &QLineEdit::textEdited, this,
            [this] { portChosen_ = true; });
    connect(lists_[PortRow], &QComboBox::activated, this, [this] { portChosen_ = true; });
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
    const int top = 8 + 20 + row * 24;
    auto *caption = new QLabel(label, this);
    caption->setGeometry(16, top + 3, 64, 17);
    auto *list = new QComboBox(this);
    list->setGeometry(88, top, ListWidth, 21);
    list->addItems(items);
    list->setCurrentIndex(selected);
    return list;
}

void SetupDialog::MakeTypable(QComboBox *list, const QString &current) {
    // A device path such as /dev/serial/by-id/usb-... may be typed as well as a name chosen.
    // No completion: what is typed is what is opened.
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setCompleter(nullptr);
    // A port that the system does not list is shown as it is named, not as an empty field.
    if (list->currentIndex() < 0)
        list->setEditText(current);
}

TComSettings SetupDialog::Chosen() const {
    TComSettings chosen = current_;
    // Blanks around a typed name are no part of a device's name; an empty field keeps the port.
    const QString port = lists_[PortRow]->currentText().trimmed();
    if (!port.isEmpty())
        chosen.Port = port;
    chosen.BaudRate = static_cast<TBaudRate>(lists_[BaudRow]->currentIndex());
    chosen.DataBits = static_cast<TDataBits>(lists_[DataBitsRow]->currentIndex());
    chosen.StopBits = static_cast<TStopBits>(lists_[StopBitsRow]->currentIndex());
    chosen.Parity = static_cast<TParityBits>(lists_[ParityRow]->currentIndex());
    chosen.FlowControl.SetKind(static_cast<TFlowControl>(lists_[FlowRow]->currentIndex()));
    return chosen;
}
