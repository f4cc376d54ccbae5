// The power-supply panel: "07" followed by the setting byte.

#include "Globals.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

void TForm1::WireSupply() {
    On(ScrollBar5, &QScrollBar::valueChanged, &TForm1::ScrollBar5Change);
    On(Button6, &QPushButton::clicked, &TForm1::Button6Click);
}

void TForm1::ScrollBar5Change(QObject *) {
    SupplySetting = ScrollBar5->value();
    Label5->setText(Slot(HexByte(SupplySetting)));
}

// "Ok"
void TForm1::Button6Click(QObject *) {
    RunCommand(ExchangeId::Supply, {SupplySetting});
}
