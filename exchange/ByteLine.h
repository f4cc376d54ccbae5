#pragma once

#include <QByteArray>

class TComPort;

// What a transaction writes to and reads from: the port, seen through the journal, or a line
// that also measures when each character came.
class ByteLine {
public:
    virtual ~ByteLine() = default;
    virtual void Write(const QByteArray &text) = 0;
    // Up to `count` characters within the port's read time-outs; a time-out is a short read.
    virtual QByteArray Read(int count) = 0;
};

// The serial port itself; every burst goes to the journal when one is open.
class PortLine : public ByteLine {
public:
    explicit PortLine(TComPort &port) : port_(port) {}
    void Write(const QByteArray &text) override;
    QByteArray Read(int count) override;

private:
    TComPort &port_;
};

// The characters that wait in the receive buffer of the open `port`, read at once and journaled
// as PortLine does; none read when none wait. Raises EComPort naming the port.
QByteArray ReadWaiting(TComPort &port);
