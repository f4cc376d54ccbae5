// The command transaction, written once: every command of the board goes through RunCommand,
// stating only its code, its payload and how it differs from the frame.

#include "ErrorBox.h"
#include "Globals.h"
#include "TComLed.h"
#include "TComPort.h"
#include "TTimer.h"
#include "Unit1.h"

#include <QLabel>
#include <QPushButton>

namespace {

const char BusyTitle[] = "On vient d'éviter une erreur!!!";
const char BusyText[] =
    "Il faut laisser le temps à la carte d'interroger le(s) esclave(s) et de finir de répondre.";
const char FailureTitle[] = "Erreur durant la transmission.";
const char FailureText[] = "Un octet attendu n'a jamais été reçu. Vérifiez si la carte est "
                           "branchée et alimentée ou appuyez sur le bouton de RESET.";
const char FailureStatus[] = "Erreur durant la transmission.";
const char SuccessStatus[] = "Transmission effectuée.";
const char PortClosed[] = "Le port COM n'est pas ouvert!!!";

void ShowWith(QLabel *label, const QString &text) {
    label->setText(text);
    label->show();
}

} // namespace

void TForm1::WireCommands() {
    On(Button11, &QPushButton::clicked, &TForm1::Button11Click);
    On(Button12, &QPushButton::clicked, &TForm1::Button12Click);
    On(Timer1, &TTimer::OnTimer, &TForm1::Timer1Timer);
}

// Each way out leaves a different state. A refusal while BoardReady is 0 sends nothing; with
// timerBeforeGuard set, Timer1 has been enabled even so. A closed port returns before BoardReady
// is cleared, so the next command need not wait for the timer.
void TForm1::RunCommand(const Command &command) {
    HideTrace(command.hidesLabel18);
    if (command.timerBeforeGuard)
        Timer1->SetEnabled(true);
    if (BoardReady == 0) {
        ShowMessageBox(this, QString::fromUtf8(BusyTitle), QString::fromUtf8(BusyText));
        return;
    }
    if (!command.timerBeforeGuard)
        Timer1->SetEnabled(true);
    // Reset for each command, before anything can fail: ClosingReport reads it last, so a payload
    // that sets it to 1 still turns the outcome into a failure.
    TransmissionError = 0;
    if (!PortCheck())
        return;
    SendCode(command.code);
    // The board must echo the two characters of the code before the payload may run. For "09", a
    // time-out that leaves "0" or nothing in LastReply differs from the code and counts as a
    // failure.
    ReadInto(Label3);
    if (LastReply == command.code) {
        if (command.payload)
            command.payload();
    } else {
        TransmissionError = 1;
    }
    // Cleared before the report, so a Timer1 tick handled while the error box is open is not
    // overwritten.
    BoardReady = 0;
    ClosingReport();
}

void TForm1::HideTrace(bool label18) {
    for (QLabel *label : {Label2, Label3, Label4, Label14, Label15, Label7, Label16, Label17,
                          Label10, Label18, Label27}) {
        if (label != Label18 || label18)
            label->hide();
    }
}

// Goes by the lamp ComLed1, not by ComPort1 itself. A failure is told in the labels only, without
// the box of ClosingReport.
bool TForm1::PortCheck() {
    if (ComLed1->Lit())
        return true;
    ShowWith(Label10, QString::fromUtf8(PortClosed));
    TransmissionError = 1;
    ShowWith(Label17, QString::fromUtf8(FailureStatus));
    return false;
}

void TForm1::SendCode(const QByteArray &code) {
    ComPort1->WriteStr(code);
    ShowWith(Label2, Slot(code));
}

void TForm1::ReadInto(QLabel *slot) {
    ComPort1->ReadStr(LastReply, 2);
    ShowWith(slot, Slot(LastReply));
}

QByteArray TForm1::SendByte(int value, QLabel *slot) {
    const QByteArray text = HexByte(value);
    ComPort1->WriteStr(text);
    ShowWith(slot, Slot(text));
    return text;
}

void TForm1::ClosingReport() {
    if (TransmissionError == 1) {
        ShowMessageBox(this, QString::fromUtf8(FailureTitle), QString::fromUtf8(FailureText));
        ShowWith(Label17, QString::fromUtf8(FailureStatus));
    } else {
        ShowWith(Label17, QString::fromUtf8(SuccessStatus));
    }
}

// "?"
void TForm1::Button11Click(QObject *) {
    RunCommand({"09", false, true, {}});
}

// "Temps"
void TForm1::Button12Click(QObject *) {
    // Ends the wait by hand; the timer is stopped since its tick has nothing left to do.
    BoardReady = 1;
    Timer1->SetEnabled(false);
}

void TForm1::Timer1Timer(QObject *) {
    // Stops itself, so each enabling gives one tick: the one that lets RunCommand through again.
    Timer1->SetEnabled(false);
    BoardReady = 1;
}
