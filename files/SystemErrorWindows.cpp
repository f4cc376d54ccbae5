#include "SystemError.h"

#include <windows.h>

namespace {

// The system's message for `error` in `language`; empty when it has none in that language.
QString SystemMessage(int error, LANGID language) {
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), language, reinterpret_cast<wchar_t *>(&text), 0,
        nullptr);
    const QString message = QString::fromWCharArray(text, static_cast<qsizetype>(length));
    LocalFree(text);
    return message;
}

} // namespace

// The language that Windows shows this user, which Wine takes from the locale; a message that
// the system has only in its own language comes in that one.
QString SystemErrorText(int error) {
    QString message = SystemMessage(error, GetUserDefaultUILanguage());
    if (message.isEmpty())
        message = SystemMessage(error, 0);
    message = message.trimmed();
    if (message.isEmpty())
        return QStringLiteral("erreur %1 du système").arg(error);
    if (message.endsWith(QLatin1Char('.')))
        message.chop(1);
    return message;
}
