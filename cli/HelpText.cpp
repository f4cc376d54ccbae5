/*
 * Renders the tables of OptionTable in four formats: wrapped plain text, roff, Markdown and bash
 * assignments. Usage, ManualSections, ReadmeTables and CompletionWords each walk the tables in
 * their order and pass the entries through the small helpers of their format, so a new table entry
 * shows up without a change here. Plain help that goes to roff or Markdown is escaped on the way,
 * while an entry's manual text is already roff and is copied as it stands. Nothing is printed or
 * kept between calls: the caller gets one finished string.
 */
#include "HelpText.h"

#include "CliOptions.h"
#include "OptionTable.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr qsizetype Width = 80;
constexpr qsizetype HelpColumn = 27;
constexpr qsizetype StatusColumn = 9;

const char Numbers[] = "Les nombres s'écrivent en décimal, ou en hexadécimal après 0x ou $.";
const char Durations[] = "Les durées s'écrivent 500ms, 2s, 10min ou 1h.";

// The words of `text` that a line may not separate, French guillemets and double punctuation
// kept with their neighbour: "« Setup »" is one word.
QStringList Unbreakable(const QString &text) {
    QStringList words;
    // True just after an opening guillemet, so that the next word joins it. "la boîte « Setup » :"
    // gives "la", "boîte" and "« Setup » :". Runs of blanks count as one.
    bool glue = false;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        static const QStringList after = {QStringLiteral("»"), QStringLiteral(":"),
                                          QStringLiteral(";"), QStringLiteral("?")};
        if (!words.isEmpty() && (glue || after.contains(word)))
            words.last() += QLatin1Char(' ') + word;
        else
            words << word;
        glue = word == QStringLiteral("«");
    }
    return words;
}

// `out`, a line begun, then `text` in lines of Width columns at most, those after the first
// from `indent`, and the end of the line.
QString Wrapped(QString out, const QString &text, qsizetype indent) {
    // The column is the size of the whole of `out`, so what is passed in must hold no line break.
    qsizetype column = out.size();
    bool first = true;
    for (const QString &word : Unbreakable(text)) {
        // The 1 is the blank before the word: at column 75 a word of 4 characters ends at 80 and
        // stays, one of 5 goes to the next line. The first word never breaks, even if too long, so
        // the text starts beside its term.
        if (!first && column + 1 + word.size() > Width) {
            out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
        } else if (!first) {
            out += QLatin1Char(' ');
            ++column;
        }
        out += word;
        column += word.size();
        first = false;
    }
    return out + QLatin1Char('\n');
}

// "  TERM" then `text` from `indent`.
QString Entry(const QString &term, const QString &text, qsizetype indent = HelpColumn) {
    QString out = QStringLiteral("  ") + term;
    // With the indent at 27, "--port NOM" makes 12 characters and gets 15 blanks. A term of more
    // than 23 characters leaves no room for two blanks, so its text starts past the indent and
    // only the following lines come back to it.
    out += out.size() + 2 <= indent ? QString(indent - out.size(), QLatin1Char(' '))
                                    : QStringLiteral("  ");
    return Wrapped(out, text, indent);
}

QStringList RowStatusNames() {
    QStringList names;
    for (const RowStatusEntry &status : RowStatuses())
        names << ExchangeText::Name(status.result);
    return names;
}

QString Term(const QString &name, const QString &argument) {
    return argument.isEmpty() ? name : name + QLatin1Char(' ') + argument;
}

QString Escape(QString text) {
    // Backslashes go first: done second, this would also change those just put before the hyphens.
    // "--csv" comes out as "\-\-csv".
    return text.replace(QLatin1Char('\\'), QLatin1String("\\e"))
        .replace(QLatin1Char('-'), QLatin1String("\\-"));
}

// A plain text of the table in roff, its guillemets kept with what they quote.
QString Roff(const QString &text) {
    // Escape has to run before the guillemets are replaced, or it would change the backslashes of
    // their roff names. The blank inside each guillemet becomes an unbreakable one.
    return Escape(text)
        .replace(QStringLiteral("« "), QLatin1String("\\(Fo\\~"))
        .replace(QStringLiteral(" »"), QLatin1String("\\~\\(Fc"));
}

// A term of the manual page: its words as typed in bold, what the user chooses in italics.
QString ManualTerm(const QString &bold, const QString &italic) {
    if (italic.isEmpty())
        return QStringLiteral(".B %1\n").arg(Escape(bold));
    // .BI sets its arguments end to end, so the blank between the bold and the italic part has to
    // be inside the first quotes.
    return QStringLiteral(".BI \"%1 \" \"%2\"\n").arg(Escape(bold), Escape(italic));
}

