#pragma once

#include "Exception.h"

#include <QString>

// The serial layer's failures, one per operation that can fail.
enum class ComError {
    OpenFailed,
    SetupComm,
    SetCommState,
    SetCommTimeouts,
    WriteFailed,
    ReadFailed,
    PurgeFailed,
    ClearCommError,
    RegistryError,
    PortRefused,       // a settings file named a device that is no serial port for this account
    SharedPortRefused, // the same, from a settings file that other accounts may write
};

// An error of the serial layer. Its message is the window's error box text, which carries the
// system's error number. Its detail, if any, says what the system did instead of what was asked:
// the window's box shows the message alone, a program that names the port shows the detail
// after it. Its explanation tells the same failure to a user who reads it away from the window's
// boxes (the command line, the series), in French with the system's own reason.
class EComPort : public Exception {
public:
    EComPort(ComError kind, int errorNumber, const QString &detail = {});
    ComError Kind() const { return kind_; }
    int ErrorNumber() const { return errorNumber_; }
    // The same error with its port's name before the text, for a program that reports it away
    // from the port's own controls: "/dev/ttyUSB0 : Unable to open com port (win error code: 2)",
    // followed by " : " and the detail when there is one. An error that names its port already
    // is returned as it is.
    EComPort WithPort(const QString &port) const;
    // "COM5 : le port ne répond plus (lecture) : Accès refusé": the port when WithPort named it,
    // what failed, and the system's reason in the user's language (the detail, when there is one).
    QString Explanation() const;

private:
    EComPort(const EComPort &error, const QString &port);

    ComError kind_;
    int errorNumber_;
    QString detail_;
    QString port_; // empty: the text names no port
};

// Raises the serial layer's error for `kind` with the system's error number `errorNumber`.
[[noreturn]] void RaiseComError(ComError kind, int errorNumber);
