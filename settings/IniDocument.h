#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

// The text of an INI file, read and edited the way the Windows profile functions do: a line ends
// at LF, CR LF or a CR alone; section and key names match ignoring case, blanks around names and
// values are dropped, names and values end at a NUL, the first of duplicate sections or keys
// wins (a key written without "=" too: it has no value), and a value between matching quotes
// loses them. A file without a byte-order mark holds its values in Windows-1252, except those
// that the code page cannot hold, which are in UTF-8; a file with a mark is in UTF-8 or UTF-16.
// Everything else in the file (other sections and keys, comments, blank lines, line ends, the
// mark) is kept byte for byte when a value is set. Parsing is a pure function of the bytes and
// never fails: lines that mean nothing are kept and ignored.
class IniDocument {
public:
    static IniDocument Parse(const QByteArray &bytes);
    QByteArray Serialize() const;

    // Values are given and returned in UTF-8, whatever the file's own encoding.
    // The value of `key` in the first section named `section`; nothing when either is missing
    // or the key's first line has no value.
    std::optional<QByteArray> Value(QByteArrayView section, QByteArrayView key) const;
    // Replaces the value in place, or adds the key after the section's last key, or adds the
    // section at the end of the file. New lines take the file's own line end (CRLF for a file
    // that has none). `value` must hold no line end and no NUL; one that a reader would trim or
    // take out of quotes is written in quotes, so that Value() gives it back.
    void SetValue(const QByteArray &section, const QByteArray &key, const QByteArray &value);

private:
    enum class Encoding { Bytes, Utf8Bom, Utf16LE, Utf16BE };
    struct Line {
        QByteArray text; // without its line end; UTF-8 for a UTF-16 file
        QByteArray end;  // "\r\n", "\n", "\r", or empty for a last line without one
    };

    int FindSection(QByteArrayView section) const; // index of its header line, or -1
    int SectionEnd(int header) const;              // index of the next header, or the line count
    int FindKey(int header, QByteArrayView key) const;
    void Insert(int index, const QByteArray &text);
    QByteArray TextOf(const QByteArray &value) const; // a value of the file, in UTF-8
    QByteArray BytesOf(const QByteArray &text) const; // UTF-8 text as the file holds it

    QList<Line> lines_;
    QByteArray newline_ = "\r\n";
    Encoding encoding_ = Encoding::Bytes;
};
