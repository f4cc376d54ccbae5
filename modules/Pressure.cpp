// The pressure panel: "02" fetches the rumble byte and the pressure byte, kept as received.

#include "Globals.h"
#include "ModuleTable.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Reading line `line` of the last reading.
QString LastReading(int line) {
    return ReadingText(Exchanges(ExchangeId::Pressure), line, {PressureRumble, PressureValue});
}

// The last reading again, beside the trace and in the two reading lines.
const LabelCell Labels[] = {
    Write(&TForm1::Label5, [] { return Slot(PressureRumble); }),
    Write(&TForm1::Label6, [] { return Slot(PressureValue); }),
    Write(&TForm1::Label19, [] { return LastReading(1); }),
    Write(&TForm1::Label20, [] { return LastReading(0); }),
};

} // namespace

const ModulePanel PressurePanel = {
    .number = 4,
    .item = &TForm1::Mesuredelapression1,
    .select = &TForm1::Mesuredelapression1Click,
    .status = "Mesure de la pression (Module 4)",
    .controls = [](TForm1 &f) -> PanelControls {
        return {{f.Button2}, {}};
    },
    .labels = Labels,
};

// "Mesure de la &pression"
void TForm1::Mesuredelapression1Click(QObject *) {
    SelectModule(*this, PressurePanel);
}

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
