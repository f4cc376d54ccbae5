// The window's side of the command transaction: every command of the board goes through
// RunCommand, which runs the exchange's description through the one transaction, and the
// window shows it in the trace, the link message, the status line and its message boxes.

#include "ErrorBox.h"
#include "Globals.h"
#include "PortLine.h"
#include "TComLed.h"
#include "TComPort.h"
#include "TTimer.h"
#include "Unit1.h"
#include "WindowText.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

namespace {

const char BusyTitle[] = "On vient d'éviter une erreur!!!";
const char BusyText[] =
    "Il faut laisser le temps à la carte d'interroger le(s) esclave(s) et de finir de répondre.";
const char PortClosedText[] = "Le port COM n'est pas ouvert!!!";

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

// Built at the first command, because ComPort1 and Timer1 exist only once BuildDesign has run;
// `line_` comes first since the transaction is given it.
Transaction &TForm1::OneTransaction() {
    if (!transaction_) {
        line_ = std::make_unique<PortLine>(*ComPort1);
        TransactionView &view = *this;
        transaction_ = std::make_unique<Transaction>(*line_, *Timer1, view);
    }
    return *transaction_;
}

// The sink is stored before Run so that Reply finds it; an empty one is allowed, and Reply then
// drops the replies.
void TForm1::RunCommand(ExchangeId id, const QList<int> &arguments, ReplySink sink) {
    sink_ = std::move(sink);
    OneTransaction().Run(Exchanges(id), arguments);
}

// Clearing the sink keeps the last command's one from receiving these replies. While `quiet_` is
// set, Busy and Report open no box, but the labels still change; the guard resets it however Run
// ends.
TransactionOutcome TForm1::RunForSeries(ExchangeId id, const QList<int> &arguments) {
    sink_ = {};
    quiet_ = true;
    const QScopeGuard loud([this] { quiet_ = false; });
    return OneTransaction().Run(Exchanges(id), arguments);
}

void TForm1::Begin(const Exchange &exchange) {
    for (QLabel *label : {Label2, Label3, Label4, Label14, Label15, Label7, Label16, Label17,
                          Label10, Label18, Label27}) {
        // Label18 alone depends on the exchange; the others are hidden each time.
        if (label != Label18 || exchange.hidesPreview)
            label->hide();
    }
}

// The connection light stands for the port's state here.
bool TForm1::PortOpen() const {
    return ComLed1->Lit();
}

void TForm1::Busy() {
    if (quiet_)
        return;
    ShowMessageBox(this, QString::fromUtf8(BusyTitle), QString::fromUtf8(BusyText));
}

void TForm1::PortClosed() {
    ShowWith(Label10, QString::fromUtf8(PortClosedText));
    ShowWith(Label17, QString::fromUtf8(WindowText::FailureStatus));
}

void TForm1::Trace(int slot, const QByteArray &characters) {
    // `slot` must stay within 0 to 7: 0 is Label2 at the top of the column, 7 is Label27 at its
    // foot.
    QLabel *const trace[] = {Label2, Label3, Label4, Label14, Label15, Label7, Label16, Label27};
    ShowWith(trace[slot], ::Slot(characters));
}

void TForm1::Reply(int reply, const QList<QByteArray> &replies) {
    if (sink_)
        sink_(reply, replies);
}

void TForm1::Report(bool failed) {
    // The box is modal, so the status line changes only once the user has closed it.
    if (failed) {
        if (!quiet_)
            ShowMessageBox(this, QString::fromUtf8(WindowText::FailureTitle),
                           QString::fromUtf8(WindowText::FailureText));
        ShowWith(Label17, QString::fromUtf8(WindowText::FailureStatus));
    } else {
        ShowWith(Label17, QString::fromUtf8(WindowText::SuccessStatus));
    }
}

// "?"
void TForm1::Button11Click(QObject *) {
    RunCommand(ExchangeId::EchoTest);
}

// "Temps"
void TForm1::Button12Click(QObject *) {
    // Marks the board ready at once instead of waiting for Timer1, which is stopped so that it
    // does not fire later.
    BoardReady = 1;
    Timer1->SetEnabled(false);
}

void TForm1::Timer1Timer(QObject *) {
    Transaction::Tick(*Timer1);
}
