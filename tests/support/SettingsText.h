#pragma once

// The port's settings as the tests compare them: the file that the startup settings make, and
// every setting in one line.

#include "ComSettings.h"

#include <QByteArray>
#include <QLatin1Char>
#include <QString>
#include <QStringList>

inline const QByteArray StartupFile = "[ComPort1]\r\nPort=COM1\r\nBaudRate=19200\r\nStopBits=1\r\n"
                                      "DataBits=8\r\nParity=None\r\nFlowControl=None\r\n";

inline QString Describe(const TComSettings &s) {
    return QStringList{s.Port,
                       NameOf(BaudRateNames(), s.BaudRate),
                       QString::number(s.CustomBaudRate),
                       NameOf(DataBitsNames(), s.DataBits),
                       NameOf(StopBitsNames(), s.StopBits),
                       NameOf(ParityNames(), s.Parity),
                       NameOf(FlowControlNames(), s.FlowControl.Kind())}
        .join(QLatin1Char(' '));
}
