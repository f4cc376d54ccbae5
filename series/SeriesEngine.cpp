#include "SeriesEngine.h"

#include "EComPort.h"
#include "ExitStatus.h"
#include "Journal.h"

#include <QThread>
#include <algorithm>
#include <iterator>
#include <limits>

namespace {

using ExchangeText::Result;

// A row whose lockout ends this close to the next slot is reported after the next exchange
// starts: writing it must not make that exchange late.
constexpr qint64 ReportMarginMs = 200;
constexpr qint64 NsPerMs = 1000000;

// A status' place in SeriesGravity; -1 for one that does not weigh in a series' status.
qsizetype Gravity(int status) {
    const auto found = std::find_if(std::begin(SeriesGravity), std::end(SeriesGravity),
                                    [status](ExitStatus grave) { return Code(grave) == status; });
    return found == std::end(SeriesGravity) ? -1 : found - std::begin(SeriesGravity);
}

} // namespace

SeriesEngine::SeriesEngine(SeriesLink &link, SeriesPlan plan)
    : link_(link), plan_(std::move(plan)), exchange_(::Exchanges(plan_.exchange)) {}

std::optional<QDeadlineTimer> SeriesEngine::Step() {
    try {
        while (phase_ != Phase::Over)
            if (const std::optional<QDeadlineTimer> due = Advance())
                return due;
    } catch (const EComPort &error) {
        Failed(slot_, error);
        phase_ = Phase::Over;
        end_ = End::PortFailed;
    }
    return std::nullopt;
}

SeriesEngine::End SeriesEngine::Run() {
    while (const std::optional<QDeadlineTimer> due = Step()) {
        link_.WaitUntil(*due);
        // The stop that cut the link's wait short leaves the lockout's to be kept.
        if (phase_ == Phase::Lockout && !due->hasExpired())
            QThread::usleep(static_cast<unsigned long>((due->remainingTimeNSecs() + 999) / 1000));
    }
    return end_;
}

// One move of the series: the time to wait for, or nothing when the next move may follow at once.
std::optional<QDeadlineTimer> SeriesEngine::Advance() {
    switch (phase_) {
    case Phase::Start:
        start_ = QDeadlineTimer::current(Qt::PreciseTimer);
        phase_ = Phase::Slot;
        return std::nullopt;
    case Phase::Slot:
        return ToSlot();
    case Phase::Board:
        return ToBoard();
    case Phase::Lockout:
        return ToLockoutEnd();
    case Phase::Over:
        break;
    }
    return std::nullopt;
}

std::optional<QDeadlineTimer> SeriesEngine::ToSlot() {
    if (!Continues(slot_) || link_.StopRequested()) {
        Finish(link_.StopRequested() ? End::Stopped : End::Done);
        return std::nullopt;
    }
    if (!Due(slot_).hasExpired())
        return Due(slot_);
    phase_ = Phase::Board;
    return std::nullopt;
}

// The exchange ends the step: the event loop of whoever steps the series runs before the next.
std::optional<QDeadlineTimer> SeriesEngine::ToBoard() {
    if (link_.StopRequested()) {
        Finish(End::Stopped);
        return std::nullopt;
    }
    const QDeadlineTimer latest = Due(slot_, LatenessMs);
    if (latest.hasExpired()) {
        Skip(slot_++);
        phase_ = Phase::Slot;
        return std::nullopt;
    }
    if (!link_.BoardFree())
        return std::min(latest, link_.BoardFreeAt());
    if (plan_.durationMs > 0 && Due(0, plan_.durationMs).hasExpired()) {
        Finish(End::Done);
        return std::nullopt;
    }
    Exchange(slot_);
    phase_ = Phase::Lockout;
    return QDeadlineTimer(0);
}

// What comes during the lockout, after the reads, belongs to this exchange's row.
std::optional<QDeadlineTimer> SeriesEngine::ToLockoutEnd() {
    if (!link_.BoardFree())
        return link_.BoardFreeAt();
    pending_->after = link_.ReadWaiting();
    Complete();
    if (!Continues(slot_ + 1) || !Due(slot_ + 1, -ReportMarginMs).hasExpired())
        ReportPending();
    if (!why_.isEmpty()) {
        ReportPending();
        phase_ = Phase::Over;
        end_ = End::JournalFailed;
        return std::nullopt;
    }
    ++slot_;
    phase_ = Phase::Slot;
    return std::nullopt;
}

