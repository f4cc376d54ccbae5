/*
 * Orders port names by splitting each into a prefix and its trailing digits, which are compared as
 * a number.
 */
#include "SystemPorts.h"

#include <QRegularExpression>

bool PortComesBefore(const QString &a, const QString &b) {
    static const QRegularExpression split(QStringLiteral("^(.*?)([0-9]*)$"));
    const QRegularExpressionMatch ma = split.match(a);
    const QRegularExpressionMatch mb = split.match(b);
    const int byName = ma.captured(1).compare(mb.captured(1), Qt::CaseInsensitive);
    if (byName != 0)
        return byName < 0;
    // An empty or overflowing run of digits converts to 0, so "ttyX" and "ttyX0" tie here and the
    // lengths below decide.
    const qulonglong na = ma.captured(2).toULongLong();
    const qulonglong nb = mb.captured(2).toULongLong();
    if (na != nb)
        return na < nb;
    // "ttyX" before "ttyX0", "COM1" before "COM01": a strict order, whatever the list's order.
    return ma.captured(2).size() != mb.captured(2).size()
               ? ma.captured(2).size() < mb.captured(2).size()
               : a < b;
}
