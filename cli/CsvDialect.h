#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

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

    // A file of either form: its rows of fields, the header first, with the kind it was in.
    struct Table {
        Kind kind = Kind::Rfc4180;
        QList<QStringList> rows;
    };
    static std::optional<Table> Read(const QByteArray &text);
    // A number of either form, e.g. "12,034".
    static std::optional<double> Number(const QString &text);

private:
    QChar Separator() const;
    QString Field(const QString &text) const;

    Kind kind_;
};
