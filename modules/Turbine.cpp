// The turbine panel: motor off ("01"), or on ("00") at a 16-bit speed sent high byte first.

#include "Globals.h"
#include "ModuleTable.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace {

// The speed bytes follow the scroll bar; the preview labels show them.
void SplitSpeed(TForm1 &form) {
    const int position = form.ScrollBar1->value();
    SpeedLow = position & 0xFF;
    SpeedHigh = (position & 0xFF00) / 256;
    form.Label5->setText(Slot(HexByte(SpeedHigh)));
    form.Label6->setText(Slot(HexByte(SpeedLow)));
}

// "Moteur Off", and the speed bytes 0 whatever the scroll bar shows until "Moteur On".
void EnterTurbine(TForm1 &form) {
    MotorOffSelected = 1;
    form.RadioButton1->setChecked(true);
    SpeedHigh = 0;
    SpeedLow = 0;
}

} // namespace

// Its entry hides every label that selection touches.
const ModulePanel TurbinePanel = {
    .number = 3,
    .item = &TForm1::Commandedelaturbine1,
    .select = &TForm1::Commandedelaturbine1Click,
    .status = "Commande de la turbine (Module 3)",
    .controls = [](TForm1 &f) -> PanelControls {
        return {{f.RadioButton1, f.RadioButton2, f.Button1}, {f.ScrollBar1}};
    },
    .enter = EnterTurbine,
};

// "Commande de la &turbine"
void TForm1::Commandedelaturbine1Click(QObject *) {
    SelectModule(*this, TurbinePanel);
}

void TForm1::WireTurbine() {
    OnSelected(RadioButton1, &TForm1::RadioButton1Click);
    OnSelected(RadioButton2, &TForm1::RadioButton2Click);
    On(ScrollBar1, &QScrollBar::valueChanged, &TForm1::ScrollBar1Change);
    On(Button1, &QPushButton::clicked, &TForm1::Button1Click);
}

// "Moteur Off"
void TForm1::RadioButton1Click(QObject *) {
    ScrollBar1->setEnabled(false);
    MotorOffSelected = 1;
    Label5->hide();
    Label6->hide();
}

// "Moteur On"
void TForm1::RadioButton2Click(QObject *) {
    ScrollBar1->show();
    ScrollBar1->setEnabled(true);
    SplitSpeed(*this);
    MotorOffSelected = 0;
    Label5->show();
    Label6->show();
}

void TForm1::ScrollBar1Change(QObject *) {
    SplitSpeed(*this);
}

// "Ok". The code is fixed here rather than after the port check: nothing between the two can
// change the motor setting.
void TForm1::Button1Click(QObject *) {
    if (MotorOffSelected != 0)
        RunCommand(ExchangeId::TurbineOff);
    else
        RunCommand(ExchangeId::TurbineOn, {SpeedHigh, SpeedLow});
}
