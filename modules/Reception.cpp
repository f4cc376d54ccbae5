// The infra-red reception panel: the one-character request "0" and the board's answer. It is
// lighter than a command: no busy guard, no lockout, no echo check, no closing report.

#include "Globals.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>

void TForm1::WireReception() {
    On(Button13, &QPushButton::clicked, &TForm1::Button13Click);
}

// "Actualiser"
void TForm1::Button13Click(QObject *) {
    RunCommand(ExchangeId::Reception);
}
