/*
 * Holds the command line's vocabulary as tables: options, commands, exit statuses, row statuses,
 * CSV columns and limits. Each Make function builds one list, and a public accessor keeps it for
 * the life of the program and hands out the same reference on every call. Many texts take their
 * numbers from constants and enumerations such as LockoutPeriod and ExitStatus, so a change there
 * reaches the help without an edit here. Some tables lean on others: MakeColumns reads
 * RowStatuses(), and SeriesRule puts words on the order in SeriesGravity.
 */
#include "OptionTable.h"

#include "ComSettings.h"
#include "ConfigurationFile.h"
#include "CsvColumns.h"
#include "CsvRows.h"
#include "HelpExamples.h"
#include "Lockout.h"
#include "ReadingCommands.h"
#include "SeriesEngine.h"

#include <QDir>
#include <csignal>
#include <iterator>

// Pairs a word as typed with the value it stands for. These lists are built before main starts and
// MakeOptions takes words from them, so Options() must not be called while another file's globals
// are being initialised: C++ does not fix the order between files, and the lists might not exist
// yet.
const QList<Choice<TDataBits>> DataBitsChoices = {{"5", TDataBits::dbFive},
                                                  {"6", TDataBits::dbSix},
                                                  {"7", TDataBits::dbSeven},
                                                  {"8", TDataBits::dbEight}};
// The entries marked false are second spellings of values already listed: "none" gives the same
// prNone as "aucune". The French word stands first and is the one that the manual text sets in
// bold; the English ones follow the names in the Setup box.
const QList<Choice<TParityBits>> ParityChoices = {
    {"aucune", TParityBits::prNone},      {"impaire", TParityBits::prOdd},
    {"paire", TParityBits::prEven},       {"marque", TParityBits::prMark},
    {"espace", TParityBits::prSpace},     {"none", TParityBits::prNone, false},
    {"odd", TParityBits::prOdd, false},   {"even", TParityBits::prEven, false},
    {"mark", TParityBits::prMark, false}, {"space", TParityBits::prSpace, false}};
// Both decimal signs are taken for one and a half stop bits; the comma is the main spelling and
// the point, marked false, the other one.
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

QString Alternatives(QStringList words) {
    // The list is a copy, so taking its last word off leaves the caller's alone. It must not be
    // empty, since takeLast needs an item. "1", "1,5" and "2" give "1, 1,5 ou 2"; a single word
    // comes back by itself, with no "ou".
    const QString last = words.takeLast();
    return words.isEmpty() ? last
                           : words.join(QStringLiteral(", ")) + QStringLiteral(" ou ") + last;
}

