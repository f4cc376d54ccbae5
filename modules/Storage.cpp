// The storage panel: "04" reads the byte at a 16-bit address, "05" saves a byte there.

#include "Globals.h"
#include "ModuleTable.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace {

// Splits a memory address (0..65535) into AddressHigh and AddressLow.
void SplitAddress(int position) {
    AddressLow = position & 0xFF;
    AddressHigh = (position & 0xFF00) / 256;
}

// The address bytes beside the trace: high byte level with the echo, low byte with the code.
void ShowAddressHighFirst(TForm1 &form) {
    form.Label6->setText(Slot(HexByte(AddressHigh)));
    form.Label5->setText(Slot(HexByte(AddressLow)));
}

// The arrangement of read mode: the two bytes change places.
void ShowAddressLowFirst(TForm1 &form) {
    form.Label6->setText(Slot(HexByte(AddressLow)));
    form.Label5->setText(Slot(HexByte(AddressHigh)));
}

void TakeData(TForm1 &form) {
    StorageData = form.ScrollBar3->value();
    form.Label18->setText(Slot(HexByte(StorageData)));
}

// Read mode at the scroll bar's address. "Lire" goes first: its handler writes Label5 and
// Label6 in its own arrangement, and the captions below, applied afterwards, are the ones that
// stay.
void EnterStorage(TForm1 &form) {
    form.RadioButton7->setChecked(true);
    SplitAddress(form.ScrollBar2->value());
    StorageWriteMode = 0;
}

// The address bytes, low first, and a lone "$" for the data byte. The last exchange's code and
// status line stay.
const LabelCell Labels[] = {
    Keep(&TForm1::Label2),
    Keep(&TForm1::Label17),
    Write(&TForm1::Label5, [] { return Slot(HexByte(AddressLow)); }),
    Write(&TForm1::Label6, [] { return Slot(HexByte(AddressHigh)); }),
    Write(&TForm1::Label18, [] { return QStringLiteral("$"); }),
    Show(&TForm1::Label8),
};

} // namespace

const ModulePanel StoragePanel = {
    .number = 6,
    .item = &TForm1::Stockageetsauvegardedesdonnes1,
    .select = &TForm1::Stockageetsauvegardedesdonnes1Click,
    .status = "Stockage et sauvegarde des données (Module 6)",
    .controls = [](TForm1 &f) -> PanelControls {
        return {{f.RadioButton6, f.RadioButton7, f.Button4, f.ScrollBar2}, {f.ScrollBar3}};
    },
    .enter = EnterStorage,
    .labels = Labels,
};

// "&Stockage et sauvegarde des données"
void TForm1::Stockageetsauvegardedesdonnes1Click(QObject *) {
    SelectModule(*this, StoragePanel);
}

void TForm1::WireStorage() {
    OnSelected(RadioButton6, &TForm1::RadioButton6Click);
    OnSelected(RadioButton7, &TForm1::RadioButton7Click);
    On(ScrollBar2, &QScrollBar::valueChanged, &TForm1::ScrollBar2Change);
    On(ScrollBar3, &QScrollBar::valueChanged, &TForm1::ScrollBar3Change);
    On(Button4, &QPushButton::clicked, &TForm1::Button4Click);
}

// "Sauvegarder"
void TForm1::RadioButton6Click(QObject *) {
    ScrollBar3->setEnabled(true);
    Label9->show();
    TakeData(*this);
    SplitAddress(ScrollBar2->value());
    StorageWriteMode = 1;
    ShowAddressHighFirst(*this);
}

// "Lire"
void TForm1::RadioButton7Click(QObject *) {
    ScrollBar3->setEnabled(false);
    Label9->hide();
    SplitAddress(ScrollBar2->value());
    StorageWriteMode = 0;
    ShowAddressLowFirst(*this);
}

void TForm1::ScrollBar2Change(QObject *) {
    SplitAddress(ScrollBar2->value());
    ShowAddressHighFirst(*this);
}

void TForm1::ScrollBar3Change(QObject *) {
    TakeData(*this);
}

// "Ok". The code is fixed here rather than after the port check: nothing between the two can
// change the mode.
void TForm1::Button4Click(QObject *) {
    if (StorageWriteMode != 0)
        RunCommand(ExchangeId::StorageSave, {AddressHigh, AddressLow, StorageData});
    else
        RunCommand(ExchangeId::StorageRead, {AddressHigh, AddressLow});
}
