/*
 * Keeps the one table that ties each reading exchange to its command name, and builds command text
 * and argument bytes for it.
 */
#include "ReadingCommands.h"

#include <QStringList>

const QList<ReadingCommand> &ReadingCommands() {
    static const QList<ReadingCommand> commands = {
        {ExchangeId::Pressure, QStringLiteral("pression")},
        {ExchangeId::Clock, QStringLiteral("heure")},
        {ExchangeId::Slaves, QStringLiteral("esclaves")},
        {ExchangeId::Reception, QStringLiteral("reception")},
        {ExchangeId::StorageRead, QStringLiteral("lire"), 65535},
    };
    return commands;
}

QString ReadingName(ExchangeId exchange) {
    for (const ReadingCommand &command : ReadingCommands())
        if (command.exchange == exchange)
            return command.name;
    return {};
}

QString ReadingCommandText(const ReadingCommand &command, const QList<int> &numbers) {
    QStringList words = {command.name};
    for (const int number : numbers)
        words << QString::number(number);
    return words.join(QLatin1Char(' '));
}

QList<int> ArgumentBytes(const QList<int> &values, const QList<int> &maxima) {
    QList<int> bytes;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // The maximum decides the width, not the value: with 65535, 300 gives 1 then 44, and 5
        // still gives 0 then 5. `maxima` needs an entry for each value.
        if (maxima.at(i) > 255)
            bytes << values.at(i) / 256;
        bytes << values.at(i) % 256;
    }
    return bytes;
}
