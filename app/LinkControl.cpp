// The serial link's handlers of the main window: opening and releasing the port, its settings
// dialog and the receive-buffer flush.

#include "Globals.h"
#include "Journal.h"
#include "Legible.h"
#include "SetupDialog.h"
#include "TComLed.h"
#include "TComPort.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>

void TForm1::WireLink() {
    On(Button7, &QPushButton::clicked, &TForm1::Button7Click);
    On(Button8, &QPushButton::clicked, &TForm1::Button8Click);
    On(Button10, &QPushButton::clicked, &TForm1::Button10Click);
}

// "Activer" / "Stop"
void TForm1::Button7Click(QObject *) {
    if (ComPort1->Connected()) {
        ComPort1->Close();
        Label10->setText(QStringLiteral("Port libéré"));
    } else {
        ComPort1->Open();
        Label10->setText(QStringLiteral("Liaison série : ") + Shown(ComPort1->Port()));
    }
    Button7->setText(ComLed1->Lit() ? QStringLiteral("Stop") : QStringLiteral("Activer"));
}

// "Paramètres de transmission"
void TForm1::Button8Click(QObject *) {
    ShowSetupDialog(*ComPort1, this);
}

// "Vider le tampon de réception"
void TForm1::Button10Click(QObject *) {
    BoardReady = 1;
    const int waiting = ComPort1->InputCount();
    ComPort1->ReadStr(LastReply, waiting);
    JournalReceived(LastReply);
    JournalFlush();
    JournalCheck();
}
