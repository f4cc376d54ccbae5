// Slave supervision: "08" fetches the six slave states, shown in the trace and the slave lines
// as the characters received.

#include "Globals.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>

void TForm1::WireSlaves() {
    On(Button9, &QPushButton::clicked, &TForm1::Button9Click);
}

// "Les esclaves fonctionnent-ils?"
void TForm1::Button9Click(QObject *) {
    RunCommand(ExchangeId::Slaves, {}, [this](int reply, const QList<QByteArray> &replies) {
        QLabel *const slave[] = {Label21, Label22, Label23, Label24, Label25, Label26};
        slave[reply]->setText(ReadingText(Exchanges(ExchangeId::Slaves), reply, replies));
        slave[reply]->show();
    });
}
