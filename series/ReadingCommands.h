#pragma once

#include "Exchange.h"

#include <QList>
#include <QString>

// The board's commands whose replies are readings, the ones worth repeating as a series, under
// the command line's names: a CSV file's "commande" column and a chart's title name them so,
// whichever program wrote them.
struct ReadingCommand {
    ExchangeId exchange = ExchangeId::Pressure;
    QString name;        // "pression"
    int maxArgument = 0; // the one argument's largest value (an address); 0: none
};

const QList<ReadingCommand> &ReadingCommands();
// The command line's name of a reading's exchange, e.g. "lire".
QString ReadingName(ExchangeId exchange);
// The command as typed with its numbers: "pression", "lire 300".
QString ReadingCommandText(const ReadingCommand &command, const QList<int> &numbers);
// The bytes written for a command's numbers `values`, each of which goes up to its maximum in
// `maxima`: a 16-bit number is two bytes, high byte first.
QList<int> ArgumentBytes(const QList<int> &values, const QList<int> &maxima);
