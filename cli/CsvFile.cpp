#include "CsvFile.h"

namespace {

// RFC 4180, lines ended by CR LF. Every field but the first goes between quotes, quotes doubled,
// so that a spreadsheet keeps the bytes as text ("09", not 9); the first, the time, goes bare,
// so that it reads it as a date.
QByteArray Line(const QStringList &fields) {
    QByteArray line = fields.value(0).toUtf8();
    for (const QString &field : fields.mid(1))
        line += ",\"" + field.toUtf8().replace("\"", "\"\"") + '"';
    return line + "\r\n";
}

} // namespace

void CsvFile::Row(const QStringList &fields) {
    file_.Append(Line(fields));
}
