// The clock panel: "03" fetches the hours byte and the minutes byte, kept as received.

#include "Globals.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>

void TForm1::WireClock() {
    On(Button3, &QPushButton::clicked, &TForm1::Button3Click);
}

// "Quelle heure est-il?"
void TForm1::Button3Click(QObject *) {
    RunCommand(ExchangeId::Clock, {}, [this](int reply, const QList<QByteArray> &replies) {
        (reply == 0 ? ClockHours : ClockMinutes) = replies.at(reply);
        Label19->setText(ReadingText(Exchanges(ExchangeId::Clock), 0, replies));
    });
}
