// The chart's files through the door (FileDoor.h), the same on every system.

#include "Chart.h"

#include "FileDoor.h"

void Chart::ReadCsv(const QString &path, qint64 maxBytes,
                    const std::function<void(QByteArrayView)> &piece) {
    FileDoor::ReadPieces(path, maxBytes,
                         QStringLiteral("fichier de plus de %1 Mo").arg(maxBytes >> 20), piece);
}

void Chart::Save(const QString &path, const QByteArray &svg) {
    FileDoor::Replace(path, svg);
}
