// The clock panel: "03" fetches the hours byte and the minutes byte, kept as received.

#include "Globals.h"
#include "ModuleTable.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The last reading again beside the trace; the reading line blank until the next one. The
// last exchange's code and status line stay.
const LabelCell Labels[] = {
    Keep(&TForm1::Label2),
    Keep(&TForm1::Label17),
    Write(&TForm1::Label5, [] { return Slot(ClockHours); }),
    Write(&TForm1::Label6, [] { return Slot(ClockMinutes); }),
    Write(&TForm1::Label19, [] { return QStringLiteral(" "); }),
};

} // namespace

const ModulePanel ClockPanel = {
    .number = 5,
    .item = &TForm1::Horlogetempsrel1,
    .select = &TForm1::Horlogetempsrel1Click,
    .status = "Horloge temps réel (Module 5)",
    .controls = [](TForm1 &f) -> PanelControls {
        return {{f.Button3}, {}};
    },
    .labels = Labels,
};

// "&Horloge temps réel"
void TForm1::Horlogetempsrel1Click(QObject *) {
    SelectModule(*this, ClockPanel);
}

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
