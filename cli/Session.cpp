#include "Session.h"

#include "ComSettingsIni.h"
#include "Exception.h"
#include "Journal.h"
#include "TransactionState.h"

#include <algorithm>

namespace WindowText {
const char SuccessStatus[] = "Transmission effectuée.";
const char FailureStatus[] = "Erreur durant la transmission.";
const char FailureText[] = "Un octet attendu n'a jamais été reçu. Vérifiez si la carte est "
                           "branchée et alimentée ou appuyez sur le bouton de RESET.";
} // namespace WindowText

namespace {

// "/dev/ttyUSB0, BaudRate=19200, StopBits=1, …", with the configuration file's keys and names.
QString Described(const TComSettings &settings) {
    QStringList entries = {settings.Port};
    for (const auto &[key, value] : ComSettingsEntries(settings).mid(1))
        entries << QString::fromUtf8(key + '=' + value);
    return entries.join(QStringLiteral(", "));
}

} // namespace

Session::Session(const TComSettings &settings, PortOrigin origin) {
    port_.SetPort(settings.Port, origin);
    port_.SetSettings(settings);
    QObject::connect(&timer_, &TTimer::OnTimer, [this] { Transaction::Tick(timer_); });
    if (TrafficJournal)
        TrafficJournal->Note(QStringLiteral("port %1").arg(Described(settings)));
    try {
        port_.Open();
    } catch (const EComPort &error) {
        throw error.WithPort(port_.Port());
    }
    TransactionView &view = *this;
    transaction_ = std::make_unique<Transaction>(line_, timer_, view);
}

Session::~Session() {
    WaitForBoard();
}

void Session::WaitForBoard() {
    WaitForBoard(QDeadlineTimer::Forever);
}

// Wakes when the lockout's tick is due, so that an exchange follows it at once.
bool Session::WaitForBoard(QDeadlineTimer deadline) {
    while (BoardReady == 0 && timer_.Enabled() && !signals_.Received()) {
        if (deadline.hasExpired())
            return false;
        qint64 wait = std::max(1, timer_.RemainingMs());
        if (!deadline.isForever())
            wait = std::clamp<qint64>(deadline.remainingTime(), 1, wait);
        signals_.Wait(wait);
    }
    return BoardReady != 0 || !timer_.Enabled();
}

TransactionOutcome Session::Run(ExchangeId id, const QList<int> &arguments, ByteLine *line) {
    const Exchange &exchange = Exchanges(id);
    if (exchange.frame == Exchange::Frame::Command)
        WaitForBoard();
    try {
        return Transact(exchange, arguments, line);
    } catch (const EComPort &error) {
        throw error.WithPort(port_.Port());
    }
}

TransactionOutcome Session::Transact(const Exchange &exchange, const QList<int> &arguments,
                                     ByteLine *line) {
    if (!line)
        return transaction_->Run(exchange, arguments);
    TransactionView &view = *this;
    return Transaction(*line, timer_, view).Run(exchange, arguments);
}

bool Session::PortOpen() const {
    return port_.Connected();
}
