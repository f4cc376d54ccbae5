#include "CsvFile.h"

#include "Exception.h"
#include "SafeFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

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

[[noreturn]] void Fail(const QString &path, int error) {
    throw Exception(
        QStringLiteral("%1 : %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

CsvFile::CsvFile(const QString &path) : path_(path) {
    if (path == QLatin1String("-")) {
        fd_ = STDOUT_FILENO;
        return;
    }
    fd_ = OpenForWriting(path, WriteMode::Replace);
    own_ = true;
}

CsvFile::~CsvFile() {
    if (own_)
        close(fd_);
}

void CsvFile::Row(const QStringList &fields) {
    const QByteArray line = Line(fields);
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n =
            write(fd_, line.constData() + done, static_cast<size_t>(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            if (own_ && ftruncate(fd_, size_) == 0)
                lseek(fd_, size_, SEEK_SET);
            Fail(path_, error);
        }
        done += n;
    }
    size_ += line.size();
    if (own_)
        fdatasync(fd_);
}
