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
    RunCommand(ExchangeId::Pressure, {}, [this](int reply, const QList<QByteArray> &replies) {
        (reply == 0 ? PressureRumble : PressureValue) = replies.at(reply);
        QLabel *const line = reply == 0 ? Label20 : Label19;
        line->setText(ReadingText(Exchanges(ExchangeId::Pressure), reply, replies));
        if (reply == 1)
            Label19->show();
    });
}
