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

QString ReadingCommandText(const ReadingCommand &command, const QList<int> &arguments) {
    QStringList words = {command.name};
    for (const int argument : arguments)
        words << QString::number(argument);
    return words.join(QLatin1Char(' '));
}
