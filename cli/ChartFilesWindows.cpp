// Windows: the chart's files through Qt, whose QSaveFile replaces the file in one step
// (MoveFileEx) after sending it to the disk (FlushFileBuffers).

#include "Chart.h"

#include "Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

[[noreturn]] void Fail(const QString &path, const QString &why) {
    throw Exception(QStringLiteral("%1 : %2").arg(path, why));
}

} // namespace

QByteArray Chart::ReadCsv(const QString &path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        Fail(path, file.errorString());
    if (file.isSequential())
        Fail(path, QStringLiteral("ce n'est pas un fichier ordinaire"));
    if (file.size() > maxBytes)
        Fail(path, QStringLiteral("fichier de plus de %1 Mo").arg(maxBytes >> 20));
    return file.read(maxBytes);
}

void Chart::Save(const QString &path, const QByteArray &svg) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size() || !file.commit())
        Fail(path, file.errorString());
}
