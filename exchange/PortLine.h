#pragma once

#include "ByteLine.h"

#include <QByteArray>

class TComPort;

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
