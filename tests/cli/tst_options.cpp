// velanor-cli's command line on its own: what each option of the table does to the parsed
// options, what the parser refuses and how the program reports it, and that --help and the
// manual page name every option of the table.

#include "CliOptions.h"
#include "ComSettings.h"
#include "ExitStatus.h"
#include "HelpText.h"
#include "OptionTable.h"
#include "Program.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <unistd.h>

namespace {

// An unset value prints as "-", which no number prints as, so an option left out stays distinct
// from one given as 0.
template <typename T> QString Shown(const std::optional<T> &value) {
    return value ? QString::number(*value) : QStringLiteral("-");
}

// Settings with a name table print as the name, not the enum's number, so a row can say parity=Odd
// or stopBits=1.5. An unset setting prints "-", as in the overload above.
template <typename Enum> QString Shown(const QStringList &names, const std::optional<Enum> &value) {
    return value ? NameOf(names, *value) : QStringLiteral("-");
}

// Every field of the parsed options as "name=value".
QMap<QString, QString> Fields(const CliOptions &o) {
    // Argument bytes print in decimal, separated by blanks: the word 0x1234 of "turbine on" shows
    // as "18 52".
    QStringList bytes;
    for (int byte : o.arguments)
        bytes << QString::number(byte);
    // A field added to CliOptions has to be added here too, or Effects cannot see it change and
    // the accepted rows pass without noticing. The order of the entries does not matter, since
    // QMap sorts them by key.
    return {
        {"mode", QString::number(static_cast<int>(o.mode))},
        {"exchange", QString::number(static_cast<int>(o.exchange))},
        {"arguments", bytes.join(' ')},
        {"command", o.command},
        {"config", o.config},
        {"port", o.port},
        {"journal", o.journal},
        {"csv", o.csv},
        {"spreadsheet", QString::number(o.spreadsheet)},
        {"append", QString::number(o.append)},
        {"replace", QString::number(o.replace)},
        {"chart", o.chart},
        {"repeat", QString::number(o.repeat)},
        {"duration", QString::number(o.durationMs)},
        {"interval", QString::number(o.intervalMs)},
        {"storeAddress", Shown(o.storeAddress)},
        {"supply", Shown(o.supply)},
        {"baudRate", Shown(o.baudRate)},
        {"dataBits", Shown(DataBitsNames(), o.dataBits)},
        {"parity", Shown(ParityNames(), o.parity)},
        {"stopBits", Shown(StopBitsNames(), o.stopBits)},
        {"flowControl", Shown(FlowControlNames(), o.flowControl)},
        {"error", o.error},
    };
}

// The fields in which `arguments` differ from a bare "echo", each as "name=value", in order.
QStringList Effects(const QStringList &arguments) {
    // The baseline is a full parse, not a default-constructed object, so whatever "echo" itself
    // sets, such as command=echo, cancels out and rows built on "echo" need not list it.
    const QMap<QString, QString> plain = Fields(CliOptions::Parse({"echo"}));
    const QMap<QString, QString> parsed = Fields(CliOptions::Parse(arguments));
    QStringList effects;
    // Fields gives both maps the same keys, so walking one of them finds every difference. The
    // walk is in alphabetical order of the keys, which is why the expected lists put "csv=" before
    // "repeat=" whatever the order on the command line.
    for (auto field = parsed.cbegin(); field != parsed.cend(); ++field)
        if (plain.value(field.key()) != *field)
            effects << field.key() + '=' + *field;
    return effects;
}

// Has to write the mode exactly as Fields does, key and number alike, since the two strings are
// compared as they are.
QString Mode(CliOptions::Mode mode) {
    return "mode=" + QString::number(static_cast<int>(mode));
}

// The counterpart of Mode for the "exchange" entry, under the same constraint: same key, same
// integer conversion as in Fields.
QString ExchangeOf(ExchangeId id) {
    return "exchange=" + QString::number(static_cast<int>(id));
}

// What the program writes on one of its standard streams while `run` runs.
template <typename Run> QByteArray Captured(int stream, Run run) {
    // The descriptor itself is redirected, so output is caught whether it goes through stdio or
    // straight to the descriptor. If the file cannot be opened, `run` is not called and the text
    // returned below makes the caller's comparison fail.
    QTemporaryFile file;
    if (!file.open())
        return "(no temporary file)";
    // Text buffered before the call has to leave now, towards the real stream; otherwise it would
    // be flushed into the file and counted as output of `run`.
    std::fflush(nullptr);
    const int saved = dup(stream);
    dup2(file.handle(), stream);
    run();
    // What `run` left in the stdio buffers has to reach the file before the descriptor is
    // restored, or it would be missing from the result and appear on the real stream.
    std::fflush(nullptr);
    dup2(saved, stream);
    // The stream has its own descriptor again, so the saved duplicate is closed; without this
    // every call would use up one more descriptor.
    close(saved);
    // Descriptors duplicated from one another share a single file offset, which the writes of
    // `run` left at the end, so reading has to start with a rewind.
    file.seek(0);
    return file.readAll();
}

// The columns of --help's entries: where their text starts, and the width of its lines.
constexpr qsizetype TextColumn = 27;
// Applies to the lines of --help that begin with two blanks, and counts characters rather than
// UTF-8 bytes, so an accented letter takes one column.
constexpr qsizetype Columns = 80;

} // namespace

