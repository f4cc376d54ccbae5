#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One exchange with the board, described once for the window and the command line: the code,
// then each byte that follows it in order, written by the PC or read from the board. Every byte
// of the exchange fills the next slot of the trace, the code first.
struct Exchange {
    enum class Frame {
        Command, // busy guard, port check, echo check, lockout and closing report
        Request, // port check only; the read after the code is the reply, never checked
    };
    enum class Byte { Written, Read };

    QByteArray code;
    QList<Byte> payload; // after a correct echo
    Frame frame = Frame::Command;
    bool timerBeforeGuard = true; // enable the lockout timer before the busy guard, else after
    bool hidesPreview = false;    // hides the third preview label with the trace
    // The reading lines that the replies make, "%1" standing for the first reply.
    QStringList readings;

    int Count(Byte byte) const { return static_cast<int>(payload.count(byte)); }
};

// Every exchange the board knows.
enum class ExchangeId {
    EchoTest,
    TurbineOff,
    TurbineOn,
    Pressure,
    Clock,
    StorageRead,
    StorageSave,
    InfraRed,
    Reception,
    Supply,
    Slaves,
};

const Exchange &Exchanges(ExchangeId id);

// Reading line `line` of `exchange` with the replies received so far; a reply still to come
// stands as an empty text.
QString ReadingText(const Exchange &exchange, int line, const QList<QByteArray> &replies);

// Two upper-case hexadecimal digits of a byte, as the PC sends it.
QByteArray HexByte(int value);
