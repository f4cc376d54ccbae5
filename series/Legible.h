#pragma once

#include <QByteArrayView>
#include <QString>

// Text from anywhere made safe to show on a terminal or in XML: characters as they are,
// backslashes doubled, \xHH for each byte of a control or format character, a non-character, or
// what is not UTF-8. Past `most` characters, "…" ends it.
QString Legible(QByteArrayView bytes, qsizetype most = -1);
