/*
 * Puts the program's prefix on a text and prints it to stderr.
 */
#include "ErrorReport.h"

#include "Console.h"

void ReportError(const QString &text) {
    Print(stderr, QStringLiteral("velanor-cli : ") + text + QLatin1Char('\n'));
}
