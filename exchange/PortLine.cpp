#include "ByteLine.h"

#include "Journal.h"
#include "TComPort.h"

void PortLine::Write(const QByteArray &text) {
    JournalSent(text);
    port_.WriteStr(text);
}

QByteArray PortLine::Read(int count) {
    QByteArray text;
    port_.ReadStr(text, count);
    JournalReceived(text);
    return text;
}
