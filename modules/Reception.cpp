// The infra-red reception panel: the one-character request "0" and the board's answer. It is
// lighter than a command: no busy guard, no lockout, no echo check, no closing report.

#include "Globals.h"
#include "ModuleTable.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The last exchange's code and status line stay.
const LabelCell Labels[] = {
    Keep(&TForm1::Label2),
    Keep(&TForm1::Label17),
};

} // namespace

// Its number is shown nowhere, and its entry leaves the status bar's text.
const ModulePanel ReceptionPanel = {
    .number = 10,
    .item = &TForm1::Liaisoninfrarouge2,
    .select = &TForm1::Liaisoninfrarouge2Click,
    .status = nullptr,
    .controls = [](TForm1 &f) -> PanelControls {
        return {{f.Button13}, {}};
    },
    .labels = Labels,
};

// "&Réception d'un octet de l' infra-rouge"
void TForm1::Liaisoninfrarouge2Click(QObject *) {
    SelectModule(*this, ReceptionPanel);
}

void TForm1::WireReception() {
    On(Button13, &QPushButton::clicked, &TForm1::Button13Click);
}

// "Actualiser"
void TForm1::Button13Click(QObject *) {
    RunCommand(ExchangeId::Reception);
}
