// The power-supply panel: "07" followed by the setting byte.

#include "Globals.h"
#include "ModuleTable.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace {

// The setting follows the scroll bar, the last exchange's code and status line stay.
const LabelCell Labels[] = {
    Keep(&TForm1::Label2),
    Keep(&TForm1::Label17),
    Write(&TForm1::Label5, [] { return Slot(HexByte(SupplySetting)); }),
};

} // namespace

const ModulePanel SupplyPanel = {
    .number = 9,
    .item = &TForm1::Alimentation1,
    .select = &TForm1::Alimentation1Click,
    .status = "Alimentation (Module 9)",
    .controls = [](TForm1 &f) -> PanelControls {
        return {{f.Button6, f.ScrollBar5}, {}};
    },
    .enter = [](TForm1 &form) { SupplySetting = form.ScrollBar5->value(); },
    .labels = Labels,
};

// "&Alimentation"
void TForm1::Alimentation1Click(QObject *) {
    SelectModule(*this, SupplyPanel);
}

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
