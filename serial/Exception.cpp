/*
 * Builds the serial layer's exceptions: a fixed text for the kind of failure, then the system's
 * error number, then, if a caller adds it, the port's name in front.
 */
#include "Exception.h"

namespace {

const char *ComErrorText(ComError kind) {
    switch (kind) {
    case ComError::OpenFailed:
        return "Unable to open com port";
    case ComError::SetupComm:
        return "SetupComm function failed";
    case ComError::SetCommState:
        return "SetCommState function failed";
    case ComError::SetCommTimeouts:
        return "SetCommTimeouts failed";
    case ComError::WriteFailed:
        return "WriteFile function failed";
    case ComError::ReadFailed:
        return "ReadFile function failed";
    case ComError::PurgeFailed:
        return "PurgeComm function failed";
    case ComError::ClearCommError:
        return "ClearCommError function failed";
    case ComError::RegistryError:
        return "Registry error";
    }
    return "Serial port error";
}

} // namespace

// The base class gets a UTF-8 copy for what(), while message_ keeps the QString.
Exception::Exception(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message) {}

EComPort::EComPort(ComError kind, int errorNumber)
    : Exception(QStringLiteral("%1 (win error code: %2)")
                    .arg(QLatin1String(ComErrorText(kind)))
                    .arg(errorNumber)),
      kind_(kind), errorNumber_(errorNumber) {}

// Prefixes the finished message and carries kind and number over, so the copy can still be told
// apart by them.
EComPort::EComPort(const EComPort &error, const QString &port)
    : Exception(QStringLiteral("%1 : %2").arg(port, error.Message())), kind_(error.kind_),
      errorNumber_(error.errorNumber_), port_(port) {}

// A stored port name marks the text as already prefixed, so a second call adds nothing, even with
// another port.
EComPort EComPort::WithPort(const QString &port) const {
    return port_.isEmpty() ? EComPort(*this, port) : *this;
}

void RaiseComError(ComError kind, int errorNumber) {
    throw EComPort(kind, errorNumber);
}
