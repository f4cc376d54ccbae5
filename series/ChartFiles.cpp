// The chart's files through the door (FileDoor.h), the same on every system.

#include "Chart.h"

#include "FileDoor.h"

QByteArray Chart::ReadCsv(const QString &path, qint64 maxBytes) {
    return FileDoor::ReadFile(path, maxBytes,
                              QStringLiteral("fichier de plus de %1 Mo").arg(maxBytes >> 20));
}

void Chart::Save(const QString &path, const QByteArray &svg) {
    FileDoor::Replace(path, svg);
}
