#include "IniDocument.h"

#include "Windows1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");
const QByteArray Utf16LEBom("\xFF\xFE");
const QByteArray Utf16BEBom("\xFE\xFF");

struct Entry {
    QByteArray key;
    std::optional<QByteArray> value; // nothing for a line without "="
};

// The blanks of the profile functions: those of C, and the DOS end-of-file mark that old
// editors leave at the end.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1a';
}

QByteArrayView TrimmedStart(QByteArrayView text) {
    while (!text.isEmpty() && IsBlank(text.front()))
        text = text.sliced(1);
    return text;
}

QByteArrayView TrimmedEnd(QByteArrayView text) {
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

QByteArrayView Trimmed(QByteArrayView text) {
    return TrimmedEnd(TrimmedStart(text));
}

// Names and values are C strings to the profile functions: they end at a NUL. The line itself
// does not: its blanks, brackets and "=" are found past one.
QByteArray UpToNul(QByteArrayView text) {
    const qsizetype nul = text.indexOf('\0');
    return (nul < 0 ? text : text.first(nul)).toByteArray();
}

bool SameName(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> HeaderName(const QByteArray &text) {
    const QByteArrayView line = Trimmed(text);
    const qsizetype close = line.lastIndexOf(']');
    if (!line.startsWith('[') || close < 0)
        return std::nullopt;
    return UpToNul(Trimmed(line.sliced(1, close - 1)));
}

QByteArray Unquoted(const QByteArray &value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// A line without "=" names a key that has no value: it hides the lines of the same key after
// it, and a reader gets its default from it.
std::optional<Entry> EntryOf(const QByteArray &text) {
    const QByteArrayView line = Trimmed(text);
    if (line.startsWith(';') || HeaderName(text))
        return std::nullopt;
    const qsizetype equals = line.indexOf('=');
    Entry entry{UpToNul(equals < 0 ? line : TrimmedEnd(line.first(equals))), std::nullopt};
    if (equals >= 0)
        entry.value = Unquoted(UpToNul(TrimmedStart(line.sliced(equals + 1))));
    if (entry.key.isEmpty())
        return std::nullopt;
    return entry;
}

QByteArray Utf16ToUtf8(const QByteArray &bytes, QStringConverter::Encoding encoding) {
    // The file's own mark is gone already: a second one is text, kept for the next save.
    QStringDecoder decode(encoding, QStringConverter::Flag::ConvertInitialBom);
    return QString(decode(bytes)).toUtf8();
}

QByteArray Utf8ToUtf16(const QByteArray &bytes, QStringConverter::Encoding encoding) {
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QStringEncoder encode(encoding);
    return encode(QString(decode(bytes)));
}

} // namespace

IniDocument IniDocument::Parse(const QByteArray &bytes) {
    IniDocument document;
    QByteArray text = bytes;
    if (bytes.startsWith(Utf8Bom)) {
        document.encoding_ = Encoding::Utf8Bom;
        text = bytes.mid(Utf8Bom.size());
    } else if (bytes.startsWith(Utf16LEBom)) {
        document.encoding_ = Encoding::Utf16LE;
        text = Utf16ToUtf8(bytes.mid(2), QStringConverter::Utf16LE);
    } else if (bytes.startsWith(Utf16BEBom)) {
        document.encoding_ = Encoding::Utf16BE;
        text = Utf16ToUtf8(bytes.mid(2), QStringConverter::Utf16BE);
    }

    // A line ends at LF, at CR LF, or at a CR alone.
    bool styleKnown = false;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != '\n' && text.at(end) != '\r')
            ++end;
        const bool crlf = end + 1 < text.size() && text.at(end) == '\r' && text.at(end + 1) == '\n';
        const Line line{text.sliced(start, end - start), text.mid(end, crlf ? 2 : 1)};
        if (!styleKnown && !line.end.isEmpty()) {
            document.newline_ = line.end;
            styleKnown = true;
        }
        document.lines_.append(line);
        start = end + line.end.size();
    }
    return document;
}

