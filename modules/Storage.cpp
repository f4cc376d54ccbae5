// The storage panel: "04" reads the byte at a 16-bit address, "05" saves a byte there.

#include "Storage.h"

#include "Globals.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

void SplitAddress(int position) {
    AddressLow = position & 0xFF;
    AddressHigh = (position & 0xFF00) / 256;
}

namespace {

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

} // namespace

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
