#pragma once

#include "ComSettings.h"
#include "Exchange.h"
#include "ExchangeText.h"
#include "ExitStatus.h"

#include <QList>
#include <QString>
#include <QStringList>

// velanor-cli's options, commands, exit statuses, the statuses and columns of a series' CSV file
// and the limits the program keeps, once: the parser, --help, the manual page, the bash
// completion and the README's tables are all made from these lists.

enum class OptionId {
    Help,
    Version,
    Config,
    Port,
    BaudRate,
    DataBits,
    Parity,
    StopBits,
    FlowControl,
    Journal,
    Repeat,
    Duration,
    Interval,
    Csv,
    Spreadsheet,
    Append,
    Replace,
    Chart,
    StoreAddress,
    Supply,
};

// What an option's value is, for the completion: a file name, a port of the system, words from
// a list, or something typed (a number, a duration).
enum class ValueKind { None, File, Port, Number, Duration, Words };

// The commands an option goes with.
enum class Scope {
    Any,         // every command
    Line,        // those that open the port: the board's exchanges and conformite
    Series,      // the board's exchanges, one or a series
    Conformance, // conformite alone
};

enum class CommandKind { Exchange, Conformance, Ports, Chart };

struct OptionEntry {
    OptionId id;
    QString name;     // "--csv"
    QString argument; // "FICHIER"; empty for a switch
    ValueKind kind;
    Scope scope;
    QStringList words; // the values offered by the completion
    QString help;      // one paragraph for --help
    QString manual;    // the manual page's paragraph, in roff
};

struct CommandEntry {
    QString name;      // "turbine"
    QString arguments; // "on VITESSE": one entry for each form of a command
    CommandKind kind;
    ExchangeId exchange;
    QList<int> maxima; // the range of each number after the form's words
    QString help;
    QString manual;
};

struct StatusEntry {
    QString code; // "3", "128+N"
    QString help;
    QString manual;
};

const QList<OptionEntry> &Options();
const OptionEntry *FindOption(const QString &name);
const QList<CommandEntry> &Commands();
QStringList CommandNames(); // each command once, in the order of Commands()
bool GoesWith(Scope scope, CommandKind kind);
const QList<StatusEntry> &Statuses();
// "Pour une série : 1 si …, sinon 5 si …, sinon 0 …", from SeriesGravity.
QString SeriesRule();

// A status a series' row can have, and what it means where its name does not say it.
struct RowStatusEntry {
    ExchangeText::Result result;
    QString note;
};
const QList<RowStatusEntry> &RowStatuses();

// A column of a series' CSV file.
struct ColumnEntry {
    QString name; // as the header gives it, or, when not `named`, what stands for the columns
    bool named;
    QString help;
};
const QList<ColumnEntry> &CsvColumnEntries();

// A limit that the program keeps: what it bounds, and its value with its unit.
struct LimitEntry {
    QString what;
    QString value;
};
const QList<LimitEntry> &Limits();

// A line setting's words on the command line, the first ones shown in errors and in the help;
// the Setup dialog's English names are taken too.
template <typename Enum> struct Choice {
    const char *word;
    Enum value;
    bool shown = true;
};

extern const QList<Choice<TDataBits>> DataBitsChoices;
extern const QList<Choice<TParityBits>> ParityChoices;
extern const QList<Choice<TStopBits>> StopBitsChoices;
extern const QList<Choice<TFlowControl>> FlowChoices;

template <typename Enum> QStringList ShownWords(const QList<Choice<Enum>> &choices) {
    QStringList words;
    for (const Choice<Enum> &choice : choices)
        if (choice.shown)
            words << QString::fromUtf8(choice.word);
    return words;
}

// "a, b ou c"
QString Alternatives(QStringList words);

constexpr int MinBaudRate = 50;
constexpr int MaxBaudRate = 4000000;
