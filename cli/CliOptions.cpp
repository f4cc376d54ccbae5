/*
 * Turns the command line into a CliOptions value, without throwing for a wrong word: the first
 * error found is kept as text in its error field. Run walks the words once, giving those that
 * start with "--" to Option and setting the others aside; Command then reads these as the command,
 * its form and its numbers. The checks of options against each other come last, since they need
 * the mode that Command sets. The index next_ is shared, so that Value can consume the word after
 * an option.
 */
#include "CliOptions.h"

#include "Lockout.h"
#include "OptionTable.h"
#include "ReadingCommands.h"

#include <QMap>
#include <QRegularExpression>

namespace {

// Decimal, or hexadecimal after 0x or $.
std::optional<int> ParseNumber(const QString &text, int max) {
    // Stays false for a bare "0x" or "$", for stray characters and for a number too large for an
    // int, all of which give nullopt. "$1F" gives 31; max itself is accepted.
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    if (!ok || value < 0 || value > max)
        return std::nullopt;
    return value;
}

QString RangeError(const QString &text, int max) {
    return QStringLiteral("« %1 » n'est pas un nombre de 0 à %2").arg(text).arg(max);
}

// Serves for one command line: the members hold the progress of a single Run.
class Parser {
public:
    explicit Parser(const QStringList &arguments) : words_(arguments) {}
    CliOptions Run();

private:
    bool Option(const QString &word);
    void Duration(const OptionEntry &option, const QString &text);
    std::optional<int> Number(const QString &text, int max);
    void LineOption(OptionId id, const QString &text);
    template <typename Enum>
    std::optional<Enum> Choose(const QString &name, const QString &text,
                               const QList<Choice<Enum>> &choices);
    QString Value(const QString &name);
    void Command(const QStringList &words);
    void Exchange(const CommandEntry &form, const QStringList &values);
    void CheckFiles();
    // The first error wins, so later checks may run on half-filled options without hiding the real
    // cause.
    void Fail(const QString &error) {
        if (options_.error.isEmpty())
            options_.error = error;
    }

