/*
 * Escapes bytes one by one for display.
 */
#include "Printable.h"

QByteArray Printable(const QByteArray &text) {
    QByteArray shown;
    for (const char c : text) {
        // Unsigned, because plain char may be negative: 0xE9 must compare above 0x7E and come out
        // as "\xE9".
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '"' || c == '\\')
            shown += QByteArray(1, '\\') + c;
        else if (byte < 0x20 || byte > 0x7E)
            shown += "\\x" + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        else
            shown += c;
    }
    return shown;
}
