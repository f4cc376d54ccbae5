/*
 * Converts between Windows-1252 bytes and UTF-16 text one unit at a time. One table serves both
 * directions, indexed by CharacterOf and searched by ByteOf; its entries are all different, so
 * each byte comes back unchanged from a round trip.
 */
#include "Windows1252.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// The characters of bytes 0x80 to 0x9F; the other bytes are the characters of the same number.
constexpr std::array<char16_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t CharacterOf(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? High[byte - 0x80] : char16_t(byte);
}

std::optional<char> ByteOf(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // U+2026 is found at index 5 and gives 0x85. U+0081 is in the table and gives 0x81, but U+0080
    // is not, since byte 0x80 is U+20AC.
    const auto found = std::find(High.begin(), High.end(), c);
    if (found == High.end())
        return std::nullopt;
    return char(0x80 + std::distance(High.begin(), found));
}

} // namespace

QString FromWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    std::transform(bytes.begin(), bytes.end(), text.begin(),
                   [](char byte) { return QChar(CharacterOf(static_cast<unsigned char>(byte))); });
    return text;
}

std::optional<QByteArray> ToWindows1252(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const std::optional<char> byte = ByteOf(c.unicode());
        // One such character refuses the whole text. A character above U+FFFF comes as two
        // surrogates, which the table lacks, and is refused too.
        if (!byte)
            return std::nullopt;
        bytes += *byte;
    }
    return bytes;
}
