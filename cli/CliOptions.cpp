#include "CliOptions.h"

#include <QRegularExpression>

namespace {

// The board needs one second after each exchange before it takes the next.
constexpr qint64 LockoutMs = 1000;

struct CommandName {
    const char *name;
    ExchangeId id;
    QList<int> maxima; // the range of each argument
};

const QList<CommandName> &Commands() {
    static const QList<CommandName> commands = {
        {"echo", ExchangeId::EchoTest, {}},
        {"esclaves", ExchangeId::Slaves, {}},
        {"pression", ExchangeId::Pressure, {}},
        {"heure", ExchangeId::Clock, {}},
        {"lire", ExchangeId::StorageRead, {65535}},
        {"sauvegarder", ExchangeId::StorageSave, {65535, 255}},
        {"infrarouge", ExchangeId::InfraRed, {255}},
        {"reception", ExchangeId::Reception, {}},
        {"alimentation", ExchangeId::Supply, {255}},
    };
    return commands;
}

// Decimal, or hexadecimal after 0x or $.
std::optional<int> ParseNumber(const QString &text, int max) {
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

// The bytes written for `values`: a 16-bit number is two bytes, high byte first.
QList<int> Bytes(const QList<int> &values, const QList<int> &maxima) {
    QList<int> bytes;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (maxima.at(i) > 255)
            bytes << values.at(i) / 256;
        bytes << values.at(i) % 256;
    }
    return bytes;
}

QString RangeError(const QString &text, int max) {
    return QStringLiteral("« %1 » n'est pas un nombre de 0 à %2").arg(text).arg(max);
}

constexpr int MinBaudRate = 50;
constexpr int MaxBaudRate = 4000000;

// A line setting's words on the command line, the first ones shown in errors; the Setup
// dialog's English names are taken too.
template <typename Enum> struct Choice {
    const char *word;
    Enum value;
    bool shown = true;
};

const QList<Choice<TDataBits>> DataBitsChoices = {{"5", TDataBits::dbFive},
                                                  {"6", TDataBits::dbSix},
                                                  {"7", TDataBits::dbSeven},
                                                  {"8", TDataBits::dbEight}};
const QList<Choice<TParityBits>> ParityChoices = {
    {"aucune", TParityBits::prNone},      {"impaire", TParityBits::prOdd},
    {"paire", TParityBits::prEven},       {"marque", TParityBits::prMark},
    {"espace", TParityBits::prSpace},     {"none", TParityBits::prNone, false},
    {"odd", TParityBits::prOdd, false},   {"even", TParityBits::prEven, false},
    {"mark", TParityBits::prMark, false}, {"space", TParityBits::prSpace, false}};
const QList<Choice<TStopBits>> StopBitsChoices = {{"1", TStopBits::sbOneStopBit},
                                                  {"1,5", TStopBits::sbOne5StopBits},
                                                  {"2", TStopBits::sbTwoStopBits},
                                                  {"1.5", TStopBits::sbOne5StopBits, false}};
const QList<Choice<TFlowControl>> FlowChoices = {{"aucun", TFlowControl::fcNone},
                                                 {"materiel", TFlowControl::fcHardware},
                                                 {"logiciel", TFlowControl::fcSoftware},
                                                 {"matériel", TFlowControl::fcHardware, false},
                                                 {"none", TFlowControl::fcNone, false},
                                                 {"hardware", TFlowControl::fcHardware, false},
                                                 {"software", TFlowControl::fcSoftware, false}};

// "a, b ou c"
template <typename Enum> QString Shown(const QList<Choice<Enum>> &choices) {
    QStringList words;
    for (const Choice<Enum> &choice : choices)
        if (choice.shown)
            words << QString::fromUtf8(choice.word);
    const QString last = words.takeLast();
    return words.join(QStringLiteral(", ")) + QStringLiteral(" ou ") + last;
}

class Parser {
public:
    explicit Parser(const QStringList &arguments) : words_(arguments) {}
    CliOptions Run();

private:
    bool Option(const QString &word);
    bool LineOption(const QString &name, const QString &word);
    template <typename Enum>
    std::optional<Enum> Choose(const QString &name, const QString &word,
                               const QList<Choice<Enum>> &choices);
    QString Value(const QString &name);
    void Command(const QStringList &words);
    void CheckFiles();
    void Fail(const QString &error) {
        if (options_.error.isEmpty())
            options_.error = error;
    }