namespace {

// The rates offered by the completion; any other from MinBaudRate to MaxBaudRate is taken.
const QStringList CommonRates = {"1200",  "2400",  "4800",  "9600",
                                 "19200", "38400", "57600", "115200"};

// The board's own speed, which the window's settings start from.
QString BoardRate() {
    return QString::number(BaudRateValue(TComSettings{}.BaudRate));
}

// The board's lockout, the shortest interval of a series, as the help writes a duration.
QString LockoutSeconds() {
    // The conversion to a double keeps a fraction that whole seconds would drop: a period of 1500
    // ms gives "1.5 s", one of 1000 ms "1 s".
    return QStringLiteral("%1 s").arg(std::chrono::duration<double>(LockoutPeriod).count());
}

// An entry holds, in order, its id, the word typed, the name of its argument, the kind of value,
// the scope, the words offered by the completion, the plain help and the manual text. An empty
// argument name makes the option a switch, and that alone puts it in the completion's list of
// switches. The plain help has no line break, since Usage wraps it. The manual text is copied
// unchanged into roff, so its hyphens must be written "\-" and its guillemets "\(Fo" and "\(Fc" by
// hand.
QList<OptionEntry> MakeOptions() {
    using K = ValueKind;
    using S = Scope;
    // In the manual texts a line that starts with a period is a roff request, so .IR, .BR and .B
    // must stay at the start of their line and ordinary text must not begin one with a period.
    // arg() fills the lowest marker left, so in the text of --intervalle the four calls give %1
    // the lateness, %2 the delay that starts the catch-up, %3 its largest size and %4, wherever it
    // stands, the lockout. A new marker needs its call at the matching place.
    return {
        {OptionId::Config,
         "--config",
         "FICHIER",
         K::File,
         S::Line,
         {},
         "fichier de configuration (par défaut celui de la fenêtre, " +
             QDir::toNativeSeparators(ConfigurationFile()) + ")",
         R"(Fichier de configuration à lire au lieu de
.IR @velanor_config_file@ .)"},
        {OptionId::Port,
         "--port",
         "NOM",
         K::Port,
         S::Line,
         {},
         "port à ouvrir au lieu de celui de la configuration, par exemple " + PortExample(),
         R"(Port à ouvrir au lieu de celui du fichier, par exemple /dev/ttyUSB0,
/dev/serial/by\-id/usb\-…, ttyUSB0 ou COM1 (/dev/ttyS0).)"},
        {OptionId::BaudRate, "--vitesse", "BAUDS", K::Number, S::Line, CommonRates,
         "vitesse de la ligne (par exemple " + BoardRate() + ")",
         QStringLiteral("Vitesse de la ligne, de %1 à %2 bauds, au lieu de celle du fichier (%3 "
                        "pour la carte).")
             .arg(MinBaudRate)
             .arg(MaxBaudRate)
             .arg(BoardRate())},
        {OptionId::DataBits, "--bits", "N", K::Words, S::Line, ShownWords(DataBitsChoices),
         "bits de données : " + Alternatives(ShownWords(DataBitsChoices)),
         R"(Bits de données\~: 5, 6, 7 ou 8.)"},
        {OptionId::Parity, "--parite", "PARITÉ", K::Words, S::Line, ShownWords(ParityChoices),
         Alternatives(ShownWords(ParityChoices)),
         R"(\fBaucune\fR, \fBimpaire\fR, \fBpaire\fR, \fBmarque\fR ou \fBespace\fR (les noms de la boîte
\(Fo\~Setup\~\(Fc, None, Odd, Even, Mark et Space, sont acceptés aussi).)"},
        {OptionId::StopBits, "--arret", "N", K::Words, S::Line, ShownWords(StopBitsChoices),
         "bits d'arrêt : " + Alternatives(ShownWords(StopBitsChoices)),
         R"(Bits d'arrêt\~: 1, 1,5 (avec 5 bits de données seulement) ou 2 (avec 6 à 8 bits de données).)"},
        {OptionId::FlowControl, "--controle", "CONTRÔLE", K::Words, S::Line,
         ShownWords(FlowChoices),
         "contrôle de flux : aucun, materiel (RTS/CTS) ou logiciel (XON/XOFF)",
         R"(Contrôle de flux\~: \fBaucun\fR, \fBmateriel\fR (RTS/CTS) ou \fBlogiciel\fR (XON/XOFF).)"},
        {OptionId::Journal,
         "--journal",
         "FICHIER",
         K::File,
         S::Line,
         {},
         "ajoute à FICHIER chaque salve d'octets, dans un sens ou dans l'autre, avec l'heure en "
         "millisecondes",
         R"(Ajoute à \fIFICHIER\fR chaque salve d'octets, dans un sens ou dans l'autre, avec le temps en
millisecondes depuis l'ouverture du journal, au format du journal de
.BR velanor\-board (1)\~;
chaque ligne est écrite dès que la salve est finie. Si le journal ne peut plus être écrit, la
série s'arrête (code 4) une fois la ligne de l'échange en cours écrite dans le CSV.)"},
        {OptionId::Repeat,
         "--repeter",
         "N",
         K::Number,
         S::Series,
         {},
         "répète l'échange N fois (N créneaux)",
         R"(Répète l'échange sur \fIN\fR créneaux.)"},
        {OptionId::Duration,
         "--duree",
         "DURÉE",
         K::Duration,
         S::Series,
         {},
         "répète l'échange pendant DURÉE (ex. 10min) : aucun échange ne commence après",
         R"(Répète l'échange pendant \fIDURÉE\fR\~: aucun échange ne commence après.)"},
        {OptionId::Interval,
         "--intervalle",
         "DURÉE",
         K::Duration,
         S::Series,
         {},
         "avec --repeter ou --duree, l'écart entre deux créneaux : " + LockoutSeconds() +
             " au moins (par défaut " + LockoutSeconds() +
             ") ; un créneau où la carte est encore occupée est sauté",
         QStringLiteral(
             R"(Avec \fB\-\-repeter\fR ou \fB\-\-duree\fR (seul, il est refusé)\~: écart entre deux créneaux, %4 au moins (la carte se repose autant après
chaque échange)\~; %4 par défaut.
Une valeur plus courte est refusée.
Le créneau \fIk\fR commence \fIk\fR intervalles après le départ, sur une horloge
monotone\~; si la carte est encore occupée plus de %1 ms après son créneau, le créneau est
sauté et compté, jamais rattrapé.
À %4, chaque échange suit la fin du repos du précédent\~; un retard de plus de %2 ms sur la
grille raccourcit le repos suivant d'au plus %3 ms, pour que le retard ne s'ajoute pas d'une
ligne à l'autre.
Avant chaque échange, les caractères qui attendent dans le tampon de réception sont écartés,
notés au journal et comptés dans la ligne.
Ceux qui viennent après la réponse, pendant la seconde de repos de la carte, rendent la ligne
\(Fo\~douteux\~\(Fc\~: ils sont ajoutés aux octets reçus, et la ligne garde les valeurs que
l'échange a lues, entières et à temps.)")
             .arg(SeriesEngine::LatenessMs)
             .arg(LockoutCatchUpFrom.count())
             .arg(LockoutCatchUp.count())
             .arg(LockoutSeconds())},
        {OptionId::Csv,
         "--csv",
         "FICHIER",
         K::File,
         S::Series,
         {},
         "une ligne par créneau dans FICHIER (« - » : la sortie), séparée par des virgules, "
         "nombres à point (RFC 4180)",
         R"(Écrit une ligne par créneau dans \fIFICHIER\fR (\(Fo\~\-\~\(Fc\~: la sortie standard), dans
les colonnes que décrit
.B COLONNES DU CSV
plus bas.
Sans autre option, le fichier suit la RFC 4180 (virgules, point décimal, UTF\-8).
Chaque ligne est écrite entière et aussitôt\~; une série arrêtée par Ctrl+C, SIGTERM, un
adaptateur débranché ou un disque plein ne laisse que des lignes entières et dit pourquoi
elle s'est arrêtée.
Un fichier qui n'est pas vide n'est jamais écrasé\~: sans \fB\-\-ajouter\fR ni
\fB\-\-remplacer\fR, le programme sort avec 4.
Sur un terminal, une ligne de progression s'affiche sur la sortie d'erreur, les valeurs
comme dans le CSV\~; à la fin d'une série, un bilan y donne les lignes par statut et les
fichiers écrits.)"},
        {OptionId::Spreadsheet,
         "--tableur",
         "",
         K::None,
         S::Series,
         {},
         "le CSV pour un tableur en français : « ; », virgule décimale, UTF-8 avec BOM",
         R"(Écrit le CSV pour un tableur en français\~: point\-virgule, virgule décimale, UTF\-8 avec
BOM, date et heure que le tableur reconnaît.)"},
        {OptionId::Append,
         "--ajouter",
         "",
         K::None,
         S::Series,
         {},
         "ajoute les lignes à un CSV de même en-tête",
         R"(Ajoute les lignes à la suite d'un CSV qui a le même en\-tête (ou celui d'une version
précédente, sans la colonne du départ\~: les lignes prennent alors sa forme).)"},
        {OptionId::Replace,
         "--remplacer",
         "",
         K::None,
         S::Series,
         {},
         "remplace un CSV qui n'est pas vide",
         R"(Remplace un CSV qui n'est pas vide.)"},
        {OptionId::Chart,
         "--graphique",
         "FICHIER",
         K::File,
         S::Series,
         {},
         "dessine la série en SVG dans FICHIER, remplacé après chaque ligne",
         R"(Dessine la série en SVG dans \fIFICHIER\fR en fonction du temps (secondes, minutes, heures ou
jours selon sa durée)\~: une courbe par octet lu, l'heure de la carte de 0 h à 24 h, une bande
par esclave (haute quand son état n'est pas 00), échecs, lignes douteuses et créneaux sautés
marqués\~; le fichier
est remplacé d'un coup après chaque ligne, pour un coût qui ne croît pas avec la série. Avec
\fB\-\-ajouter\fR, les séries que le CSV a déjà sont dessinées aussi, chacune à part, à son
départ selon l'heure. S'il ne peut l'être (un autre programme le tient ouvert, dossier en
lecture seule), la série continue, l'erreur est dite une fois et le graphique est réécrit aux lignes suivantes puis
à la fin\~; le code est 4 seulement si le dernier graphique n'a pu être écrit.)"},
        {OptionId::StoreAddress,
         "--ecriture",
         "ADRESSE",
         K::Number,
         S::Conformance,
         {},
         "conformite : essaie aussi l'écriture, à ADRESSE, de l'octet qui s'y trouve",
         R"(Avec \fBconformite\fR\~: essaie aussi l'écriture du stockage, à \fIADRESSE\fR, de l'octet
qui s'y trouve déjà.)"},
        {OptionId::Supply,
         "--alimentation",
         "OCTET",
         K::Number,
         S::Conformance,
         {},
         "conformite : essaie aussi le réglage de l'alimentation",
         R"(Avec \fBconformite\fR\~: essaie aussi le réglage de l'alimentation.)"},
        {OptionId::Help,
         "--help",
         "",
         K::None,
         S::Any,
         {},
         "affiche cette aide",
         R"(Affiche l'aide.)"},
        {OptionId::Version,
         "--version",
         "",
         K::None,
         S::Any,
         {},
         "affiche la version",
         R"(Affiche la version.)"},
    };
}

// An entry holds the name, the arguments, the kind, the exchange, the largest value of each number
// the user gives, the plain help and the manual text. The limits follow the numbers and not the
// words: "on VITESSE" has two words but one limit, 65535, because "on" is typed as it stands,
// while "ADRESSE OCTET" has two, 65535 and 255. The commands conformite, ports and graphique also
// carry EchoTest in the exchange field, as echo does, so the kind has to be looked at before the
// exchange.
QList<CommandEntry> MakeCommands() {
    using C = CommandKind;
    using E = ExchangeId;
    // Entries may share a name when their first argument word differs, as the two of turbine do;
    // CommandNames then lists the name once. In the arguments, lower case marks a word to type and
    // capitals a value to choose. CommandTerm in the help relies on it, so a new entry must keep
    // to that. Names taken from ReadingName are not spelled here: a change there renames the
    // command. For graphique, the shift by 20 turns bytes into units of 1,048,576, rounded down:
    // 16,777,216 bytes would show as 16.
    return {
        {"echo",
         "",
         C::Exchange,
         E::EchoTest,
         {},
         "test d'écho (bouton « ? »)",
         R"(Test d'écho (bouton \(Fo\~?\~\(Fc).)"},
        {ReadingName(E::Slaves),
         "",
         C::Exchange,
         E::Slaves,
         {},
         "« Les esclaves fonctionnent-ils? »",
         R"(État des six esclaves.)"},
        {ReadingName(E::Pressure),
         "",
         C::Exchange,
         E::Pressure,
         {},
         "mesure de la pression",
         R"(Ronflement et pression.)"},
        {ReadingName(E::Clock),
         "",
         C::Exchange,
         E::Clock,
         {},
         "« Quelle heure est-il? »",
         R"(Heure de la carte.)"},
        {"turbine",
         "on VITESSE",
         C::Exchange,
         E::TurbineOn,
         {65535},
         "moteur en marche à VITESSE (0 à 65535)",
         R"(Moteur en marche à \fIVITESSE\fR (0 à 65535).)"},
        {"turbine", "off", C::Exchange, E::TurbineOff, {}, "moteur arrêté", R"(Moteur arrêté.)"},
        {ReadingName(E::StorageRead),
         "ADRESSE",
         C::Exchange,
         E::StorageRead,
         {65535},
         "lit l'octet du stockage à ADRESSE (0 à 65535)",
         R"(Lit l'octet du stockage à \fIADRESSE\fR (0 à 65535).)"},
        {"sauvegarder",
         "ADRESSE OCTET",
         C::Exchange,
         E::StorageSave,
         {65535, 255},
         "écrit OCTET (0 à 255) à ADRESSE",
         R"(Écrit \fIOCTET\fR (0 à 255) à \fIADRESSE\fR.)"},
        {"infrarouge",
         "OCTET",
         C::Exchange,
         E::InfraRed,
         {255},
         "envoie OCTET par la liaison infra-rouge",
         R"(Envoie \fIOCTET\fR par la liaison infra\-rouge.)"},
        {ReadingName(E::Reception),
         "",
         C::Exchange,
         E::Reception,
         {},
         "octet reçu par la liaison infra-rouge",
         R"(Octet reçu par la liaison infra\-rouge.)"},
        {"alimentation",
         "OCTET",
         C::Exchange,
         E::Supply,
         {255},
         "réglage de l'alimentation",
         R"(Réglage de l'alimentation.)"},
        {"conformite",
         "",
         C::Conformance,
         E::EchoTest,
         {},
         "essaie chaque échange une fois et dit si la carte respecte le protocole",
         R"(Essaie chaque échange une fois (turbine en marche à la vitesse 0 puis arrêtée, infra\-rouge
00, lecture du stockage) et vérifie l'écho, le nombre de caractères de chaque réponse, les
chiffres hexadécimaux en majuscules, l'écart entre deux caractères et la durée d'une lecture
face aux délais du port, et les caractères qui arrivent après l'échange.
Affiche un tableau de 79 colonnes au plus, une ligne par échange dès qu'il est fini, avec
les temps mesurés (\(Fo\~expiré\~\(Fc pour une lecture qui n'a rien reçu) et le résultat,
\(Fo\~conforme\~\(Fc ou le nombre de fautes, chaque faute sur une ligne en retrait sous
celle de l'échange, avec les caractères en trop ou tardifs eux\-mêmes.
Sort avec 0 seulement si la carte est conforme.
Après un essai fautif, la carte est remise en phase (silence sur la ligne, test d'écho,
silence encore, jusqu'à trois fois) pour que chaque ligne ne nomme que les fautes de son
échange\~; une carte qui ne revient pas en phase arrête l'essai après cet échange\~:
\(Fo\~Essai arrêté\~: la carte n'est pas revenue en phase après \(Fo\~echo\~\(Fc.\~\(Fc
puis le verdict, code 1.
Un signal (Ctrl+C) ne laisse commencer ni échange ni remise en phase\~; la ligne de l'essai en
cours dit ce qu'il a coupé (\(Fo\~échange interrompu par le signal 2\~\(Fc, résultat
\(Fo\~inachevé\~\(Fc) et l'essai ne donne pas de verdict.)"},
        {"ports",
         "",
         C::Ports,
         E::EchoTest,
         {},
         PortsHelp(),
         R"(Liste les ports série du système, un par ligne, tels que la boîte \(Fo\~Setup\~\(Fc de la
fenêtre les propose (ttyS0, ttyUSB0…), chacun suivi, après une tabulation, des noms stables de
.I /dev/serial/by\-id
qui le désignent et qui ne changent pas d'un branchement à l'autre.
N'ouvre aucun port et ne lit pas le fichier de configuration.)"},
        {"graphique",
         "CSV SVG",
         C::Chart,
         E::EchoTest,
         {},
         "dessine dans SVG le graphique d'une série déjà écrite dans CSV (l'une ou l'autre forme)",
         QStringLiteral(
             R"(Dessine dans \fISVG\fR le graphique de la série écrite dans \fICSV\fR, de l'une ou
l'autre forme (voir \fB\-\-graphique\fR), lu par morceaux\~: une ligne illisible ou de plus
de %1 Mo est laissée hors du graphique et signalée.)")
             .arg(CsvRows::MaxRowBytes >> 20)},
    };
}

QList<StatusEntry> MakeStatuses() {
    // Codes are read from the enumeration, so the help keeps up when a number there changes.
    auto code = [](ExitStatus status) { return QString::number(Code(status)); };
    // The last entry describes a family of codes, not one. SignalCode(0) gives the base, to which
    // "+N" is added as text; with a base of 128, Ctrl+C, signal 2, would show as 130.
    // ManualSections splits such a code after the "+" to set N in italics, so digits and plus
    // signs have to come first. The plain and the roff text of a status are separate and must be
    // kept in step by hand.
    return {
        {code(ExitStatus::Done), "fait", R"(Fait (conformité\~: la carte est conforme).)"},
        {code(ExitStatus::TransmissionFailed), "transmission échouée (pas d'écho, mauvais écho)",
         R"(Transmission échouée (écho faux ou absent), ou carte non conforme.
Un écho faux est nommé\~: \(Fo\~Mauvais écho\~: \(Fo\~03\~\(Fc reçu, \(Fo\~02\~\(Fc
attendu.\~\(Fc)"},
        {code(ExitStatus::CommandLine),
         "ligne de commande incorrecte, un même fichier pour deux usages (deux de --config, "
         "--csv, --journal et --graphique, ou le CSV et le SVG de graphique), ou aucun port",
         R"(Ligne de commande incorrecte, un même fichier pour deux usages (deux de \fB\-\-config\fR,
\fB\-\-csv\fR, \fB\-\-journal\fR et \fB\-\-graphique\fR, ou le \fICSV\fR et le \fISVG\fR de
\fBgraphique\fR), ou aucun port à ouvrir\~: \fB\-\-config\fR désigne un fichier absent, ou ni
\fB\-\-port\fR ni le fichier ne donnent de port.)"},
        {code(ExitStatus::Port), "erreur du port, ou fichier de configuration illisible",
         R"(Erreur du port, avec le texte de la couche série et son numéro d'erreur, ou port du fichier
de configuration refusé (ni port série ni terminal de ce compte, ou, d'un fichier que d'autres
comptes peuvent écrire, pas un port série hors console), ou fichier de configuration illisible.)"},
        {code(ExitStatus::File),
         "fichier CSV, graphique ou journal impossible à lire ou à écrire (tube nommé sans "
         "lecteur, tube fermé, lien ou fichier d'un autre compte, disque plein, limite de "
         "taille) ; CSV non vide sans --ajouter ni --remplacer ; pour graphique, des lignes "
         "illisibles laissées hors du graphique",
         R"(Fichier CSV, graphique ou journal impossible à lire ou à écrire\~: un tube nommé sans lecteur
(aussitôt), le lien symbolique d'un autre compte que le vôtre ou root (à n'importe quel nom du
chemin), un disque plein (l'échange en cours finit d'abord sur la ligne)\~; ou CSV non vide sans
\fB\-\-ajouter\fR ni \fB\-\-remplacer\fR\~; ou, pour \fBgraphique\fR, des lignes illisibles
laissées hors du graphique, qui est tout de même écrit.)"},
        {code(ExitStatus::Reply),
         "réponse courte, absente, illisible ou douteuse (des caractères venus après elle, "
         "pendant la seconde de repos)",
         R"(Réponse courte, absente, illisible ou douteuse (des caractères venus après elle, pendant
la seconde de repos de la carte).)"},
        {QString::number(SignalCode(0)) + "+N",
         QStringLiteral("série arrêtée par le signal N (%1 pour Ctrl+C, %2 pour SIGTERM)")
             .arg(SignalCode(SIGINT))
             .arg(SignalCode(SIGTERM)),
         QStringLiteral(
             R"(Série ou essai arrêté par le signal \fIN\fR (%1 pour Ctrl+C)\~; un SIGHUP ignoré au
lancement (\fBnohup\fR) le reste.)")
             .arg(SignalCode(SIGINT))},
    };
}

// What a series' status follows from, for each status a row can give it.
QString SeriesCase(ExitStatus status) {
    // Only two statuses come with a cause. The others end at the empty text below, which
    // SeriesRule takes to mean that the code is to be printed alone, with no condition after it.
    switch (status) {
    case ExitStatus::TransmissionFailed:
        return QStringLiteral("un échange a échoué sur l'écho");
    case ExitStatus::Reply:
        return QStringLiteral("une réponse était courte, absente, illisible ou douteuse");
    case ExitStatus::Done:
    case ExitStatus::CommandLine:
    case ExitStatus::Port:
    case ExitStatus::File:
        break;
    }
    return {};
}

QList<RowStatusEntry> MakeRowStatuses() {
    using R = ExchangeText::Result;
    // The order is the one in which Usage lists the names and MakeColumns describes the status
    // column. An empty note means that no brackets are printed after the name. The note for a
    // skipped row reads its delay from SeriesEngine::LatenessMs, the same constant that the
    // --intervalle text and the limits table use.
    return {
        {R::Ok, {}},
        {R::NoEcho, {}},
        {R::WrongEcho, {}},
        {R::NoReply, {}},
        {R::ShortReply, {}},
        {R::Unreadable, {}},
        {R::Doubtful, "des caractères sont venus après la réponse, pendant la seconde de repos"},
        {R::Skipped, QStringLiteral("la carte était encore occupée plus de %1 ms après le créneau")
                         .arg(SeriesEngine::LatenessMs)},
        {R::PortError, "la série s'arrête"},
    };
}

QList<ColumnEntry> MakeColumns() {
    // Filled from RowStatuses(), whose own list is made on that call if it does not exist yet. The
    // dependence goes one way: MakeRowStatuses must not ask for the columns, or building one
    // static list would re-enter the other, which C++ leaves undefined.
    QStringList statuses;
    for (const RowStatusEntry &status : RowStatuses()) {
        statuses << QStringLiteral("« %1 »").arg(ExchangeText::Name(status.result));
        if (!status.note.isEmpty())
            statuses.last() += QStringLiteral(" (%1)").arg(status.note);
    }
    // The flag after each name says whether it is a real column name: the one false entry stands
    // for a varying group, one column per reading, and is set in italics in the manual and without
    // backquotes in the README. The text for the received bytes takes the name of the doubtful
    // status from ExchangeText::Name, so a renamed status changes there too; the text for the
    // readings spells the word itself and has to be edited by hand.
    return {
        {CsvColumns::Slot, true, "numéro du créneau, 0, 1, 2…"},
        {CsvColumns::Time, true,
         "secondes écoulées depuis le départ, horloge monotone (ne recule pas au changement "
         "d'heure)"},
        {CsvColumns::Clock, true, "date et heure locales à la milliseconde"},
        {CsvColumns::Zone, true, "décalage de l'heure locale, « UTC+01:00 »"},
        {CsvColumns::Command, true, "la commande"},
        {CsvColumns::Status, true, "le statut de la ligne : " + statuses.join(", ")},
        {"une colonne par lecture", false,
         "nommée comme la lecture : la valeur de l'octet (0 à 255) pour une grandeur "
         "(« pression »), le texte reçu pour l'heure de la carte et les esclaves "
         "(« esclave 1 ») ; vide si l'échange a échoué ; une ligne « douteux » garde les "
         "valeurs lues"},
        {CsvColumns::Sent, true, "les octets envoyés, comme dans la fenêtre"},
        {CsvColumns::Received, true,
         QStringLiteral("les octets reçus, comme dans la fenêtre ; pour une ligne « %1 », suivis "
                        "de ceux venus pendant le repos")
             .arg(ExchangeText::Name(ExchangeText::Result::Doubtful))},
        {CsvColumns::Discarded, true,
         "caractères venus hors de tout échange, écartés avant celui-ci"},
        {CsvColumns::Run, true,
         "date et heure locales du départ de la série : les séries ajoutées au même fichier "
         "(--ajouter) repartent du créneau 0 et du temps 0, cette colonne les distingue"},
    };
}

QList<LimitEntry> MakeLimits() {
    // Each entry pairs what is limited with its value, already written with its unit. The size of
    // a CSV row is shifted like the one in the text of graphique, so both show the same whole
    // number.
    return {
        {"vitesse de la ligne (--vitesse)",
         QStringLiteral("de %1 à %2 bauds").arg(MinBaudRate).arg(MaxBaudRate)},
        {"retard d'un échange sur son créneau, au-delà duquel le créneau est sauté",
         QStringLiteral("%1 ms").arg(SeriesEngine::LatenessMs)},
        {"retard d'un échange sur la grille au-delà duquel, à l'intervalle de " + LockoutSeconds() +
             ", le repos suivant est raccourci",
         QStringLiteral("%1 ms").arg(LockoutCatchUpFrom.count())},
        {"raccourci du repos qui suit un tel retard",
         QStringLiteral("%1 ms au plus").arg(LockoutCatchUp.count())},
        {"ligne d'un CSV que graphique dessine ; plus longue, elle est laissée hors du graphique "
         "et signalée",
         QStringLiteral("%1 Mo").arg(CsvRows::MaxRowBytes >> 20)},
    };
}

} // namespace

const QList<OptionEntry> &Options() {
    // The list is made on the first call, so ConfigurationFile() runs no earlier than that. C++
    // does this initialisation once even if two threads call together. The list never changes
    // afterwards, so references to it and the pointers of FindOption stay valid until the
    // program's statics are destroyed.
    static const QList<OptionEntry> options = MakeOptions();
    return options;
}

const OptionEntry *FindOption(const QString &name) {
    // The whole name must match, hyphens and case included: "port" or "--Port" finds nothing. The
    // pointer aims into the static list, so the caller must not delete it, and has to test for
    // null when the word comes from the user.
    for (const OptionEntry &option : Options())
        if (option.name == name)
            return &option;
    return nullptr;
}

const QList<CommandEntry> &Commands() {
    static const QList<CommandEntry> commands = MakeCommands();
    return commands;
}

QStringList CommandNames() {
    // The two entries of turbine give one name, at the place of the first, so the order of the
    // table is kept.
    QStringList names;
    for (const CommandEntry &command : Commands())
        if (!names.contains(command.name))
            names << command.name;
    return names;
}

bool GoesWith(Scope scope, CommandKind kind) {
    // With ports and graphique only the options of scope Any go, here --help and --version;
    // --port, of scope Line, gives false for both. conformite takes the line options and its own
    // two, but none of the series ones such as --repeter or --csv. An exchange takes the line and
    // the series options, but not --ecriture or --alimentation. A new scope needs a case here, or
    // it goes with no command.
    switch (scope) {
    case Scope::Any:
        return true;
    case Scope::Line:
        return kind == CommandKind::Exchange || kind == CommandKind::Conformance;
    case Scope::Series:
        return kind == CommandKind::Exchange;
    case Scope::Conformance:
        return kind == CommandKind::Conformance;
    }
    return false;
}

const QList<StatusEntry> &Statuses() {
    static const QList<StatusEntry> statuses = MakeStatuses();
    return statuses;
}

QString SeriesRule() {
    QStringList cases;
    // SeriesGravity is read from its end to its start, so its last status is named first and wins
    // over those that follow in the sentence. If it held Done, Reply and TransmissionFailed in
    // that order, the text would give the echo failure first, then the bad reply, then the bare
    // code of Done. A status with no cause reads well only at the end of the chain, so it belongs
    // at the start of the array.
    for (auto status = std::rbegin(SeriesGravity); status != std::rend(SeriesGravity); ++status)
        cases << (SeriesCase(*status).isEmpty()
                      ? QString::number(Code(*status))
                      : QStringLiteral("%1 si %2").arg(Code(*status)).arg(SeriesCase(*status)));
    return QStringLiteral("Pour une série : %1 ; un créneau sauté n'y change rien.")
        .arg(cases.join(QStringLiteral(", sinon ")));
}

const QList<RowStatusEntry> &RowStatuses() {
    // Usage and the column table both read this list, so they show the same names.
    static const QList<RowStatusEntry> statuses = MakeRowStatuses();
    return statuses;
}

const QList<ColumnEntry> &CsvColumnEntries() {
    // The first call also builds the row statuses if need be, through MakeColumns.
    static const QList<ColumnEntry> columns = MakeColumns();
    return columns;
}

const QList<LimitEntry> &Limits() {
    static const QList<LimitEntry> limits = MakeLimits();
    return limits;
}