QByteArray IniDocument::Serialize() const {
    QByteArray text;
    for (const Line &line : lines_)
        text += line.text + line.end;
    switch (encoding_) {
    case Encoding::Bytes:
        break;
    case Encoding::Utf8Bom:
        return Utf8Bom + text;
    case Encoding::Utf16LE:
        return Utf16LEBom + Utf8ToUtf16(text, QStringConverter::Utf16LE);
    case Encoding::Utf16BE:
        return Utf16BEBom + Utf8ToUtf16(text, QStringConverter::Utf16BE);
    }
    return text;
}

std::optional<QByteArray> IniDocument::Value(QByteArrayView section, QByteArrayView key) const {
    const int header = FindSection(section);
    if (header < 0)
        return std::nullopt;
    const int found = FindKey(header, key);
    if (found < 0)
        return std::nullopt;
    const std::optional<QByteArray> value = EntryOf(lines_.at(found).text)->value;
    return value ? std::optional(TextOf(*value)) : std::nullopt;
}

void IniDocument::SetValue(const QByteArray &section, const QByteArray &key,
                           const QByteArray &text) {
    const QByteArray rawValue = BytesOf(text);
    // A reader drops the blanks around a value and then one pair of matching quotes: a value
    // that would not read back as it was is written inside one more pair. Others stay bare.
    const QByteArray value =
        Unquoted(Trimmed(rawValue).toByteArray()) == rawValue ? rawValue : '"' + rawValue + '"';
    const int header = FindSection(section);
    if (header < 0) {
        if (!lines_.isEmpty() && !Trimmed(lines_.last().text).isEmpty())
            Insert(lines_.size(), {});
        Insert(lines_.size(), '[' + section + ']');
        Insert(lines_.size(), key + '=' + value);
        return;
    }
    const int found = FindKey(header, key);
    if (found >= 0) {
        lines_[found].text = EntryOf(lines_.at(found).text)->key + '=' + value;
        return;
    }
    int lastEntry = header;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (EntryOf(lines_.at(i).text))
            lastEntry = i;
    Insert(lastEntry + 1, key + '=' + value);
}

QByteArray IniDocument::TextOf(const QByteArray &value) const {
    if (encoding_ == Encoding::Utf16LE || encoding_ == Encoding::Utf16BE)
        return value; // made UTF-8 when the file was read
    // Taken as it stands: a byte-order mark that opens the value is a character of it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    const QString utf8 = decoder(value);
    // UTF-8 is what a file with its mark holds, and in a file without one, what a save wrote
    // for a value beyond the code page.
    if (!decoder.hasError() && (encoding_ == Encoding::Utf8Bom || !ToWindows1252(utf8)))
        return value;
    return FromWindows1252(value).toUtf8();
}

QByteArray IniDocument::BytesOf(const QByteArray &text) const {
    if (encoding_ != Encoding::Bytes)
        return text;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    return ToWindows1252(QString(decoder(text))).value_or(text);
}

int IniDocument::FindSection(QByteArrayView section) const {
    for (int i = 0; i < lines_.size(); ++i) {
        const auto name = HeaderName(lines_.at(i).text);
        if (name && SameName(*name, section))
            return i;
    }
    return -1;
}

int IniDocument::SectionEnd(int header) const {
    for (int i = header + 1; i < lines_.size(); ++i)
        if (HeaderName(lines_.at(i).text))
            return i;
    return static_cast<int>(lines_.size());
}

int IniDocument::FindKey(int header, QByteArrayView key) const {
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const auto entry = EntryOf(lines_.at(i).text);
        if (entry && SameName(entry->key, key))
            return i;
    }
    return -1;
}

void IniDocument::Insert(int index, const QByteArray &text) {
    // Only the last line can lack a line end; a line put after it needs one between them.
    if (index > 0 && lines_.at(index - 1).end.isEmpty())
        lines_[index - 1].end = newline_;
    // An empty line after a CR alone would join it into a CR LF, and vanish.
    const bool joins = text.isEmpty() && index > 0 && lines_.at(index - 1).end == "\r" &&
                       newline_.startsWith('\n');
    lines_.insert(index, {text, joins ? QByteArray("\r") : newline_});
}
