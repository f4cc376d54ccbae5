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
    RunCommand({"08", true, true, [this] {
                    QLabel *const trace[] = {Label4, Label14, Label15, Label7, Label16, Label27};
                    QLabel *const slave[] = {Label21, Label22, Label23, Label24, Label25, Label26};
                    for (int n = 0; n < 6; ++n) {
                        ReadInto(trace[n]);
                        slave[n]->setText(QStringLiteral("l'esclave %1 : ").arg(n + 1) +
                                          QString::fromLatin1(LastReply));
                        slave[n]->show();
                    }
                }});
}