    QStringList words_;
    qsizetype next_ = 0;
    bool help_ = false;
    bool version_ = false;
    CliOptions options_;
};

CliOptions Parser::Run() {
    QStringList positional;
    for (; next_ < words_.size() && options_.error.isEmpty(); ++next_) {
        const QString &word = words_.at(next_);
        if (word.startsWith(QLatin1String("--")) || word == QLatin1String("-h")) {
            if (!Option(word))
                Fail(QStringLiteral("option inconnue : %1").arg(word));
        } else {
            positional << word;
        }
    }
    if (help_ || version_) {
        options_.mode = help_ ? CliOptions::Mode::Help : CliOptions::Mode::Version;
        return options_;
    }
    if (options_.error.isEmpty())
        Command(positional);
    if (options_.intervalMs < LockoutMs)
        Fail(QStringLiteral("--intervalle ne peut pas être inférieur à 1 s : la carte a besoin "
                            "d'une seconde après chaque échange pour interroger ses esclaves"));
    if (options_.Series() && (options_.mode == CliOptions::Mode::Conformance ||
                              options_.mode == CliOptions::Mode::Ports))
        Fail(QStringLiteral("%1 ne se répète pas").arg(options_.command));
    CheckFiles();
    if ((!options_.csv.isEmpty() || !options_.chart.isEmpty()) && !options_.Series() &&
        options_.mode == CliOptions::Mode::Exchange)
        options_.repeat = 1;
    return options_;
}

bool Parser::Option(const QString &word) {
    const QString name = word.section(QLatin1Char('='), 0, 0);
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        help_ = true;
        next_ = words_.size();
        return true;
    }
    if (name == QLatin1String("--version")) {
        version_ = true;
        return true;
    }
    if (LineOption(name, word))
        return true;
    if (name == QLatin1String("--config"))
        options_.config = Value(word);
    else if (name == QLatin1String("--port"))
        options_.port = Value(word);
    else if (name == QLatin1String("--journal"))
        options_.journal = Value(word);
    else if (name == QLatin1String("--csv"))
        options_.csv = Value(word);
    else if (name == QLatin1String("--graphique"))
        options_.chart = Value(word);
    else if (name == QLatin1String("--tableur"))
        options_.spreadsheet = true;
    else if (name == QLatin1String("--ajouter"))
        options_.append = true;
    else if (name == QLatin1String("--remplacer"))
        options_.replace = true;
    else if (name == QLatin1String("--repeter")) {
        const QString text = Value(word);
        options_.repeat = ParseNumber(text, 1000000000).value_or(0);
        if (options_.repeat < 1)
            Fail(QStringLiteral("--repeter attend un nombre d'échanges, pas « %1 »").arg(text));
    } else if (name == QLatin1String("--duree") || name == QLatin1String("--intervalle")) {
        const QString text = Value(word);
        const auto ms = ParseDuration(text);
        if (!ms || *ms <= 0)
            Fail(QStringLiteral("%1 attend une durée comme 2s, 500ms, 10min ou 1h, pas « %2 »")
                     .arg(name, text));
        (name == QLatin1String("--duree") ? options_.durationMs : options_.intervalMs) =
            ms.value_or(1000);
    } else if (name == QLatin1String("--ecriture") || name == QLatin1String("--alimentation")) {
        const bool store = name == QLatin1String("--ecriture");
        const QString text = Value(word);
        const auto value = ParseNumber(text, store ? 65535 : 255);
        if (!value)
            Fail(RangeError(text, store ? 65535 : 255));
        (store ? options_.storeAddress : options_.supply) = value;
    } else {
        return false;
    }
    return true;
}

bool Parser::LineOption(const QString &name, const QString &word) {
    if (name == QLatin1String("--vitesse")) {
        const QString text = Value(word);
        const auto rate = ParseNumber(text, MaxBaudRate);
        if (!rate || *rate < MinBaudRate)
            Fail(QStringLiteral("--vitesse attend une vitesse en bauds de %1 à %2, pas « %3 »")
                     .arg(MinBaudRate)
                     .arg(MaxBaudRate)
                     .arg(text));
        options_.baudRate = rate;
    } else if (name == QLatin1String("--bits")) {
        options_.dataBits = Choose(name, word, DataBitsChoices);
    } else if (name == QLatin1String("--parite")) {
        options_.parity = Choose(name, word, ParityChoices);
    } else if (name == QLatin1String("--arret")) {
        options_.stopBits = Choose(name, word, StopBitsChoices);
    } else if (name == QLatin1String("--controle")) {
        options_.flowControl = Choose(name, word, FlowChoices);
    } else {
        return false;
    }
    return true;
}