// QTest pairs each test slot with the "_data" slot of the same name and runs the test once per
// row. Renaming one without the other leaves QFETCH with no data to fetch.
// helpAndManualNameEveryOption has no table and loops over the options itself.
class TestOptions : public QObject {
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void helpAndManualNameEveryOption();
    void statusTellsWhatEndedTheRun_data();
    void statusTellsWhatEndedTheRun();
};

// Each row gives a command line and the complete list of fields it changes. An entry missing from
// the list fails the row just as a wrong value does, so side effects such as "repeat=1" have to be
// written out, in alphabetical order of the keys.
void TestOptions::accepted_data() {
    using M = CliOptions::Mode;
    // Column names and types have to match the QFETCH calls in the test that reads them.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("effects"); // against a bare "echo", in the fields' order
    const QString conformance = Mode(M::Conformance);

    QTest::newRow("--config") << QStringList{"--config", "banc.ini", "echo"}
                              << QStringList{"config=banc.ini"};
    // The option ends at the first "="; a later one belongs to the value, so the file name here is
    // "banc=2.ini".
    QTest::newRow("--config=") << QStringList{"--config=banc=2.ini", "echo"}
                               << QStringList{"config=banc=2.ini"};
    QTest::newRow("--port") << QStringList{"echo", "--port", "/dev/ttyUSB0"}
                            << QStringList{"port=/dev/ttyUSB0"};
    QTest::newRow("--vitesse") << QStringList{"--vitesse", "115200", "echo"}
                               << QStringList{"baudRate=115200"};
    QTest::newRow("--vitesse lowest")
        << QStringList{"--vitesse=50", "echo"} << QStringList{"baudRate=50"};
    // 0x3D0900 is 61 * 65536 + 2304 = 4000000. With the row of 50 above, it shows that both ends
    // of the range are accepted; the refused rows take 49 and 4000001.
    QTest::newRow("--vitesse highest in hexadecimal")
        << QStringList{"--vitesse", "0x3D0900", "echo"} << QStringList{"baudRate=4000000"};
    // "$" introduces hexadecimal as "0x" does: $4B00 is 75 * 256 = 19200.
    QTest::newRow("--vitesse after $")
        << QStringList{"--vitesse", "$4B00", "echo"} << QStringList{"baudRate=19200"};
    QTest::newRow("--bits") << QStringList{"--bits", "5", "echo"} << QStringList{"dataBits=5"};
    QTest::newRow("--parite") << QStringList{"--parite", "impaire", "echo"}
                              << QStringList{"parity=Odd"};
    QTest::newRow("--parite in English, any case")
        << QStringList{"--parite", "SPACE", "echo"} << QStringList{"parity=Space"};
    QTest::newRow("--arret 1,5") << QStringList{"--arret", "1,5", "echo"}
                                 << QStringList{"stopBits=1.5"};
    QTest::newRow("--arret 1.5") << QStringList{"--arret", "1.5", "echo"}
                                 << QStringList{"stopBits=1.5"};
    QTest::newRow("--controle") << QStringList{"--controle", "materiel", "echo"}
                                << QStringList{"flowControl=Hardware"};
    QTest::newRow("--controle accented")
        << QStringList{"--controle", "matériel", "echo"} << QStringList{"flowControl=Hardware"};
    QTest::newRow("--controle logiciel")
        << QStringList{"--controle", "logiciel", "echo"} << QStringList{"flowControl=Software"};
    QTest::newRow("--journal") << QStringList{"echo", "--journal", "ligne.log"}
                               << QStringList{"journal=ligne.log"};
    QTest::newRow("--repeter") << QStringList{"echo", "--repeter", "3"} << QStringList{"repeat=3"};
    QTest::newRow("--repeter in hexadecimal")
        << QStringList{"echo", "--repeter", "0x10"} << QStringList{"repeat=16"};
    QTest::newRow("--duree in seconds")
        << QStringList{"echo", "--duree", "2s"} << QStringList{"duration=2000"};
    // A number without a unit counts as seconds, so 5 gives 5000 ms.
    QTest::newRow("--duree bare number")
        << QStringList{"echo", "--duree", "5"} << QStringList{"duration=5000"};
    QTest::newRow("--duree in ms")
        << QStringList{"echo", "--duree", "500ms"} << QStringList{"duration=500"};
    QTest::newRow("--duree in minutes")
        << QStringList{"echo", "--duree", "10min"} << QStringList{"duration=600000"};
    QTest::newRow("--duree in hours")
        << QStringList{"echo", "--duree", "1h"} << QStringList{"duration=3600000"};
    QTest::newRow("--intervalle with --repeter")
        << QStringList{"echo", "--repeter", "2", "--intervalle", "2s"}
        << QStringList{"interval=2000", "repeat=2"};
    // No "interval=" is expected although the option is given: 1000 ms is what a bare "echo"
    // already has, so the field does not differ. It is also the shortest interval accepted, 999ms
    // being refused below.
    QTest::newRow("--intervalle of 1 s with --duree")
        << QStringList{"echo", "--intervalle", "1000ms", "--duree", "1min"}
        << QStringList{"duration=60000"};
    // An output file without --repeter or --duree sets the repeat count to 1. The rows below show
    // that an explicit count takes precedence, and that with --duree the count stays as for a bare
    // "echo".
    QTest::newRow("--csv makes one row")
        << QStringList{"echo", "--csv", "serie.csv"} << QStringList{"csv=serie.csv", "repeat=1"};
    QTest::newRow("--csv on the standard output, --tableur")
        << QStringList{"echo", "--csv", "-", "--tableur"}
        << QStringList{"csv=-", "repeat=1", "spreadsheet=1"};
    QTest::newRow("--ajouter") << QStringList{"echo", "--csv", "s.csv", "--ajouter"}
                               << QStringList{"append=1", "csv=s.csv", "repeat=1"};
    QTest::newRow("--remplacer") << QStringList{"echo", "--csv", "s.csv", "--remplacer"}
                                 << QStringList{"csv=s.csv", "repeat=1", "replace=1"};
    QTest::newRow("--csv of a series") << QStringList{"echo", "--csv", "s.csv", "--repeter", "4"}
                                       << QStringList{"csv=s.csv", "repeat=4"};
    QTest::newRow("--graphique makes one row")
        << QStringList{"echo", "--graphique", "s.svg"} << QStringList{"chart=s.svg", "repeat=1"};
    QTest::newRow("--graphique") << QStringList{"echo", "--graphique", "s.svg", "--duree", "1h"}
                                 << QStringList{"chart=s.svg", "duration=3600000"};
    // 65535 is the highest address accepted. The command is not "echo" here, so the command and
    // the mode show up among the differences as well.
    QTest::newRow("--ecriture") << QStringList{"conformite", "--ecriture", "0xFFFF"}
                                << QStringList{"command=conformite", conformance,
                                               "storeAddress=65535"};
    QTest::newRow("--alimentation") << QStringList{"conformite", "--alimentation", "255"}
                                    << QStringList{"command=conformite", conformance, "supply=255"};
    QTest::newRow("--help") << QStringList{"--help"} << QStringList{"command=", Mode(M::Help)};
    // Parsing stops at -h: the unknown option after it would otherwise add an "error=" entry, and
    // the command read before it is dropped, hence the empty "command=".
    QTest::newRow("-h ends the line")
        << QStringList{"echo", "-h", "--inconnue"} << QStringList{"command=", Mode(M::Help)};
    QTest::newRow("--version") << QStringList{"--version", "echo"}
                               << QStringList{"command=", Mode(M::Version)};
    QTest::newRow("--aide-man") << QStringList{"--aide-man"}
                                << QStringList{"command=", Mode(M::Manual)};
    QTest::newRow("--aide-completion")
        << QStringList{"--aide-completion"} << QStringList{"command=", Mode(M::Completion)};
    QTest::newRow("--aide-readme")
        << QStringList{"--aide-readme"} << QStringList{"command=", Mode(M::Readme)};
    // The 16-bit value is split high byte first: 0x1234 gives 0x12 = 18, then 0x34 = 52. The
    // command keeps the text as typed, and no mode is listed because it is the same as for "echo".
    QTest::newRow("turbine on") << QStringList{"turbine", "on", "0x1234"}
                                << QStringList{"arguments=18 52", "command=turbine on 0x1234",
                                               ExchangeOf(ExchangeId::TurbineOn)};
    QTest::newRow("ports") << QStringList{"ports"} << QStringList{"command=ports", Mode(M::Ports)};
    // The two file names land in the fields that --csv and --graphique also fill, but here without
    // "repeat=1": this command draws from an existing file and runs no series.
    QTest::newRow("graphique") << QStringList{"graphique", "s.csv", "s.svg"}
                               << QStringList{"chart=s.svg", "command=graphique s.csv s.svg",
                                              "csv=s.csv", Mode(M::Chart)};
}