void SeriesEngine::Finish(End end) {
    ReportPending();
    phase_ = Phase::Over;
    end_ = end;
}

bool SeriesEngine::Continues(qint64 slot) const {
    if (!plan_.series)
        return slot == 0;
    if (slot > std::numeric_limits<qint64>::max() / NsPerMs / plan_.intervalMs)
        return false;
    if (plan_.repeat > 0)
        return slot < plan_.repeat;
    return SlotMs(slot) < plan_.durationMs;
}

// On the monotonic clock to the nanosecond: a millisecond lost on each slot adds up.
QDeadlineTimer SeriesEngine::Due(qint64 slot, qint64 laterMs) const {
    return QDeadlineTimer::addNSecs(start_, (SlotMs(slot) + laterMs) * NsPerMs);
}

void SeriesEngine::Exchange(qint64 slot) {
    const QByteArray stale = link_.ReadWaiting();
    if (!stale.isEmpty() && TrafficJournal)
        TrafficJournal->Note(
            QStringLiteral("%1 caractère(s) écarté(s) avant l'échange").arg(stale.size()));
    SeriesRow row;
    row.slot = slot;
    row.time = QDateTime::currentDateTime();
    const qint64 lateNs =
        QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs() - Due(slot).deadlineNSecs();
    row.elapsedMs = SlotMs(slot) + lateNs / NsPerMs;
    try {
        row.outcome = link_.Run(plan_.exchange, plan_.arguments, std::chrono::nanoseconds(lateNs));
    } catch (const EJournalAfterExchange &failure) {
        row.outcome = failure.Outcome();
        why_ = failure.Message();
    }
    ++exchanges_;
    // The row before is written now, while this one's lockout runs.
    ReportPending();
    row.result = ExchangeText::Judge(exchange_, row.outcome);
    row.sent = ExchangeText::Bytes(row.outcome.written);
    row.discarded = stale.size();
    pending_ = std::move(row);
    settled_ = false;
}

void SeriesEngine::Complete() {
    SeriesRow &row = *pending_;
    if (!row.after.isEmpty()) {
        if (TrafficJournal)
            TrafficJournal->Note(QStringLiteral("%1 caractère(s) reçu(s) après la réponse, "
                                                "pendant la seconde de la carte")
                                     .arg(row.after.size()));
        if (row.result == Result::Ok)
            row.result = Result::Doubtful;
    }
    QList<QByteArray> received = row.outcome.received;
    if (!row.after.isEmpty())
        received << row.after;
    row.received = ExchangeText::Bytes(received);
    row.values = ExchangeText::Values(plan_.exchange, row.outcome, row.result);
    settled_ = true;
}

void SeriesEngine::Skip(qint64 slot) {
    ReportPending();
    SeriesRow row;
    row.slot = slot;
    row.elapsedMs = SlotMs(slot);
    const qint64 lateMs = ElapsedMs() - SlotMs(slot);
    row.time = QDateTime::currentDateTime().addMSecs(-lateMs);
    row.result = Result::Skipped;
    Report(row);
}

// The port's failure has its row, after that of the last exchange that ended: when that was
// this slot's, the failure takes the next slot.
void SeriesEngine::Failed(qint64 slot, const EComPort &error) {
    if (pending_ && !settled_)
        Complete();
    if (pending_ && pending_->slot == slot)
        ++slot;
    ReportPending();
    SeriesRow row;
    row.slot = slot;
    row.elapsedMs = ElapsedMs();
    row.time = QDateTime::currentDateTime();
    row.result = Result::PortError;
    Report(row);
    why_ = error.Explanation();
}

qint64 SeriesEngine::ElapsedMs() const {
    return QDeadlineTimer::current(Qt::PreciseTimer) - start_;
}

void SeriesEngine::ReportPending() {
    if (!pending_)
        return;
    SeriesRow row = std::move(*pending_);
    pending_.reset();
    Report(row);
}

void SeriesEngine::Report(const SeriesRow &row) {
    ++counts_[row.result];
    const int status = ExchangeText::ExitStatus(row.result);
    if (Gravity(status) > Gravity(status_))
        status_ = status;
    for (SeriesObserver *observer : observers_)
        observer->Row(row);
}