template <typename Enum>
std::optional<Enum> Parser::Choose(const QString &name, const QString &word,
                                   const QList<Choice<Enum>> &choices) {
    const QString text = Value(word);
    for (const Choice<Enum> &choice : choices)
        if (text.compare(QString::fromUtf8(choice.word), Qt::CaseInsensitive) == 0)
            return choice.value;
    Fail(QStringLiteral("%1 attend %2, pas « %3 »").arg(name, Shown(choices), text));
    return std::nullopt;
}

// The value of an option, after "=" or as the next word.
// The options of the CSV file and the chart, against each other and the command.
void Parser::CheckFiles() {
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

QString Parser::Value(const QString &word) {
    if (word.contains(QLatin1Char('=')))
        return word.section(QLatin1Char('='), 1);
    if (next_ + 1 < words_.size())
        return words_.at(++next_);
    Fail(QStringLiteral("%1 attend une valeur").arg(word));
    return {};
}

void Parser::Command(const QStringList &words) {
    if (words.isEmpty())
        return Fail(QStringLiteral("commande manquante"));
    const QString &name = words.first();
    options_.command = words.join(QLatin1Char(' '));
    options_.mode = CliOptions::Mode::Exchange;
    if (name == QLatin1String("graphique")) {
        options_.mode = CliOptions::Mode::Chart;
        if (words.size() != 3)
            return Fail(QStringLiteral("graphique attend un fichier CSV et un fichier SVG"));
        options_.csv = words.at(1);
        options_.chart = words.at(2);
        return;
    }
    if (name == QLatin1String("conformite") || name == QLatin1String("ports")) {
        options_.mode = name == QLatin1String("ports") ? CliOptions::Mode::Ports
                                                       : CliOptions::Mode::Conformance;
        if (words.size() > 1)
            Fail(QStringLiteral("%1 ne prend pas d'argument").arg(name));
        return;
    }
    QList<int> maxima;
    QStringList values = words.mid(1);
    if (name == QLatin1String("turbine")) {
        const QString state = words.value(1);
        options_.exchange =
            state == QLatin1String("on") ? ExchangeId::TurbineOn : ExchangeId::TurbineOff;
        if (state != QLatin1String("on") && state != QLatin1String("off"))
            return Fail(QStringLiteral("turbine attend on VITESSE ou off"));
        maxima = state == QLatin1String("on") ? QList<int>{65535} : QList<int>{};
        values = words.mid(2);
    } else {
        const auto known = std::find_if(Commands().begin(), Commands().end(),
                                        [&](const CommandName &c) { return name == c.name; });
        if (known == Commands().end())
            return Fail(QStringLiteral("commande inconnue : %1").arg(name));
        options_.exchange = known->id;
        maxima = known->maxima;
    }
    if (values.size() != maxima.size())
        return Fail(QStringLiteral("%1 attend %2 argument(s)").arg(name).arg(maxima.size()));
    QList<int> numbers;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto value = ParseNumber(values.at(i), maxima.at(i));
        if (!value)
            return Fail(RangeError(values.at(i), maxima.at(i)));
        numbers << *value;
    }
    options_.arguments = Bytes(numbers, maxima);
}

} // namespace

CliOptions CliOptions::Parse(const QStringList &arguments) {
    return Parser(arguments).Run();
}

std::optional<qint64> ParseDuration(const QString &text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,9})(ms|s|min|h)?$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 number = match.captured(1).toLongLong();
    const QString unit = match.captured(2);
    const qint64 scale = unit == QLatin1String("ms")    ? 1
                         : unit == QLatin1String("min") ? 60000
                         : unit == QLatin1String("h")   ? 3600000
                                                        : 1000;
    return number * scale;
}