// Each option's value lands in its field and nowhere else.
void TestOptions::accepted() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, effects);
    // The lists have to agree in content and order. A line refused by mistake fails here too,
    // because its message appears as an extra "error=" entry.
    QCOMPARE(Effects(arguments), effects);
}

// The expected text is the bare message of the parser; refused() adds the prefix and the hint that
// the program prints around it.
void TestOptions::refused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    // %1 is the option and %2 the value as typed. Both are passed to one arg() call, which
    // replaces them together, so a "%" in a value would not be taken for a placeholder.
    const QString duration = "%1 attend une durée comme 2s, 500ms, 10min ou 1h, pas « %2 »";
    QTest::newRow("unknown option")
        << QStringList{"--inconnue", "echo"} << "option inconnue : --inconnue";
    // Apart from -h, a word with a single dash is read as a command name, so the message speaks of
    // a command and not of an option.
    QTest::newRow("single dash is no option")
        << QStringList{"-v", "echo"} << "commande inconnue : -v";
    QTest::newRow("missing value") << QStringList{"echo", "--csv"} << "--csv attend une valeur";
    // An empty name would silently fall back on the default: no file, the file's port.
    QTest::newRow("empty value after =")
        << QStringList{"echo", "--csv=", "--ajouter"} << "--csv attend une valeur";
    QTest::newRow("empty port") << QStringList{"echo", "--port", ""} << "--port attend une valeur";
    QTest::newRow("empty configuration")
        << QStringList{"--config=", "echo"} << "--config attend une valeur";
    QTest::newRow("empty journal")
        << QStringList{"echo", "--journal", ""} << "--journal attend une valeur";
    QTest::newRow("empty chart") << QStringList{"echo", "--graphique="}
                                 << "--graphique attend une valeur";
    QTest::newRow("missing command") << QStringList{} << "commande manquante";
    QTest::newRow("unknown command") << QStringList{"bonjour"} << "commande inconnue : bonjour";
    QTest::newRow("duration with a blank")
        << QStringList{"echo", "--duree", "2 s"} << duration.arg("--duree", "2 s");
    QTest::newRow("duration of zero")
        << QStringList{"echo", "--duree", "0"} << duration.arg("--duree", "0");
    QTest::newRow("duration of an unknown unit")
        << QStringList{"echo", "--duree", "2j"} << duration.arg("--duree", "2j");
    // This would be 1234567890000 ms, far above the 2147483647 that a 32-bit int holds. It gets
    // the same message as a malformed duration.
    QTest::newRow("duration too long")
        << QStringList{"echo", "--duree", "1234567890s"} << duration.arg("--duree", "1234567890s");
    // --repeter is there so that the interval's value is what gets refused, and not the use of
    // --intervalle on its own, which the next row covers.
    QTest::newRow("bad interval") << QStringList{"echo", "--repeter", "2", "--intervalle", "vite"}
                                  << duration.arg("--intervalle", "vite");
    QTest::newRow("--intervalle alone")
        << QStringList{"echo", "--intervalle", "2s"} << "--intervalle va avec --duree ou --repeter";
    QTest::newRow("interval under 1 s")
        << QStringList{"echo", "--repeter", "2", "--intervalle", "999ms"}
        << "--intervalle ne peut pas être inférieur à 1 s : la carte a besoin d'une seconde "
           "après chaque échange pour interroger ses esclaves";
    QTest::newRow("--ajouter with --remplacer")
        << QStringList{"echo", "--csv", "s.csv", "--ajouter", "--remplacer"}
        << "--ajouter et --remplacer s'excluent";
    QTest::newRow("--tableur without --csv")
        << QStringList{"echo", "--tableur"}
        << "--ajouter, --remplacer et --tableur vont avec --csv";
    QTest::newRow("--ajouter without --csv")
        << QStringList{"echo", "--ajouter", "--duree", "2s"}
        << "--ajouter, --remplacer et --tableur vont avec --csv";
    QTest::newRow("--repeter 0") << QStringList{"echo", "--repeter", "0"}
                                 << "--repeter attend un nombre d'échanges, pas « 0 »";
    QTest::newRow("--repeter not a number")
        << QStringList{"echo", "--repeter", "trois"}
        << "--repeter attend un nombre d'échanges, pas « trois »";
    QTest::newRow("rate under 50") << QStringList{"--vitesse", "49", "echo"}
                                   << "--vitesse attend une vitesse en bauds de 50 à 4000000, "
                                      "pas « 49 »";
    QTest::newRow("rate over 4000000") << QStringList{"--vitesse", "4000001", "echo"}
                                       << "--vitesse attend une vitesse en bauds de 50 à 4000000, "
                                          "pas « 4000001 »";
    QTest::newRow("data bits") << QStringList{"--bits", "9", "echo"}
                               << "--bits attend 5, 6, 7 ou 8, pas « 9 »";
    QTest::newRow("parity") << QStringList{"--parite", "peut-être", "echo"}
                            << "--parite attend aucune, impaire, paire, marque ou espace, "
                               "pas « peut-être »";
    QTest::newRow("stop bits") << QStringList{"--arret", "3", "echo"}
                               << "--arret attend 1, 1,5 ou 2, pas « 3 »";
    QTest::newRow("flow control") << QStringList{"--controle", "rts", "echo"}
                                  << "--controle attend aucun, materiel ou logiciel, pas « rts »";
    // One above 0xFFFF, the highest address accepted; the next row does the same for the supply,
    // one above 255.
    QTest::newRow("address beyond 16 bits") << QStringList{"conformite", "--ecriture", "65536"}
                                            << "« 65536 » n'est pas un nombre de 0 à 65535";
    QTest::newRow("supply beyond a byte") << QStringList{"conformite", "--alimentation", "256"}
                                          << "« 256 » n'est pas un nombre de 0 à 255";
    QTest::newRow("conformance repeated")
        << QStringList{"conformite", "--repeter", "2"} << "conformite ne se répète pas";
    QTest::newRow("ports for a while")
        << QStringList{"ports", "--duree", "1min"} << "ports ne se répète pas";
    QTest::newRow("conformance into a CSV")
        << QStringList{"conformite", "--csv", "s.csv"} << "conformite n'écrit ni CSV ni graphique";
    QTest::newRow("conformance with an argument")
        << QStringList{"conformite", "1"} << "conformite ne prend pas d'argument";
    QTest::newRow("chart of a series")
        << QStringList{"graphique", "s.csv", "s.svg", "--repeter", "2"}
        << "graphique ne prend que ses deux fichiers";
    QTest::newRow("chart without its SVG")
        << QStringList{"graphique", "s.csv"} << "graphique attend un fichier CSV et un fichier SVG";
    QTest::newRow("command of two forms")
        << QStringList{"turbine", "vite"} << "turbine attend on VITESSE ou off";
    QTest::newRow("number beyond its range")
        << QStringList{"turbine", "on", "65536"} << "« 65536 » n'est pas un nombre de 0 à 65535";
    QTest::newRow("argument too many") << QStringList{"echo", "5"} << "echo attend 0 argument(s)";
}

