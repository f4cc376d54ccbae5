/*
 * Holds an INI file as a list of lines, each with its text and its own line end, so that setting
 * one value leaves the other lines as they were. Parse notes the byte order mark, turns UTF-16
 * into UTF-8 and splits the lines; Serialize joins them and puts the same mark and encoding back.
 * In between, Value and SetValue find their line through FindSection and FindKey, which interpret
 * the text afresh at each call, so no index has to be kept in step with the lines. Where a section
 * or key occurs twice, the first one counts.
 */
#include "IniDocument.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");
const QByteArray Utf16LEBom("\xFF\xFE");
const QByteArray Utf16BEBom("\xFE\xFF");

struct Entry {
    QByteArray key;
    QByteArray value;
};

// What a line says: the profile functions see text up to a NUL, without surrounding blanks.
QByteArray Meaningful(const QByteArray &text) {
    const qsizetype nul = text.indexOf('\0');
    return (nul < 0 ? text : text.left(nul)).trimmed();
}

bool SameName(QByteArrayView a, QByteArrayView b) {
    // Only ASCII letters match across case: "Port" equals "PORT", but an accented letter differs
    // from its capital.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> HeaderName(const QByteArray &text) {
    const QByteArray line = Meaningful(text);
    // The last bracket closes the name and what follows it is ignored: "[a]b] x" names "a]b". A
    // line with no closing bracket is no header and may still be read as an entry.
    const qsizetype close = line.lastIndexOf(']');
    if (!line.startsWith('[') || close < 0)
        return std::nullopt;
    return line.mid(1, close - 1).trimmed();
}

QByteArray Unquoted(const QByteArray &value) {
    // The size check keeps a lone quote from being taken as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

std::optional<Entry> EntryOf(const QByteArray &text) {
    const QByteArray line = Meaningful(text);
    if (line.startsWith(';') || HeaderName(text))
        return std::nullopt;
    // The first equals sign splits the line, so "a=b=c" gives key "a" and value "b=c".
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    Entry entry{line.left(equals).trimmed(), Unquoted(line.mid(equals + 1).trimmed())};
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
    // Without a flag the encoder writes no mark of its own; Serialize puts it in front.
    QStringEncoder encode(encoding);
    return encode(QString(decode(bytes)));
}

} // namespace

// Splits at "\n" and keeps each end apart from its text: "A=1\r\nB=2" becomes "A=1" with "\r\n"
// and "B=2" with no end. A final line end adds no empty line after it.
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

    bool styleKnown = false;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype newline = text.indexOf('\n', start);
        if (newline < 0) {
            document.lines_.append({text.mid(start), {}});
            break;
        }
        // The first test keeps an empty first line from looking at index -1.
        const bool crlf = newline > start && text.at(newline - 1) == '\r';
        Line line{text.mid(start, newline - start - (crlf ? 1 : 0)), crlf ? "\r\n" : "\n"};
        if (!styleKnown) {
            // The first line end found becomes the one given to inserted lines; in a file that
            // mixes both kinds, existing lines keep theirs.
            document.newline_ = line.end;
            styleKnown = true;
        }
        document.lines_.append(line);
        start = newline + 1;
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
    // FindKey returns only lines that EntryOf accepts, so there is an entry to dereference here.
    return EntryOf(lines_.at(found).text)->value;
}

// Quoting by example: " a " would read back as "a", so it is written with quotes around it; a
// value already in quotes gets a second pair, of which the reader removes one. An empty value
// stays bare, as "key=".
void IniDocument::SetValue(const QByteArray &section, const QByteArray &key,
                           const QByteArray &rawValue) {
    // A reader drops the blanks around a value and then one pair of matching quotes: a value
    // that would not read back as it was is written inside one more pair. Others stay bare.
    const QByteArray value =
        Unquoted(rawValue.trimmed()) == rawValue ? rawValue : '"' + rawValue + '"';
    const int header = FindSection(section);
    if (header < 0) {
        // One blank line sets the new section apart, unless the file is empty or already ends in a
        // blank line.
        if (!lines_.isEmpty() && !lines_.last().text.trimmed().isEmpty())
            Insert(lines_.size(), {});
        Insert(lines_.size(), '[' + section + ']');
        Insert(lines_.size(), key + '=' + value);
        return;
    }
    const int found = FindKey(header, key);
    if (found >= 0) {
        // Keeps the key as the file spells it, and the line's own end; blanks around the equals
        // sign go: "Port = 1" set to 2 becomes "Port=2".
        lines_[found].text = EntryOf(lines_.at(found).text)->key + '=' + value;
        return;
    }
    // A new key goes right after the section's last entry, or after the header if there is none,
    // so blank lines and comments that close the section stay below it.
    int lastEntry = header;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (EntryOf(lines_.at(i).text))
            lastEntry = i;
    Insert(lastEntry + 1, key + '=' + value);
}

int IniDocument::FindSection(QByteArrayView section) const {
    for (int i = 0; i < lines_.size(); ++i) {
        const auto name = HeaderName(lines_.at(i).text);
        if (name && SameName(*name, section))
            return i;
    }
    return -1;
}

// One past the section's last line: the next header, or the line count for the last section.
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
    lines_.insert(index, {text, newline_});
}