// A command's words split where its arguments start: "turbine on" and "VITESSE".
std::pair<QString, QString> CommandTerm(const CommandEntry &command) {
    QStringList bold = {command.name};
    QStringList words = command.arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A word equal to its own lower case is typed as it stands; the first that is not ends the
    // bold part. "on VITESSE" gives "turbine on" and "VITESSE"; "ADRESSE OCTET" adds nothing to
    // the name.
    while (!words.isEmpty() && words.first() == words.first().toLower())
        bold << words.takeFirst();
    return {bold.join(QLatin1Char(' ')), words.join(QLatin1Char(' '))};
}

// `text` as one word of bash.
QString ShellQuoted(QString text) {
    // A single-quoted bash word cannot hold a quote, so each one closes the word, adds an escaped
    // quote and opens it again: "d'arrêt" becomes 'd'\''arrêt'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("'\\''")) +
           QLatin1Char('\'');
}

// A plain text of the table in a Markdown table's cell: the options it names as code.
QString Markdown(QString text) {
    static const QRegularExpression option(QStringLiteral("(--[a-z]+)"));
    // A bare "|" would end the cell.
    return text.replace(QLatin1Char('|'), QLatin1String("\\|"))
        .replace(option, QStringLiteral("`\\1`"));
}

QString MarkdownRow(const QString &first, const QString &second) {
    return QStringLiteral("| %1 | %2 |\n").arg(first, second);
}

QString MarkdownHeading(const QString &first, const QString &second) {
    return MarkdownRow(first, second) + MarkdownRow(QStringLiteral("---"), QStringLiteral("---"));
}

// One of the README's blocks, between the comments that readme.sh finds it by.
QString ReadmeBlock(const QString &name, const QString &text) {
    return QStringLiteral("<!-- velanor-cli %1 : %2 -->\n\n%3\n<!-- fin : %2 -->\n")
        .arg(QLatin1String(ReadmeSwitch), name, text);
}

QString KindWord(ValueKind kind) {
    switch (kind) {
    case ValueKind::File:
        return QStringLiteral("file");
    case ValueKind::Port:
        return QStringLiteral("port");
    case ValueKind::None:
    case ValueKind::Number:
    case ValueKind::Duration:
    case ValueKind::Words:
        break;
    }
    return QStringLiteral("words");
}

} // namespace

QString Usage() {
    QString out = QStringLiteral(
        "Usage : velanor-cli [OPTIONS] COMMANDE [ARGUMENTS]\n"
        "Commande la carte gestion par la liaison série, un échange par appel, comme les\n"
        "boutons de la fenêtre de velanor.\n\nCommandes :\n");
    for (const CommandEntry &command : Commands())
        out += Entry(Term(command.name, command.arguments), command.help);
    out += QString::fromUtf8(Numbers) + QStringLiteral("\n\nOptions :\n");
    for (const OptionEntry &option : Options())
        out += Entry(Term(option.name, option.argument), option.help);
    // The literal goes on from the line of the durations and is broken by hand, not by Wrapped, so
    // a change to it has to keep the 80 columns itself.
    out += QString::fromUtf8(Durations) + QStringLiteral(R"( Les réglages de la ligne donnés
ici passent avant ceux du fichier de configuration. Le port vient de --port,
sinon du fichier ; sans l'un ni l'autre, rien n'est ouvert.

Avant chaque échange, les caractères venus hors de tout échange sont écartés,
notés au journal et comptés dans la colonne « écartés ». Ceux venus après une
réponse, pendant la seconde de repos de la carte, rendent la ligne « douteux » et
sont ajoutés à son « reçu » ; elle garde les valeurs lues.

)");
    out += Wrapped(QString(), "Statuts d'une ligne : " + RowStatusNames().join(", ") + '.', 0);
    out += QStringLiteral("\nCodes de sortie :\n");
    for (const StatusEntry &status : Statuses())
        out += Entry(status.code, status.help, StatusColumn);
    return out + Wrapped(QString(), SeriesRule(), 0);
}

QString ManualSections() {
    QString out = QStringLiteral(".SH COMMANDES\n");
    for (const CommandEntry &command : Commands()) {
        const auto [bold, italic] = CommandTerm(command);
        out += QStringLiteral(".TP\n") + ManualTerm(bold, italic) + command.manual + '\n';
    }
    out += QStringLiteral(".PP\n") + Escape(QString::fromUtf8(Numbers)) +
           QStringLiteral("\n.SH OPTIONS\n");
    for (const OptionEntry &option : Options())
        out += QStringLiteral(".TP\n") + ManualTerm(option.name, option.argument) + option.manual +
               '\n';
    out += QStringLiteral(".PP\n") + QString::fromUtf8(Durations) +
           QStringLiteral("\n.SH \"COLONNES DU CSV\"\n");
    for (const ColumnEntry &column : CsvColumnEntries())
        out += QStringLiteral(".TP\n") + (column.named ? ".B" : ".I") +
               QStringLiteral(" \"%1\"\n%2\n").arg(Escape(column.name), Roff(column.help));
    out += QStringLiteral(".SH \"CODE DE RETOUR\"\n");
    // Splits the digits and plus signs from the rest, so that a code such as "128+N" prints its
    // number in bold and N in italics; a plain "4" leaves the second part empty and takes .B
    // alone.
    static const QRegularExpression split(QStringLiteral("^([0-9+]*)(.*)$"));
    for (const StatusEntry &status : Statuses()) {
        const auto match = split.match(status.code);
        out += QStringLiteral(".TP\n") +
               (match.captured(2).isEmpty()
                    ? QStringLiteral(".B %1\n").arg(status.code)
                    : QStringLiteral(".BI %1 %2\n").arg(match.captured(1), match.captured(2))) +
               status.manual + '\n';
    }
    return out + QStringLiteral(".PP\n") + Roff(SeriesRule()) + '\n';
}

