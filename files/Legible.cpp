/*
 * Turns raw bytes into displayable text, one UTF-8 sequence at a time: Utf8 decodes, Showable
 * judges the code point, and Escaped appends either the character or its bytes in hex. Both public
 * functions run Escaped with different settings.
 */
#include "Legible.h"

#include <QByteArray>
#include <algorithm>
#include <utility>

namespace {

bool Showable(char32_t code) {
    const QChar::Category category = QChar::category(code);
    return category != QChar::Other_Control && category != QChar::Other_Format &&
           !QChar::isNonCharacter(code);
}

// The UTF-8 sequence at the start of `bytes`: its length and code point, or 0 if it is not one.
std::pair<int, char32_t> Utf8(QByteArrayView bytes) {
    // Smallest code point for each length, indexed by length: C0 AF decodes to 0x2F, below 0x80,
    // so that overlong form is refused.
    static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    const auto lead = static_cast<uchar>(bytes[0]);
    const int length = lead < 0x80             ? 1
                       : (lead & 0xE0) == 0xC0 ? 2
                       : (lead & 0xF0) == 0xE0 ? 3
                       : (lead & 0xF8) == 0xF0 ? 4
                                               : 0;
    if (length == 0 || length > bytes.size())
        return {0, 0};
    // Keeps the lead byte's payload bits: at length 3 the mask is 0x0F, and E2 82 AC gives 0x20AC.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<uchar>(bytes[k]);
        if ((next & 0xC0) != 0x80)
            return {0, 0};
        code = code << 6 | (next & 0x3F);
    }
    if (code < Least[length] || code > 0x10FFFF || QChar::isSurrogate(code))
        return {0, 0};
    return {length, code};
}

QString Escaped(QByteArrayView bytes, qsizetype most, bool doubled) {
    QString shown;
    while (!bytes.isEmpty()) {
        const auto [length, code] = Utf8(bytes);
        QString piece;
        if (length > 0 && code == U'\\' && doubled)
            piece = QStringLiteral("\\\\");
        else if (length > 0 && Showable(code))
            piece = QStringView(QChar::fromUcs4(code)).toString();
        else
            for (const char byte : bytes.first(std::max(length, 1)))
                piece +=
                    QLatin1String("\\x") + QLatin1String(QByteArray(1, byte).toHex().toUpper());
        // A piece goes in whole or not at all, so no escape is cut; the ellipsis comes on top of
        // `most`.
        if (most >= 0 && shown.size() + piece.size() > most)
            return shown + QStringLiteral("…");
        shown += piece;
        // An invalid sequence uses up one byte, so decoding resumes at the next and the loop
        // always advances.
        bytes = bytes.sliced(std::max(length, 1));
    }
    return shown;
}

} // namespace

QString Legible(QByteArrayView bytes, qsizetype most) {
    return Escaped(bytes, most, true);
}

QString Shown(const QString &name) {
    return Escaped(name.toUtf8(), -1, false);
}