QString CliOptions::Usage() {
    return QStringLiteral(
        R"(Usage : velanor-cli [OPTIONS] COMMANDE [ARGUMENTS]
Commande la carte gestion par la liaison série, un échange par appel, comme les
boutons de la fenêtre de velanor.

Commandes :
  echo                     test d'écho (bouton « ? »)
  esclaves                 « Les esclaves fonctionnent-ils? »
  pression                 mesure de la pression
  heure                    « Quelle heure est-il? »
  turbine on VITESSE       moteur en marche à VITESSE (0 à 65535)
  turbine off              moteur arrêté
  lire ADRESSE             lit l'octet du stockage à ADRESSE (0 à 65535)
  sauvegarder ADRESSE OCTET  écrit OCTET (0 à 255) à ADRESSE
  infrarouge OCTET         envoie OCTET par la liaison infra-rouge
  reception                octet reçu par la liaison infra-rouge
  alimentation OCTET       réglage de l'alimentation
  conformite               essaie chaque échange une fois et dit si la carte
                           respecte le protocole
  ports                    liste les ports série du système, comme la boîte
                           « Setup », avec leurs noms stables /dev/serial/by-id/…
  graphique CSV SVG        dessine dans SVG le graphique d'une série déjà écrite
                           dans CSV (l'une ou l'autre forme)
Les nombres s'écrivent en décimal, ou en hexadécimal après 0x ou $.

Options :
  --config FICHIER         fichier de configuration (par défaut celui de la fenêtre)
  --port NOM               port à ouvrir au lieu de celui de la configuration
  --vitesse BAUDS          vitesse de la ligne (par exemple 19200)
  --bits N                 bits de données : 5, 6, 7 ou 8
  --parite PARITÉ          aucune, impaire, paire, marque ou espace
  --arret N                bits d'arrêt : 1, 1,5 ou 2
  --controle CONTRÔLE      contrôle de flux : aucun, materiel (RTS/CTS) ou
                           logiciel (XON/XOFF)
  --journal FICHIER        ajoute à FICHIER chaque salve d'octets, dans un sens
                           ou dans l'autre, avec l'heure en millisecondes
  --repeter N              répète l'échange N fois (N créneaux)
  --duree DUREE            répète l'échange pendant DUREE (ex. 10min) : aucun
                           échange ne commence après
  --intervalle DUREE       écart entre deux créneaux, 1 s au moins (par défaut 1s) ;
                           un créneau où la carte est encore occupée est sauté
  --csv FICHIER            une ligne par créneau dans FICHIER (« - » : la sortie),
                           séparée par des virgules, nombres à point (RFC 4180)
  --tableur                le CSV pour un tableur en français : « ; », virgule
                           décimale, UTF-8 avec BOM
  --ajouter                ajoute les lignes à un CSV de même en-tête
  --remplacer              remplace un CSV qui n'est pas vide
  --graphique FICHIER      dessine la série en SVG dans FICHIER, remplacé après
                           chaque ligne
  --ecriture ADRESSE       conformite : essaie aussi l'écriture, à ADRESSE, de
                           l'octet qui s'y trouve
  --alimentation OCTET     conformite : essaie aussi le réglage de l'alimentation
  --help                   affiche cette aide
  --version                affiche la version
Les durées s'écrivent 500ms, 2s, 10min ou 1h. Les réglages de la ligne donnés
ici passent avant ceux du fichier de configuration. Le port vient de --port,
sinon du fichier ; sans l'un ni l'autre, rien n'est ouvert.

Avant chaque échange, les caractères venus hors de tout échange sont écartés,
notés au journal et comptés dans la colonne « écartés ». Ceux venus après une
réponse, pendant la seconde de repos de la carte, rendent la ligne « douteux » et
sont ajoutés à son « reçu ».

Statuts d'une ligne : ok, pas d'écho, mauvais écho, pas de réponse, réponse
courte, réponse illisible, douteux, créneau sauté, erreur du port.

Code de sortie : 0 fait, 1 transmission échouée (pas d'écho, mauvais écho),
2 ligne de commande incorrecte, un même fichier pour deux usages ou aucun port,
3 erreur du port, 4 fichier CSV,
graphique ou journal impossible à lire ou à écrire (un CSV qui n'est pas vide
sans --ajouter ni --remplacer ; pour graphique, des lignes illisibles laissées
hors du graphique), 5 réponse courte, absente, illisible ou douteuse, 128+N
série arrêtée par le signal N. Pour une série : 1 si un échange a échoué, sinon 5 si une réponse
était courte, sinon 0.
)");
}