QString ReadmeTables() {
    QStringList commands;
    for (const CommandEntry &command : Commands())
        commands << '`' + Term(command.name, command.arguments) + '`';
    QString statuses = MarkdownHeading(QStringLiteral("Code de sortie"), QStringLiteral("Sens"));
    for (const StatusEntry &status : Statuses())
        statuses += MarkdownRow(status.code, Markdown(status.help));
    QString columns = MarkdownHeading(QStringLiteral("Colonne"), QStringLiteral("Contenu"));
    for (const ColumnEntry &column : CsvColumnEntries())
        columns += MarkdownRow(column.named ? '`' + column.name + '`' : column.name,
                               Markdown(column.help));
    QString limits = MarkdownHeading(QStringLiteral("Limite"), QStringLiteral("Valeur"));
    for (const LimitEntry &limit : Limits())
        limits += MarkdownRow(Markdown(limit.what), limit.value);
    return ReadmeBlock(QStringLiteral("commandes"),
                       "Commandes : " + commands.join(QStringLiteral(", ")) + ".\n") +
           ReadmeBlock(QStringLiteral("codes de sortie"),
                       statuses + '\n' + Markdown(SeriesRule()) + '\n') +
           ReadmeBlock(QStringLiteral("colonnes du CSV"), columns) +
           ReadmeBlock(QStringLiteral("limites"), limits);
}

QString CompletionWords() {
    QStringList valued, switches;
    QString kinds, words, scopes;
    // --csv, with an argument, goes to the valued list and --help to the switches. Only options
    // that take a file, a port or a listed word get a kind; --repeter, whose number has nothing to
    // propose, has none.
    for (const OptionEntry &option : Options()) {
        (option.argument.isEmpty() ? switches : valued) << option.name;
        if (option.kind == ValueKind::File || option.kind == ValueKind::Port ||
            !option.words.isEmpty())
            kinds += QStringLiteral(" [%1]=%2").arg(option.name, KindWord(option.kind));
        if (!option.words.isEmpty())
            words +=
                QStringLiteral(" [%1]=%2").arg(option.name, ShellQuoted(option.words.join(' ')));
    }
    QMap<QString, QStringList> firstWords; // "turbine": on, off
    for (const CommandEntry &command : Commands()) {
        // Both arguments of this command are files, so one kind under its name is enough.
        if (command.kind == CommandKind::Chart)
            kinds += QStringLiteral(" [%1]=file").arg(command.name);
        // The second bold word is a choice under the first: the two turbine entries give "turbine"
        // the words on and off.
        const QString bold = CommandTerm(command).first;
        if (bold != command.name)
            firstWords[command.name] << bold.section(QLatin1Char(' '), 1, 1);
    }
    for (auto command = firstWords.cbegin(); command != firstWords.cend(); ++command) {
        kinds += QStringLiteral(" [%1]=words").arg(command.key());
        words += QStringLiteral(" [%1]=%2").arg(command.key(), ShellQuoted(command->join(' ')));
    }
    for (const QString &name : CommandNames()) {
        QStringList goes;
        // The name comes from Commands(), so the search finds an entry and its result can be read
        // directly. The first entry decides for the name, so entries that share a name must share
        // their kind.
        const CommandKind kind =
            std::find_if(Commands().begin(), Commands().end(), [&](const CommandEntry &command) {
                return command.name == name;
            })->kind;
        for (const OptionEntry &option : Options())
            if (GoesWith(option.scope, kind))
                goes << option.name;
        scopes += QStringLiteral(" [%1]=%2").arg(name, ShellQuoted(goes.join(' ')));
    }
    // Each piece of the three arrays starts with a blank, hence the trimming. arg() with several
    // texts replaces the markers in one pass, so a "%1" inside a value would stay as it is.
    return QStringLiteral("_velanor_cli_commands=%1\n_velanor_cli_valued=%2\n"
                          "_velanor_cli_switches=%3\n"
                          "declare -gA _velanor_cli_kinds=(%4)\n"
                          "declare -gA _velanor_cli_words=(%5)\n"
                          "declare -gA _velanor_cli_options_of=(%6)\n")
        .arg(ShellQuoted(CommandNames().join(' ')), ShellQuoted(valued.join(' ')),
             ShellQuoted(switches.join(' ')), kinds.trimmed(), words.trimmed(), scopes.trimmed());
}
