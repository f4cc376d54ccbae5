#include "CsvFile.h"

#include "Exception.h"
#include "SafeFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The one place the file is opened. A file kept is opened to be appended to, and so to be read
// as well, for its header; a file replaced is a new one.
int Open(const QString &path, CsvFile::Existing existing) {
    return OpenForWriting(path, existing == CsvFile::Existing::Replace ? WriteMode::Replace
                                                                       : WriteMode::Append);
}

} // namespace

CsvFile::CsvFile(const QString &path, const QByteArray &header, Existing existing) : path_(path) {
    if (path == QLatin1String("-")) {
        fd_ = STDOUT_FILENO;
        Row(header);
        return;
    }
    fd_ = Open(path, existing);
    own_ = true;
    try {
        Prepare(header, existing);
    } catch (...) {
        close(fd_);
        throw;
    }
}

CsvFile::~CsvFile() {
    if (own_)
        close(fd_);
}

void CsvFile::Prepare(const QByteArray &header, Existing existing) {
    struct stat status {};
    if (fstat(fd_, &status) != 0)
        Fail(ErrorText(errno));
    size_ = status.st_size;
    if (size_ > 0 && existing == Existing::Refuse)
        Fail(QStringLiteral("le fichier n'est pas vide ; --ajouter pour y ajouter les lignes, "
                            "--remplacer pour le remplacer"));
    if (size_ == 0) {
        Row(header);
        return;
    }
    CheckHeader(header);
    if (lseek(fd_, 0, SEEK_END) < 0)
        Fail(ErrorText(errno));
}

// Rows are appended only under the same header, after a whole row.
void CsvFile::CheckHeader(const QByteArray &header) {
    QByteArray first(header.size(), '\0');
    QByteArray end(2, '\0');
    const bool same = pread(fd_, first.data(), first.size(), 0) == first.size() && first == header;
    if (!same)
        Fail(QStringLiteral("son en-tête n'est pas celui de cette série (même commande, même "
                            "forme, --tableur ou non) ; rien n'y a été ajouté"));
    if (pread(fd_, end.data(), 2, size_ - 2) != 2 || end != "\r\n")
        Fail(QStringLiteral("il ne finit pas par une ligne entière ; rien n'y a été ajouté"));
}

void CsvFile::Fail(const QString &why) const {
    throw Exception(QStringLiteral("%1 : %2").arg(path_, why));
}

void CsvFile::Row(const QByteArray &line) {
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
            Fail(ErrorText(error));
        }
        done += n;
    }
    size_ += line.size();
    if (own_)
        fdatasync(fd_);
}