// The parser's error, and the program's: that error on the standard error, nothing on the
// standard output, the command line's exit status.
void TestOptions::refused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    // The parser is checked by itself first, so a wrong message is told apart from a wrong report
    // by the program.
    QCOMPARE(CliOptions::Parse(arguments).error, error);
    int status = -1;
    QByteArray out;
    // The captures are nested so that a single run gives both streams and the status. The inner
    // one restores the standard output before the outer one restores the standard error.
    const QByteArray err = Captured(STDERR_FILENO, [&] {
        out = Captured(STDOUT_FILENO, [&] { status = RunProgram(arguments); });
    });
    QCOMPARE(QString::fromUtf8(err), "velanor-cli : " + error + " (--help pour l'aide)\n");
    QCOMPARE(out, QByteArray());
    QCOMPARE(status, Code(ExitStatus::CommandLine));
}

// The table is the one source: the parser knows each of its options, --help and the manual
// page show each with its argument and its paragraph, the completion offers each.
void TestOptions::helpAndManualNameEveryOption() {
    int status = -1;
    const QString help =
        QString::fromUtf8(Captured(STDOUT_FILENO, [&] { status = RunProgram({"--help"}); }));
    QCOMPARE(status, Code(ExitStatus::Done));
    // What the reader of a terminal sees, written out here: the usage first, the commands,
    // options and exit statuses in their columns, and how a series chooses its status.
    const QStringList lines = help.split('\n');
    QCOMPARE(lines.first(), "Usage : velanor-cli [OPTIONS] COMMANDE [ARGUMENTS]");
    // Whole lines are compared, so the number of blanks between a term and its text counts as much
    // as the words.
    for (const char *line :
         {"Commandes :", "  echo                     test d'écho (bouton « ? »)",
          "  sauvegarder ADRESSE OCTET  écrit OCTET (0 à 255) à ADRESSE",
          "Options :", "  --bits N                 bits de données : 5, 6, 7 ou 8",
          "Codes de sortie :", "  1      transmission échouée (pas d'écho, mauvais écho)",
          "  3      erreur du port, ou fichier de configuration illisible",
          "  5      réponse courte, absente, illisible ou douteuse (des caractères venus",
          "  128+N  série arrêtée par le signal N (130 pour Ctrl+C, 143 pour SIGTERM)"})
        QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
    for (const QString &line : lines)
        if (line.startsWith("  "))
            QVERIFY2(line.size() <= Columns, qPrintable(line));
    // Matching the end of the text also fixes where this paragraph breaks, that a single newline
    // closes it and that nothing follows.
    QVERIFY2(help.endsWith("Pour une série : 1 si un échange a échoué sur l'écho, sinon 5 si une "
                           "réponse\nétait courte, absente, illisible ou douteuse, sinon 0 ; un "
                           "créneau sauté n'y\nchange rien.\n"),
             qPrintable(help));
    const QString manual =
        QString::fromUtf8(Captured(STDOUT_FILENO, [&] { status = RunProgram({"--aide-man"}); }));
    QCOMPARE(status, Code(ExitStatus::Done));
    // The completion's lists of options that take a value and of switches, one line each.
    const QStringList completion = CompletionWords().split('\n');
    // Gives the words of one list: the text after the first "=", without its single quotes, split
    // at blanks. A line such as name='--a --b' gives --a and --b. If the list is absent the result
    // is empty, and the membership check in the loop below fails.
    const auto listed = [&](const QString &list) {
        const auto line = std::find_if(completion.begin(), completion.end(),
                                       [&](const QString &l) { return l.startsWith(list + '='); });
        return line == completion.end() ? QStringList()
                                        : line->section('=', 1).remove('\'').split(' ');
    };
    const QStringList valued = listed("_velanor_cli_valued");
    const QStringList switches = listed("_velanor_cli_switches");
    // With an empty table the loop below would check nothing and the test would still pass.
    QVERIFY(!Options().isEmpty());
    for (const OptionEntry &option : Options()) {
        // The option is parsed alone, so an error about a missing value or command is expected for
        // many of them. What must not come back is the message for an unknown option.
        QVERIFY2(!CliOptions::Parse({option.name}).error.startsWith("option inconnue"),
                 qPrintable(option.name));
        const QString term =
            option.argument.isEmpty() ? option.name : option.name + ' ' + option.argument;
        // Its term two columns in, its text from TextColumn on.
        const QString head =
            QString("  " + term).leftJustified(TextColumn) + option.help.section(' ', 0, 0);
        // The first word has to end where the line ends or at a blank, so that a longer word
        // starting with the same letters does not match.
        auto line = std::find_if(lines.begin(), lines.end(), [&](const QString &l) {
            return l == head || l.startsWith(head + ' ');
        });
        QVERIFY2(line != lines.end(), qPrintable(head));
        QString text = line->mid(TextColumn);
        // Puts a wrapped entry back together: a following line that starts with 27 blanks
        // continues the text, and its line break becomes one blank. The end is tested before the
        // line is read, since the entry may be the last.
        while (++line != lines.end() && line->startsWith(QString(TextColumn, ' ')))
            text += ' ' + line->mid(TextColumn);
        // simplified() reduces runs of white space to one blank, the form that the joined lines
        // have, so the comparison does not depend on where --help wraps.
        QCOMPARE(text, option.help.simplified());
        // roff writes a literal minus as "\-", so --bits is searched as \-\-bits. replace()
        // changes its string in place, hence the copy of the name.
        const QString roffName = QString(option.name).replace('-', "\\-");
        // A switch is set in bold with .B. An option with a value uses .BI, which alternates bold
        // and italic, as in .BI "\-\-bits " "N"; the quotes keep the blank between the name and
        // its argument.
        const QString roffTerm = option.argument.isEmpty()
                                     ? ".B " + roffName + '\n'
                                     : ".BI \"" + roffName + " \" \"" + option.argument + "\"\n";
        // The list depends on whether the option takes an argument, so one filed under the wrong
        // kind fails even if the completion offers it.
        QVERIFY2((option.argument.isEmpty() ? switches : valued).contains(option.name),
                 qPrintable(option.name));
        QVERIFY2(manual.contains(".TP\n" + roffTerm + option.manual + '\n'), qPrintable(roffTerm));
    }
}

