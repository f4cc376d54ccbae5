/*
 * Carries bytes between the serial port and its callers, copying them to the journal.
 */
#include "PortLine.h"

#include "EComPort.h"
#include "Journal.h"
#include "TComPort.h"

void PortLine::Write(const QByteArray &text) {
    // Journaled first, so the text is recorded even when the port then raises.
    JournalSent(text);
    port_.WriteStr(text);
}

QByteArray PortLine::Read(int count) {
    QByteArray text;
    port_.ReadStr(text, count);
    JournalReceived(text);
    return text;
}

QByteArray ReadWaiting(TComPort &port) {
    QByteArray waiting;
    try {
        const int count = port.InputCount();
        if (count <= 0)
            return waiting;
        port.ReadStr(waiting, count);
    } catch (const EComPort &error) {
        throw error.WithPort(port.Port());
    }
    // Reached only when characters were read.
    JournalReceived(waiting);
    return waiting;
}
