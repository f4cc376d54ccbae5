#include "KeptSettings.h"

#include "ComSettings.h"

#include <QStringList>
#include <cstdlib>
#include <termios.h>

namespace {

// How far the rate that a driver gives may be from the rate asked: both ends of a line sample
// each bit in its middle, and a few per cent apart they still agree on every bit of a character.
// Drivers that can only divide their clock (PL2303, CP210x) keep the rate they give.
constexpr int RateTolerancePercent = 2;

TParityBits ParityOfFlags(unsigned cflag) {
    if (!(cflag & PARENB))
        return TParityBits::prNone;
    if (cflag & CMSPAR)
        return cflag & PARODD ? TParityBits::prMark : TParityBits::prSpace;
    return cflag & PARODD ? TParityBits::prOdd : TParityBits::prEven;
}

QString DataBitsText(const LineModes &modes) {
    switch (modes.cflag & CSIZE) {
    case CS5:
        return QStringLiteral("5");
    case CS6:
        return QStringLiteral("6");
    case CS7:
        return QStringLiteral("7");
    }
    return QStringLiteral("8");
}

QString ParityText(const LineModes &modes) {
    return NameOf(ParityNames(), ParityOfFlags(modes.cflag));
}

// CSTOPB gives 1.5 stop bits with 5 data bits, 2 with more.
QString StopBitsText(const LineModes &modes) {
    if (!(modes.cflag & CSTOPB))
        return QStringLiteral("1");
    return (modes.cflag & CSIZE) == CS5 ? QStringLiteral("1.5") : QStringLiteral("2");
}

QString FlowText(const LineModes &modes) {
    QStringList on;
    if (modes.cflag & CRTSCTS)
        on << QStringLiteral("RTS/CTS");
    if (modes.iflag & IXON)
        on << QStringLiteral("XON/XOFF en émission");
    if (modes.iflag & IXOFF)
        on << QStringLiteral("XON/XOFF en réception");
    return on.isEmpty() ? QStringLiteral("aucun") : on.join(QStringLiteral(" et "));
}

unsigned DataBitsFlags(const LineModes &modes) {
    return modes.cflag & CSIZE;
}

unsigned ParityBitsFlags(const LineModes &modes) {
    return modes.cflag & PARENB ? modes.cflag & (PARENB | PARODD | CMSPAR) : 0;
}

unsigned StopBitsFlags(const LineModes &modes) {
    return modes.cflag & CSTOPB;
}

unsigned FlowFlags(const LineModes &modes) {
    return (modes.cflag & CRTSCTS) | (modes.iflag & (IXON | IXOFF));
}

// One property of the line that a driver may keep otherwise than asked, and still succeed.
struct LineAspect {
    const char *name; // in the error's detail
    bool frame;       // of the characters on a wire, which a pseudo-terminal does not have
    unsigned (*flags)(const LineModes &);
    QString (*text)(const LineModes &);
};

const LineAspect LineAspects[] = {
    {"bits de données", true, DataBitsFlags, DataBitsText},
    {"parité", true, ParityBitsFlags, ParityText},
    {"bits d'arrêt", false, StopBitsFlags, StopBitsText},
    {"contrôle de flux", false, FlowFlags, FlowText},
};

} // namespace

QString KeptOtherwise(const LineModes &asked, int askedRate, const LineModes &kept, int keptRate,
                      bool framed) {
    QStringList changes;
    if (std::abs(static_cast<long long>(keptRate) - askedRate) * 100 >
        static_cast<long long>(askedRate) * RateTolerancePercent)
        changes << QStringLiteral("vitesse %1 au lieu de %2").arg(keptRate).arg(askedRate);
    for (const LineAspect &aspect : LineAspects)
        if ((framed || !aspect.frame) && aspect.flags(kept) != aspect.flags(asked))
            changes << QStringLiteral("%1 %2 au lieu de %3")
                           .arg(QString::fromUtf8(aspect.name), aspect.text(kept),
                                aspect.text(asked));
    return changes.join(QStringLiteral(", "));
}