// The first rows give the same path F to two options or arguments of one command line. The last
// column holds words that have to appear in the documentation of the status, not in the error
// printed by the run.
void TestOptions::statusTellsWhatEndedTheRun_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("named"); // what the status' texts must name
    const int commandLine = Code(ExitStatus::CommandLine);
    // "F" is an empty file, "D" a folder; no port is opened.
    QTest::newRow("--config and --csv")
        << QStringList{"--config", "F", "--port", "/dev/null", "--csv", "F", "pression"}
        << commandLine << QStringList{"--config", "--csv"};
    QTest::newRow("--journal and --graphique")
        << QStringList{"--port", "/dev/null", "--journal", "F", "--graphique", "F", "pression"}
        << commandLine << QStringList{"--journal", "--graphique"};
    QTest::newRow("--csv and --journal")
        << QStringList{"--port", "/dev/null", "--csv", "F", "--journal", "F", "pression"}
        << commandLine << QStringList{"--csv", "--journal"};
    QTest::newRow("graphique's two files")
        << QStringList{"graphique", "F", "F"} << commandLine << QStringList{"graphique"};
    // A folder stands where a settings file is expected. This ends with the status used for port
    // errors, whose help line also covers an unreadable configuration file, and not with the
    // command line's status.
    QTest::newRow("unreadable settings file")
        << QStringList{"--config", "D", "echo"} << Code(ExitStatus::Port)
        << QStringList{"fichier de configuration illisible"};
}

