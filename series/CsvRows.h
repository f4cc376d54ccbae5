#pragma once

#include "CsvDialect.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <functional>

// The rows of a CSV file given a piece at a time, each handed over as a CsvDialect::Reader has
// just read it: a reader over the header and the rows not yet handed, so that each reads the
// file's form from its header. It holds the header and one row at most: a row longer than
// MaxRowBytes is skipped unread and told.
class CsvRows {
public:
    // A row longer than this is left out unread, so that reading holds no more than that.
    static constexpr qsizetype MaxRowBytes = 4 << 20;

    // The header's names: none for a header that is not a series' (too long, or too many names).
    using Header = std::function<void(const QStringList &names)>;
    using Row = std::function<void(const CsvDialect::Reader &reader, qint64 line)>;
    using TooLong = std::function<void(qint64 line, QByteArrayView start)>;

    CsvRows(Header header, Row row, TooLong tooLong);
    // The file's next piece: every row it ends is handed over.
    void Add(QByteArrayView piece);
    // The file's end: a last row whose line does not end is handed over as it is.
    void End();

private:
    QByteArrayView Skip(QByteArrayView piece);
    void ReadHeader(bool end);
    void Hand(bool end);

    Header header_;
    Row row_;
    TooLong tooLong_;
    QByteArray headerBytes_;
    QByteArray pending_;
    qsizetype fields_ = 0;
    qint64 linesBefore_ = 0;
    bool headed_ = false;
    bool skipping_ = false;
    bool quoted_ = false;
};
