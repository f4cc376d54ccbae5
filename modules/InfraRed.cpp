// The infra-red panel: "06" followed by the byte the board is to send over its link.

#include "Globals.h"
#include "ModuleTable.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace {

// The byte follows the scroll bar, the last exchange's code and status line stay.
const LabelCell Labels[] = {
    Keep(&TForm1::Label2),
    Keep(&TForm1::Label17),
    Write(&TForm1::Label5, [] { return Slot(HexByte(InfraRedByte)); }),
};

} // namespace

const ModulePanel InfraRedPanel = {
    .number = 7,
    .item = &TForm1::Liaisoninfrarouge1,
    .select = &TForm1::Liaisoninfrarouge1Click,
    .status = "Liaison infra-rouge (Module 7)",
    .controls = [](TForm1 &f) -> PanelControls {
        return {{f.Button5, f.ScrollBar4}, {}};
    },
    .enter = [](TForm1 &form) { InfraRedByte = form.ScrollBar4->value(); },
    .labels = Labels,
};

// "Liaison &infra-rouge"
void TForm1::Liaisoninfrarouge1Click(QObject *) {
    SelectModule(*this, InfraRedPanel);
}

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
