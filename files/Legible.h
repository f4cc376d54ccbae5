#pragma once

#include <QByteArrayView>
#include <QString>

// Text from anywhere made safe to show on a terminal, in a journal, a message box or XML:
// characters as they are, backslashes doubled, \xHH for each byte of a control or format
// character, a non-character, or what is not UTF-8. Past `most` characters, "…" ends it.
QString Legible(QByteArrayView bytes, qsizetype most = -1);

// A name that comes from a file or a user (a path, a port name, a value of the settings file),
// escaped as Legible escapes text before it goes into any message, but with its backslashes as
// they are: on Windows they part a path's folders.
QString Shown(const QString &name);
