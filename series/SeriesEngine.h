#pragma once

#include "EComPort.h"
#include "Exchange.h"
#include "ExchangeText.h"
#include "ExitStatus.h"
#include "SeriesLink.h"
#include "SeriesRow.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// What a series runs: one exchange, or one per slot at a fixed interval until a number of slots
// or a duration.
struct SeriesPlan {
    ExchangeId exchange = ExchangeId::Pressure;
    QList<int> arguments;
    bool series = false; // false: a single exchange
    qint64 intervalMs = 1000;
    qint64 repeat = 0;     // slots, when more than 0
    qint64 durationMs = 0; // otherwise: no exchange starts after it
};

// The series: slot k is due k intervals after the start on the monotonic clock, whatever came
// before. An exchange starts on its slot, or a little later when the board's lockout is just
// ending; when the board is busy beyond that, the slot is skipped and never made up. The
// characters that come outside any exchange are discarded before the next one and counted in its
// row; those that come during an exchange's lockout, after its reads, may be its reply come late
// or a reply that the exchange took for its own: its row is doubtful, holds them and keeps the
// values it read. Each row goes to the observers in order, once its lockout is over, and never
// delays an exchange that is due.
//
// The series goes in steps that never wait: each does what is due and tells when the next one
// is. A program with an event loop runs each step from a timer (SeriesStepper), so that no loop
// of the series' own stands under a box's loop that would hold it; one with nothing else to do
// waits between them in the link (Run).
class SeriesEngine {
public:
    enum class End {
        Done,          // every slot, or the duration, ran
        Stopped,       // the link asked to stop
        PortFailed,    // the serial layer failed: Why()
        JournalFailed, // the journal failed once the exchange was over: Why()
    };

    // How late after its slot an exchange may still start; a board busy beyond it skips the slot.
    static constexpr qint64 LatenessMs = 100;

    SeriesEngine(SeriesLink &link, SeriesPlan plan);
    void Observe(SeriesObserver &observer) { observers_ << &observer; }
    // Does what is due, at most one exchange, and returns when the next step is due; nothing once
    // the series has ended (Ended()). The first step starts the series. A step may come early (a
    // stop is requested, the board came free): it does what is due by then. Raises what an
    // observer raises.
    std::optional<QDeadlineTimer> Step();
    // The steps from here to the end, each wait in the link. A stop cuts short the waits for a
    // slot or for the board, never that for the lockout of an exchange made: what the board sends
    // meanwhile still belongs to it. Raises what an observer raises.
    End Run();
    End Ended() const { return end_; }
    const QString &Why() const { return why_; }
    qint64 Count(ExchangeText::Result result) const { return counts_.value(result); }
    qint64 Exchanges() const { return exchanges_; }
    // The rows' gravest exit status so far (SeriesGravity).
    int Status() const { return status_; }

private:
    enum class Phase {
        Start,
        Slot,    // waiting for slot_'s time
        Board,   // waiting for the board to be free, within the lateness
        Lockout, // waiting for the end of the lockout of slot_'s exchange
        Over,
    };

    std::optional<QDeadlineTimer> Advance();
    std::optional<QDeadlineTimer> ToSlot();
    std::optional<QDeadlineTimer> ToBoard();
    std::optional<QDeadlineTimer> ToLockoutEnd();
    void Finish(End end);
    bool Continues(qint64 slot) const;
    qint64 SlotMs(qint64 slot) const { return slot * plan_.intervalMs; }
    QDeadlineTimer Due(qint64 slot, qint64 laterMs = 0) const;
    void Exchange(qint64 slot);
    void Complete();
    void Skip(qint64 slot);
    void Failed(qint64 slot, const EComPort &error);
    qint64 ElapsedMs() const;
    void ReportPending();
    void Report(const SeriesRow &row);

    SeriesLink &link_;
    SeriesPlan plan_;
    const ::Exchange &exchange_;
    QList<SeriesObserver *> observers_;
    QDeadlineTimer start_;
    Phase phase_ = Phase::Start;
    qint64 slot_ = 0;
    End end_ = End::Done;
    std::optional<SeriesRow> pending_; // the last exchange's row, until it is reported
    bool settled_ = false;             // its lockout is over
    QString why_;
    QMap<ExchangeText::Result, qint64> counts_;
    qint64 exchanges_ = 0;
    int status_ = Code(ExitStatus::Done);
};
