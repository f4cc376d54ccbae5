#include "EComPort.h"

#include "Legible.h"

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
    case ComError::PortRefused:
        return "ce n'est ni un port série ni un terminal de ce compte : lu dans le fichier de "
               "configuration, ce port n'est pas ouvert (choisissez-le vous-même, avec --port ou "
               "dans « Paramètres de transmission », pour l'ouvrir)";
    case ComError::SharedPortRefused:
        return "ce n'est pas un port série hors console : lu dans un fichier de configuration que "
               "d'autres comptes peuvent écrire, ce port n'est pas ouvert (choisissez-le "
               "vous-même, avec --port ou dans « Paramètres de transmission », pour l'ouvrir)";
    }
    return "Serial port error";
}

QString ComErrorMessage(ComError kind, int errorNumber) {
    const QString text = QString::fromUtf8(ComErrorText(kind));
    // A refusal is the program's own judgement: there is no system error to show.
    if (kind == ComError::PortRefused || kind == ComError::SharedPortRefused)
        return text;
    return QStringLiteral("%1 (win error code: %2)").arg(text).arg(errorNumber);
}

QString PortMessage(const QString &port, const QString &message, const QString &detail) {
    const QString text = QStringLiteral("%1 : %2").arg(port, message);
    return detail.isEmpty() ? text : QStringLiteral("%1 : %2").arg(text, detail);
}

} // namespace

EComPort::EComPort(ComError kind, int errorNumber, const QString &detail)
    : Exception(ComErrorMessage(kind, errorNumber)), kind_(kind), errorNumber_(errorNumber),
      detail_(detail) {}

EComPort::EComPort(const EComPort &error, const QString &port)
    : Exception(PortMessage(Shown(port), error.Message(), error.detail_)), kind_(error.kind_),
      errorNumber_(error.errorNumber_), detail_(error.detail_), port_(port) {}

EComPort EComPort::WithPort(const QString &port) const {
    return port_.isEmpty() ? EComPort(*this, port) : *this;
}

void RaiseComError(ComError kind, int errorNumber) {
    throw EComPort(kind, errorNumber);
}
