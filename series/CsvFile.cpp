#include "CsvFile.h"

#include "Exception.h"
#include "Legible.h"

namespace {

// A file kept is appended to; a file replaced starts anew (on Linux a new file takes the name,
// and the old one is never emptied in place).
WriteMode Mode(CsvFile::Existing existing) {
    return existing == CsvFile::Existing::Replace ? WriteMode::Replace : WriteMode::Append;
}

} // namespace

CsvFile::CsvFile(const QString &path, const QList<QByteArray> &headers, Existing existing,
                 const QString &formChoice)
    : path_(path), file_(path, Mode(existing)) {
    if (file_.Size() > 0 && existing == Existing::Refuse)
        Fail(QStringLiteral("le fichier n'est pas vide ; --ajouter pour y ajouter les lignes, "
                            "--remplacer pour le remplacer"));
    if (file_.Size() == 0)
        Row(headers.first());
    else
        CheckHeader(headers, formChoice);
}

// Rows are appended only under the same header, after a whole row.
void CsvFile::CheckHeader(const QList<QByteArray> &headers, const QString &formChoice) {
    for (header_ = 0; header_ < headers.size(); ++header_)
        if (file_.Read(0, headers.at(header_).size()) == headers.at(header_))
            break;
    if (header_ == headers.size())
        Fail(QStringLiteral("son en-tête n'est pas celui de cette série (même commande, même "
                            "forme, %1) ; rien n'y a été ajouté")
                 .arg(formChoice));
    if (file_.Read(file_.Size() - 2, 2) != "\r\n" || !EndsOutsideQuotes())
        Fail(QStringLiteral("il ne finit pas par une ligne entière ; rien n'y a été ajouté"));
}

// A line end inside a quoted field ends no row: rows appended after it would be read as part of
// that field. The file is read in pieces, so that none of it need be held whole.
bool CsvFile::EndsOutsideQuotes() const {
    constexpr qsizetype Piece = 1 << 16;
    bool quoted = false;
    for (long long at = 0; at < file_.Size();) {
        const QByteArray piece = file_.Read(at, Piece);
        if (piece.isEmpty())
            return false;
        quoted ^= piece.count('"') % 2 != 0;
        at += piece.size();
    }
    return !quoted;
}

void CsvFile::Fail(const QString &why) const {
    throw Exception(QStringLiteral("%1 : %2").arg(Shown(path_), why));
}

void CsvFile::Row(const QByteArray &line) {
    file_.Append(line);
}
