// The infra-red panel: "06" followed by the byte the board is to send over its link.

#include "Globals.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

void TForm1::WireInfraRed() {
    On(ScrollBar4, &QScrollBar::valueChanged, &TForm1::ScrollBar4Change);
    On(Button5, &QPushButton::clicked, &TForm1::Button5Click);
}

void TForm1::ScrollBar4Change(QObject *) {
    InfraRedByte = ScrollBar4->value();
    Label5->setText(Slot(HexByte(InfraRedByte)));
}

// "Ok"
void TForm1::Button5Click(QObject *) {
    RunCommand(ExchangeId::InfraRed, {InfraRedByte});
}
