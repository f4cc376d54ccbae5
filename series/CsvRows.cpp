/*
 * Cuts a CSV stream into rows whatever the size of its pieces. Add() gathers bytes in `pending_`,
 * and Hand() passes on the rows that are complete and keeps the unfinished one. An oversized row
 * sets `skipping_`, and Skip() then drops bytes until that row ends. End() must come last, to
 * release a row without a line end.
 */
#include "CsvRows.h"

#include <algorithm>
#include <utility>

namespace {

// A header with more columns than this is not a series'.
constexpr qsizetype MaxColumns = 256;
// A series' header is a line of a few names: one longer than this is not a series'.
constexpr qsizetype MaxHeaderBytes = 64 << 10;

} // namespace

CsvRows::CsvRows(Header header, Row row, TooLong tooLong)
    : header_(std::move(header)), row_(std::move(row)), tooLong_(std::move(tooLong)) {}

void CsvRows::Add(QByteArrayView piece) {
    if (skipping_)
        piece = Skip(piece);
    // Skip() returns nothing both when the row goes on and when it ends with the piece; only the
    // flag tells them apart.
    if (skipping_)
        return;
    pending_ += piece;
    Hand(false);
}

void CsvRows::End() {
    if (!skipping_)
        Hand(true);
}

// The rest of a row too long to hold: what follows its end.
QByteArrayView CsvRows::Skip(QByteArrayView piece) {
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (piece[i] == '"')
            quoted_ = !quoted_;
        if (piece[i] != '\n')
            continue;
        ++linesBefore_;
        if (!quoted_) {
            skipping_ = false;
            return piece.sliced(i + 1);
        }
    }
    return {};
}

void CsvRows::ReadHeader(bool end) {
    CsvDialect::Reader reader(pending_);
    const bool read = reader.Next(MaxColumns + 1);
    if (read && !reader.Whole() && !end && pending_.size() <= MaxHeaderBytes)
        return;
    QStringList names;
    if (read && (reader.Whole() || end) && reader.FieldCount() <= MaxColumns)
        for (const QByteArrayView field : reader.Fields())
            names << QString::fromUtf8(CsvDialect::Unquoted(field));
    qsizetype length = pending_.size();
    if (read && reader.Whole()) {
        // Text() leaves out the line end, so one or two bytes are added; a byte-order mark before
        // it is counted too.
        length = reader.Text().data() - pending_.constData() + reader.Text().size();
        length += pending_.at(length) == '\r' ? 2 : 1;
    }
    fields_ = names.size();
    header_(names);
    headed_ = true;
    headerBytes_ = pending_.left(length);
    pending_.remove(0, length);
}

void CsvRows::Hand(bool end) {
    if (!headed_)
        ReadHeader(end);
    if (!headed_)
        return;
    // The reader's views point into this local copy, so `row_` must not keep them.
    const QByteArray bytes = headerBytes_ + pending_;
    CsvDialect::Reader reader(bytes);
    reader.Next(0);
    qsizetype handed = bytes.size();
    while (reader.Next(fields_)) {
        if (!reader.Whole() && !end) {
            handed = reader.Text().data() - bytes.constData();
            break;
        }
        row_(reader, reader.Line() + linesBefore_);
    }
    // Header lines are left out, as each new reader counts them again.
    linesBefore_ += std::count(bytes.begin() + headerBytes_.size(), bytes.begin() + handed, '\n');
    pending_ = bytes.sliced(handed);
    if (pending_.size() <= MaxRowBytes)
        return;
    tooLong_(linesBefore_ + headerBytes_.count('\n') + 1, pending_);
    // An odd count means the cut fell inside quotes, where a line end does not end the row.
    quoted_ = pending_.count('"') % 2 == 1;
    linesBefore_ += std::count(pending_.begin(), pending_.end(), '\n');
    pending_.clear();
    skipping_ = true;
}
