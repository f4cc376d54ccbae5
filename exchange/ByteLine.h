#pragma once

#include <QByteArray>

// What a transaction writes to and reads from: the port, seen through the journal, or a line
// that also measures when each character came.
class ByteLine {
public:
    virtual ~ByteLine() = default;
    virtual void Write(const QByteArray &text) = 0;
    // Up to `count` characters within the port's read time-outs; a time-out is a short read.
    virtual QByteArray Read(int count) = 0;
};
