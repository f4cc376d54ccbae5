#include "EComPort.h"

#include "ComSettings.h"
#include "Legible.h"
#include "SystemError.h"

namespace {

// What the window's error box says, and what the command line and the series say in its place.
struct ComErrorTexts {
    const char *box;
    const char *told;
};

// The program's own judgement of a port named by a settings file, the same in every place.
constexpr char RefusedPort[] =
    "ce n'est ni un port série ni un terminal de ce compte : lu dans le fichier de "
    "configuration, ce port n'est pas ouvert (choisissez-le vous-même, avec --port ou "
    "dans « Paramètres de transmission », pour l'ouvrir)";
constexpr char RefusedSharedPort[] =
    "ce n'est pas un port série hors console : lu dans un fichier de configuration que "
    "d'autres comptes peuvent écrire, ce port n'est pas ouvert (choisissez-le vous-même, avec "
    "--port ou dans « Paramètres de transmission », pour l'ouvrir)";

ComErrorTexts TextsOf(ComError kind) {
    switch (kind) {
    case ComError::OpenFailed:
        return {"Unable to open com port", "ouverture du port impossible"};
    case ComError::SetupComm:
        return {"SetupComm function failed", "tampons du port refusés"};
    case ComError::SetCommState:
        return {"SetCommState function failed", "réglages de la ligne refusés"};
    case ComError::SetCommTimeouts:
        return {"SetCommTimeouts failed", "délais d'attente du port refusés"};
    case ComError::WriteFailed:
        return {"WriteFile function failed", "le port ne répond plus (écriture)"};
    case ComError::ReadFailed:
        return {"ReadFile function failed", "le port ne répond plus (lecture)"};
    case ComError::PurgeFailed:
        return {"PurgeComm function failed", "le port ne répond plus (vidage des tampons)"};
    case ComError::ClearCommError:
        return {"ClearCommError function failed",
                "le port ne répond plus (compte des caractères reçus)"};
    case ComError::RegistryError:
        return {"Registry error", "liste des ports du registre illisible"};
    case ComError::PortRefused:
        return {RefusedPort, RefusedPort};
    case ComError::SharedPortRefused:
        return {RefusedSharedPort, RefusedSharedPort};
    }
    return {RefusedPort, RefusedPort};
}

QString ComErrorMessage(ComError kind, int errorNumber) {
    const QString text = QString::fromUtf8(TextsOf(kind).box);
    // A refusal is the program's own judgement: there is no system error to show.
    if (kind == ComError::PortRefused || kind == ComError::SharedPortRefused)
        return text;
    return QStringLiteral("%1 (win error code: %2)").arg(text).arg(errorNumber);
}

QString PortMessage(const QString &port, const QString &message, const QString &detail) {
    const QString text = QStringLiteral("%1 : %2").arg(port, message);
    return detail.isEmpty() ? text : QStringLiteral("%1 : %2").arg(text, detail);
}

// What the system said; or what the program saw instead: the settings that a driver kept, or a
// frame that no line has, whose number is Windows' own on both systems.
QString ReasonOf(int errorNumber, const QString &detail) {
    if (!detail.isEmpty())
        return detail;
    if (errorNumber == InvalidFrameError)
        return QStringLiteral("paramètre non valide");
    return SystemErrorText(errorNumber);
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

QString EComPort::Explanation() const {
    QString text = QString::fromUtf8(TextsOf(kind_).told);
    if (kind_ != ComError::PortRefused && kind_ != ComError::SharedPortRefused)
        text += QStringLiteral(" : ") + ReasonOf(errorNumber_, detail_);
    return port_.isEmpty() ? text : QStringLiteral("%1 : %2").arg(Shown(port_), text);
}

void RaiseComError(ComError kind, int errorNumber) {
    throw EComPort(kind, errorNumber);
}