// The exit status of a run that ends before any exchange, and the texts of that status in
// --help and the manual page, which must say what ended it.
void TestOptions::statusTellsWhatEndedTheRun() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, named);
    // Each row gets a new folder, removed with its contents when the function returns, so nothing
    // one run leaves there reaches the next row.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("F"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(QDir(dir.path()).mkdir("D"));
    // An argument is replaced by its full path when it is exactly "F" or "D". A row therefore has
    // to give the file as a separate word: in "--config=F" it would stay as it is.
    for (QString &argument : arguments)
        if (argument == "F" || argument == "D")
            argument = dir.filePath(argument);
    int got = -1;
    // The standard error is captured to serve as the failure message, so a wrong status is
    // reported with what the program said.
    const QByteArray err = Captured(STDERR_FILENO, [&] { got = RunProgram(arguments); });
    QVERIFY2(got == status, err.constData());
    // Codes are stored as text, and one that is not a plain number converts to 0, so this search
    // suits the non-zero statuses of the rows. `entry` is used further down, which requires
    // Statuses() to return a reference to one lasting container.
    const auto entry = std::find_if(Statuses().begin(), Statuses().end(),
                                    [&](const StatusEntry &s) { return s.code.toInt() == status; });
    QVERIFY(entry != Statuses().end());
    static const QRegularExpression fonts(QStringLiteral(R"(\\f[BIR])"));
    // Brings the roff text to plain words before the search: \fB\-\-csv\fR becomes --csv, and
    // simplified() joins a phrase that is split over two lines.
    const QString manual = QString(entry->manual).remove(fonts).replace("\\-", "-").simplified();
    for (const QString &name : named) {
        QVERIFY2(entry->help.simplified().contains(name), qPrintable(entry->help));
        QVERIFY2(manual.contains(name), qPrintable(manual));
    }
}

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
