// The pressure panel: "02" fetches the rumble byte and the pressure byte, kept as received.

#include "Globals.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>

void TForm1::WirePressure() {
    On(Button2, &QPushButton::clicked, &TForm1::Button2Click);
}

// "Actualiser"
void TForm1::Button2Click(QObject *) {
    RunCommand({"02", true, false, [this] {
                    ReadInto(Label4);
                    PressureRumble = LastReply;
                    Label20->setText(QStringLiteral("Ronflement : ") +
                                     QString::fromLatin1(PressureRumble));
                    ReadInto(Label14);
                    PressureValue = LastReply;
                    Label19->setText(QStringLiteral("Pression : ") +
                                     QString::fromLatin1(PressureValue));
                    Label19->show();
                }});
}
