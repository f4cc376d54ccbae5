#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The two forms of a series' CSV file. RFC 4180, for programs: "," between fields, a decimal
// point, UTF-8, ISO 8601 times. The spreadsheet form of a French locale
// (--tableur), opened by a double click: ";" between fields, a decimal comma, UTF-8 with a
// byte-order mark, and a date and time that spreadsheets take as one. Both end lines with
// CR LF and quote a field only where it must be. Times are local; the UTC offset is a column
// of its own.
class CsvDialect {
public:
    enum class Kind { Rfc4180, Spreadsheet };

    explicit CsvDialect(Kind kind) : kind_(kind) {}

    // What the file starts with: the byte-order mark, or nothing.
    QByteArray Start() const;
    QByteArray Line(const QStringList &fields) const;
    QString Seconds(qint64 ms) const;            // "12.034" or "12,034"
    QString Time(const QDateTime &local) const;  // the local date and time
    static QString Zone(const QDateTime &local); // "UTC+01:00", never read as a number

    // The rows of a file of either form, one at a time straight from its bytes, which must
    // outlive the reader: the byte-order mark skipped if there is one, the separator the one the
    // header line has more of. A file may come from anyone: nothing here grows with it.
    class Reader {
    public:
        explicit Reader(QByteArrayView bytes);
        // Reads the next row, keeping at most `maxFields` of its fields; false at the end.
        bool Next(qsizetype maxFields);
        // The row's fields as written, quotes and all: Unquoted() and Number() read one.
        const std::vector<QByteArrayView> &Fields() const { return fields_; }
        qsizetype FieldCount() const { return count_; } // kept or not
        qint64 Line() const { return line_; }           // where the row starts, from 1
        bool Whole() const { return whole_; }           // whether its line ended
        QByteArrayView Text() const { return row_; }    // the row as written

    private:
        QByteArrayView bytes_;
        qsizetype at_ = 0;
        qint64 next_ = 1;
        char separator_ = ',';
        std::vector<QByteArrayView> fields_;
        qsizetype count_ = 0;
        qint64 line_ = 0;
        bool whole_ = true;
        QByteArrayView row_;
    };
    static QByteArray Unquoted(QByteArrayView field);
    // A finite number of either form, e.g. "12,034"; nothing for any other field.
    static std::optional<double> Number(QByteArrayView field);

private:
    QChar Separator() const;
    QString Field(const QString &text) const;

    Kind kind_;
};
