#include "Session.h"

#include "ConfigurationFile.h"
#include "Journal.h"
#include "TransactionState.h"

#include <algorithm>

namespace WindowText {
const char SuccessStatus[] = "Transmission effectuée.";
const char FailureStatus[] = "Erreur durant la transmission.";
const char FailureText[] = "Un octet attendu n'a jamais été reçu. Vérifiez si la carte est "
                           "branchée et alimentée ou appuyez sur le bouton de RESET.";
} // namespace WindowText

Session::Session(const CliOptions &options) {
    // The section of the configuration file is named after the window's port.
    port_.setObjectName(QStringLiteral("ComPort1"));
    port_.LoadSettings(TStoreType::stIniFile,
                       options.config.isEmpty() ? ConfigurationFile() : options.config);
    if (!options.port.isEmpty())
        port_.SetPort(options.port);
    QObject::connect(&timer_, &TTimer::OnTimer, [this] { Transaction::Tick(timer_); });
    if (TrafficJournal)
        TrafficJournal->Note(QStringLiteral("port %1").arg(port_.Port()));
    port_.Open();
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
    if (!line)
        return transaction_->Run(exchange, arguments);
    TransactionView &view = *this;
    return Transaction(*line, timer_, view).Run(exchange, arguments);
}

bool Session::PortOpen() const {
    return port_.Connected();
}
