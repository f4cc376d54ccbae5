#pragma once

#include <QByteArray>

// Characters from the line as text that is safe to show: printable ASCII as it is, C escapes
// for line ends, quotes and backslashes, \xHH for every other byte, so that nothing the board
// sends can drive a terminal or a spreadsheet.
QByteArray Printable(const QByteArray &text);
