#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Windows' single-byte code page for Western Europe, the one in which the profile functions
// read and write the values of a file without a byte-order mark. Every byte stands for one
// character; the five bytes that the code page leaves free stand for the control characters of
// the same number, as Windows' own conversion makes them.
QString FromWindows1252(QByteArrayView bytes);
// Nothing when `text` holds a character that the code page lacks.
std::optional<QByteArray> ToWindows1252(QStringView text);
