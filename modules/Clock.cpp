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
    RunCommand({"03", true, false, [this] {
                    ReadInto(Label4);
                    ClockHours = LastReply;
                    Label19->setText(QStringLiteral("Il est ") + QString::fromLatin1(ClockHours) +
                                     QStringLiteral(" : "));
                    ReadInto(Label14);
                    ClockMinutes = LastReply;
                    Label19->setText(Label19->text() + QString::fromLatin1(ClockMinutes));
                }});
}
