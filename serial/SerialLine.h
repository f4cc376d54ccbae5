#pragma once

#include "ComSettings.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// One open serial port: the system's half of the serial layer, the device with its settings,
// and reads and writes within the time-outs. Each system has one, chosen when the program is
// built (TermiosLine on Linux, WinLine on Windows); nothing above it knows which. Both own a
// LineWatcher, one class declared once and defined per system, whose thread keeps the receive
// and transmit lights and signals a handle of the line's, which the line turns into
// LightsChanged calls on the window's thread. Every call is made on the window's thread, but
// InputCount and OutputCount, which the watcher's thread makes too; every failure is raised as
// the serial layer's error with the system's error number.
class SerialLine {
public:
    // Called on the window's thread when a light may have changed, also while a read or a
    // write blocks that thread, so that the lights can repaint at once.
    using LightsChanged = std::function<void()>;

    // Opens the port named `portName` for exclusive use, applies `settings` and starts
    // watching the line for the lights. Raises on failure, with nothing left open; a name from a
    // settings file that the port rule refuses (PortOrigin) raises PortRefused, or
    // SharedPortRefused for a file that others may write, naming it, before the device is opened.
    // The line is released as it was found (its settings, and open to others).
    static std::unique_ptr<SerialLine> Open(const QString &portName, const TComSettings &settings,
                                            PortOrigin origin, LightsChanged changed);

    // The system's error number for a call on a port that is not open (an invalid handle).
    static int NotOpenError();

    virtual ~SerialLine() = default; // stops watching and releases the device; never raises
    SerialLine(const SerialLine &) = delete;
    SerialLine &operator=(const SerialLine &) = delete;

    virtual void Apply(const TComSettings &settings) = 0;
    // Writes all of `data` unless the write time-out ends first; returns the count written.
    // The transmit light is lit while it goes out.
    virtual int Write(const QByteArray &data, const TComTimeouts &timeouts) = 0;
    // Reads up to `count` characters within the read time-outs; a time-out is a short read.
    virtual QByteArray Read(int count, const TComTimeouts &timeouts) = 0;
    virtual int InputCount() const = 0;
    // The characters not yet gone out of the transmit buffer; 0 when the system cannot tell.
    virtual int OutputCount() const = 0;
    virtual void Purge() = 0; // discards both buffers; a vanished device has nothing to discard

    virtual bool Rx() const = 0;
    virtual bool Tx() const = 0;

protected:
    SerialLine() = default;
};