    QStringList words_;
    // The word being read. Value moves it on to take an option's value, and --help moves it to the
    // end.
    qsizetype next_ = 0;
    bool help_ = false;
    bool version_ = false;
    bool interval_ = false; // --intervalle given
    // Set by one of the three switches that Option looks up before the table.
    std::optional<CliOptions::Mode> hidden_;
    CliOptions options_;
};

CliOptions Parser::Run() {
    QStringList positional;
    for (; next_ < words_.size() && options_.error.isEmpty(); ++next_) {
        const QString &word = words_.at(next_);
        // A word with a single dash other than -h counts as positional: "-5" reaches ParseNumber,
        // which refuses it as negative.
        if (word.startsWith(QLatin1String("--")) || word == QLatin1String("-h")) {
            if (!Option(word))
                Fail(QStringLiteral("option inconnue : %1").arg(word));
        } else {
            positional << word;
        }
    }
    // These modes need no command, so they return before one is demanded. Help goes before a
    // hidden switch, and that before --version.
    if (help_ || version_ || hidden_) {
        options_.mode = help_     ? CliOptions::Mode::Help
                        : hidden_ ? *hidden_
                                  : CliOptions::Mode::Version;
        return options_;
    }
    if (options_.error.isEmpty())
        Command(positional);
    // The limit is LockoutPeriod but the message spells out 1 s: the two must be changed together.
    if (options_.intervalMs < LockoutPeriod.count())
        Fail(QStringLiteral("--intervalle ne peut pas être inférieur à 1 s : la carte a besoin "
                            "d'une seconde après chaque échange pour interroger ses esclaves"));
    // An interval is between the slots of a series: alone, it would be silently ignored.
    if (interval_ && !options_.Series())
        Fail(QStringLiteral("--intervalle va avec --duree ou --repeter"));
    // The chart command is refused a series too, but in CheckFiles with its other options.
    if (options_.Series() && (options_.mode == CliOptions::Mode::Conformance ||
                              options_.mode == CliOptions::Mode::Ports))
        Fail(QStringLiteral("%1 ne se répète pas").arg(options_.command));
    CheckFiles();
    // A file asked for with a single exchange makes it a series of one. Set last, so that the
    // checks above judge only what was typed: --intervalle alone is still refused.
    if ((!options_.csv.isEmpty() || !options_.chart.isEmpty()) && !options_.Series() &&
        options_.mode == CliOptions::Mode::Exchange)
        options_.repeat = 1;
    return options_;
}

// Returns false only for a name it does not know. A known option with a bad value returns true and
// reports through Fail, so Run does not call it unknown.
bool Parser::Option(const QString &word) {
    if (word == QLatin1String("-h"))
        return Option(QStringLiteral("--help"));
    // "--csv=a" is looked up as "--csv"; a word without "=" is its own name.
    const QString name = word.section(QLatin1Char('='), 0, 0);
    static const QMap<QString, CliOptions::Mode> hidden = {
        {QLatin1String(ManualSwitch), CliOptions::Mode::Manual},
        {QLatin1String(CompletionSwitch), CliOptions::Mode::Completion},
        {QLatin1String(ReadmeSwitch), CliOptions::Mode::Readme}};
    if (hidden.contains(name)) {
        hidden_ = hidden.value(name);
        return true;
    }
    const OptionEntry *option = FindOption(name);
    if (!option)
        return false;
    // Value may consume the next word, so it is called only for an option that takes an argument.
    const QString value = option->argument.isEmpty() ? QString() : Value(word);
    // No default: the compiler names an option of the table that is not read here.
    switch (option->id) {
    case OptionId::Help:
        help_ = true;
        // Ends the loop in Run: whatever follows --help is not read and cannot raise an error.
        next_ = words_.size();
        break;
    case OptionId::Version:
        version_ = true;
        break;
    case OptionId::Config:
        options_.config = value;
        break;
    case OptionId::Port:
        options_.port = value;
        break;
    case OptionId::Journal:
        options_.journal = value;
        break;
    case OptionId::Csv:
        options_.csv = value;
        break;
    case OptionId::Chart:
        options_.chart = value;
        break;
    case OptionId::Spreadsheet:
        options_.spreadsheet = true;
        break;
    case OptionId::Append:
        options_.append = true;
        break;
    case OptionId::Replace:
        options_.replace = true;
        break;
    case OptionId::Repeat:
        // Unreadable text becomes 0, so it meets the same refusal as a typed 0.
        options_.repeat = ParseNumber(value, 1000000000).value_or(0);
        if (options_.repeat < 1)
            Fail(QStringLiteral("--repeter attend un nombre d'échanges, pas « %1 »").arg(value));
        break;
    case OptionId::Duration:
    case OptionId::Interval:
        Duration(*option, value);
        break;
    case OptionId::StoreAddress:
        options_.storeAddress = Number(value, 65535);
        break;
    case OptionId::Supply:
        options_.supply = Number(value, 255);
        break;
    case OptionId::BaudRate:
    case OptionId::DataBits:
    case OptionId::Parity:
    case OptionId::StopBits:
    case OptionId::FlowControl:
        LineOption(option->id, value);
        break;
    }
    return true;
}

void Parser::Duration(const OptionEntry &option, const QString &text) {
    const auto ms = ParseDuration(text);
    if (!ms || *ms <= 0)
        Fail(QStringLiteral("%1 attend une durée comme 2s, 500ms, 10min ou 1h, pas « %2 »")
                 .arg(option.name, text));
    // Both options share this code. When the text is unreadable 1000 is stored, but the error is
    // already recorded and the first one stands.
    const bool interval = option.id == OptionId::Interval;
    (interval ? options_.intervalMs : options_.durationMs) = ms.value_or(1000);
    // Once true it stays true, even if --duree is read afterwards; Run needs it to refuse an
    // interval without a series.
    interval_ = interval_ || interval;
}

// ParseNumber with its refusal reported. It still returns nullopt after an error, so the caller
// can store the result without a test.
std::optional<int> Parser::Number(const QString &text, int max) {
    const auto value = ParseNumber(text, max);
    if (!value)
        Fail(RangeError(text, max));
    return value;
}

void Parser::LineOption(OptionId id, const QString &text) {
    switch (id) {
    case OptionId::BaudRate: {
        // ParseNumber checks only from 0 to the maximum, so the lower limit is tested here.
        const auto rate = ParseNumber(text, MaxBaudRate);
        if (!rate || *rate < MinBaudRate)
            Fail(QStringLiteral("--vitesse attend une vitesse en bauds de %1 à %2, pas « %3 »")
                     .arg(MinBaudRate)
                     .arg(MaxBaudRate)
                     .arg(text));
        options_.baudRate = rate;
        break;
    }
    case OptionId::DataBits:
        options_.dataBits = Choose(QStringLiteral("--bits"), text, DataBitsChoices);
        break;
    case OptionId::Parity:
        options_.parity = Choose(QStringLiteral("--parite"), text, ParityChoices);
        break;
    case OptionId::StopBits:
        options_.stopBits = Choose(QStringLiteral("--arret"), text, StopBitsChoices);
        break;
    case OptionId::FlowControl:
        options_.flowControl = Choose(QStringLiteral("--controle"), text, FlowChoices);
        break;
    default:
        break;
    }
}

template <typename Enum>
std::optional<Enum> Parser::Choose(const QString &name, const QString &text,
                                   const QList<Choice<Enum>> &choices) {
    // Case is ignored. The refusal lists its words from the same table, so a choice added there is
    // both accepted and shown.
    for (const Choice<Enum> &choice : choices)
        if (text.compare(QString::fromUtf8(choice.word), Qt::CaseInsensitive) == 0)
            return choice.value;
    Fail(QStringLiteral("%1 attend %2, pas « %3 »")
             .arg(name, Alternatives(ShownWords(choices)), text));
    return std::nullopt;
}

// The options of the CSV file and the chart, against each other and the command.
void Parser::CheckFiles() {
    // Also true for the chart command, since Command stores its input file in csv. --ajouter and
    // the like therefore pass the second test with it, and need the last one to be refused.
    const bool table = !options_.csv.isEmpty();
    if (options_.append && options_.replace)
        Fail(QStringLiteral("--ajouter et --remplacer s'excluent"));
    if ((options_.append || options_.replace || options_.spreadsheet) && !table)
        Fail(QStringLiteral("--ajouter, --remplacer et --tableur vont avec --csv"));
    if (options_.mode == CliOptions::Mode::Conformance && (table || !options_.chart.isEmpty()))
        Fail(QStringLiteral("conformite n'écrit ni CSV ni graphique"));
    if (options_.mode == CliOptions::Mode::Chart &&
        (options_.Series() || options_.append || options_.replace || options_.spreadsheet))
        Fail(QStringLiteral("graphique ne prend que ses deux fichiers"));
}

// The value of an option, after "=" or as the next word. An empty one is refused: it would leave
// the option's default in place, as if the option had not been given.
QString Parser::Value(const QString &word) {
    QString value;
    if (word.contains(QLatin1Char('=')))
        value = word.section(QLatin1Char('='), 1);
    else if (next_ + 1 < words_.size())
        value = words_.at(++next_);
    if (value.isEmpty())
        Fail(QStringLiteral("%1 attend une valeur").arg(word.section(QLatin1Char('='), 0, 0)));
    return value;
}

// The forms of the command `name` whose literal words ("on", "off") are those typed after it.
QList<const CommandEntry *> Forms(const QString &name) {
    // The pointers lead to the entries of Commands() itself, so that list must outlive them.
    QList<const CommandEntry *> forms;
    for (const CommandEntry &command : Commands())
        if (command.name == name)
            forms << &command;
    return forms;
}

// How many words of a form's arguments are typed as they are, before its numbers.
qsizetype LiteralWords(const CommandEntry &command) {
    // A word counts as literal when it has no capitals, so the table must write its placeholders
    // in capitals: "on N" has one literal word, "N" none.
    const QStringList words = command.arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::count_if(words.begin(), words.end(),
                         [](const QString &word) { return word == word.toLower(); });
}

void Parser::Command(const QStringList &words) {
    if (words.isEmpty())
        return Fail(QStringLiteral("commande manquante"));
    const QString &name = words.first();
    // Kept as typed, joined by spaces; Run names the command this way when it refuses to repeat
    // it.
    options_.command = words.join(QLatin1Char(' '));
    const QList<const CommandEntry *> forms = Forms(name);
    if (forms.isEmpty())
        return Fail(QStringLiteral("commande inconnue : %1").arg(name));
    const CommandEntry *form = forms.first();
    // With several forms, the word after the name decides, compared exactly, case included. If
    // that word is missing, value(1) is empty and matches only a form without arguments; otherwise
    // the error lists every form.
    if (forms.size() > 1) {
        QStringList shown;
        form = nullptr;
        for (const CommandEntry *candidate : forms) {
            shown << candidate->arguments;
            if (candidate->arguments.section(QLatin1Char(' '), 0, 0) == words.value(1))
                form = candidate;
        }
        if (!form)
            return Fail(QStringLiteral("%1 attend %2").arg(name, Alternatives(shown)));
    }
    switch (form->kind) {
    case CommandKind::Chart:
        options_.mode = CliOptions::Mode::Chart;
        // The command's name counts as one of the three words.
        if (words.size() != 3)
            return Fail(QStringLiteral("graphique attend un fichier CSV et un fichier SVG"));
        options_.csv = words.at(1);
        options_.chart = words.at(2);
        return;
    case CommandKind::Conformance:
    case CommandKind::Ports:
        options_.mode = form->kind == CommandKind::Ports ? CliOptions::Mode::Ports
                                                         : CliOptions::Mode::Conformance;
        if (words.size() > 1)
            Fail(QStringLiteral("%1 ne prend pas d'argument").arg(name));
        return;
    case CommandKind::Exchange:
        options_.mode = CliOptions::Mode::Exchange;
        // Drops the name and the literal words, leaving the numbers: for a form "on N", the words
        // "name on 5" leave just "5".
        return Exchange(*form, words.mid(1 + LiteralWords(*form)));
    }
}

void Parser::Exchange(const CommandEntry &form, const QStringList &values) {
    options_.exchange = form.exchange;
    // One upper limit per argument, so its length is also the number of arguments expected.
    const QList<int> &maxima = form.maxima;
    if (values.size() != maxima.size())
        return Fail(QStringLiteral("%1 attend %2 argument(s)").arg(form.name).arg(maxima.size()));
    QList<int> numbers;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto value = ParseNumber(values.at(i), maxima.at(i));
        if (!value)
            return Fail(RangeError(values.at(i), maxima.at(i)));
        numbers << *value;
    }
    // Reached only when every value was accepted, so numbers and maxima have the same length and
    // order.
    options_.arguments = ArgumentBytes(numbers, maxima);
}

} // namespace

CliOptions CliOptions::Parse(const QStringList &arguments) {
    return Parser(arguments).Run();
}

std::optional<qint64> ParseDuration(const QString &text) {
    // Nine digits at most keep the product within 64 bits: even 999999999 hours is about 3.6e15
    // ms. Units are in lower case, and "5m" is refused.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,9})(ms|s|min|h)?$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 number = match.captured(1).toLongLong();
    const QString unit = match.captured(2);
    // No unit means seconds: "90" gives 90000 and "10min" 600000. Zero is accepted here;
    // Parser::Duration refuses it.
    const qint64 scale = unit == QLatin1String("ms")    ? 1
                         : unit == QLatin1String("min") ? 60000
                         : unit == QLatin1String("h")   ? 3600000
                                                        : 1000;
    return number * scale;
}
