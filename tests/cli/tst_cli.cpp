// velanor-cli against the simulated board over a real pseudo-terminal: each command's bytes on
// the wire and its printed result, the exit statuses, series in CSV (whole rows however they
// stop), the journal beside the board's own log, and the conformance run.

#include "Accounts.h"
#include "BoardCommandLine.h"
#include "BoardSimulator.h"
#include "Lockout.h"
#include "PortList.h"
#include "PtyPeer.h"
#include "SystemConsole.h"
#include "SystemPorts.h"
#include "TrafficPrinter.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QXmlStreamReader>
// The line's speed is any rate, set and read as termios2, whose kernel header clashes with
// <termios.h>.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sched.h>
#include <sstream>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QString Success = "Transmission effectuée.";

struct Run {
    int status = -1;
    QString out;
    QString err;
};

// The program with a private configuration, empty unless the test wrote it, so that only
// --port names the port.
QStringList Arguments(const QTemporaryDir &dir, const BoardSimulator &board,
                      const QStringList &arguments) {
    QFile config(dir.filePath("velanor.ini"));
    if (!config.exists())
        config.open(QIODevice::WriteOnly);
    return QStringList{"--config", config.fileName(), "--port",
                       QString::fromStdString(board.slavePath())} +
           arguments;
}

void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void Start(QProcess &process, const QStringList &arguments) {
    process.start(VELANOR_CLI, arguments);
    QVERIFY(process.waitForStarted());
}

Run Finish(QProcess &process, int timeoutMs = 60000) {
    Run run;
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Run Cli(const QStringList &arguments) {
    QProcess process;
    process.start(VELANOR_CLI, arguments);
    return Finish(process);
}

// Faults as velanor-board's switches name them, e.g. "short=1" or "silent once".
void SetFault(BoardSimulator &board, const QString &faults) {
    BoardCommandLine commandLine;
    for (const QString &fault : faults.split(' ', Qt::SkipEmptyParts))
        QVERIFY(commandLine.apply(fault.toStdString()).empty());
    commandLine.applyTo(board);
}

// An RFC 4180 reader, apart from the program's writer: rows of fields, and whether the text
// ended with a whole row.
struct Csv {
    QList<QStringList> rows;
    bool whole = true;
};

Csv ReadCsv(const QByteArray &bytes) {
    Csv csv;
    const QString text = QString::fromUtf8(bytes);
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row << std::exchange(field, {});
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row << std::exchange(field, {});
            csv.rows << std::exchange(row, {});
            ++i;
        } else {
            field += c;
        }
    }
    csv.whole = !quoted && field.isEmpty() && row.isEmpty();
    return csv;
}

QByteArray ReadFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The header of a series of `readings`.
QStringList Header(const QStringList &readings) {
    return QStringList{"créneau", "temps (s)", "heure", "fuseau", "commande", "statut"} + readings +
           QStringList{"envoyé", "reçu", "écartés", "série"};
}

const QStringList PressureReadings = {"ronflement", "pression"};

// Every row has the header's fields, its slot in order, a time to the millisecond, the command.
void ExpectWholeRows(const Csv &csv, const QString &command,
                     const QStringList &readings = PressureReadings) {
    QVERIFY(csv.whole);
    QVERIFY(!csv.rows.isEmpty());
    QCOMPARE(csv.rows.first(), Header(readings));
    for (qsizetype i = 1; i < csv.rows.size(); ++i) {
        const QStringList &row = csv.rows.at(i);
        QCOMPARE(row.size(), csv.rows.first().size());
        QCOMPARE(row[0], QString::number(i - 1));
        QVERIFY2(QDateTime::fromString(row[2], Qt::ISODateWithMs).isValid(), qPrintable(row[2]));
        QVERIFY2(row[2].contains(QRegularExpression("T\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$")),
                 qPrintable(row[2]));
        QVERIFY2(row[3].contains(QRegularExpression("^UTC[+-]\\d\\d:\\d\\d$")), qPrintable(row[3]));
        QCOMPARE(row[4], command);
    }
}

// A field of a row by the header's name.
QString Field(const Csv &csv, qsizetype row, const QString &name) {
    return csv.rows.at(row).value(csv.rows.first().indexOf(name));
}

// When the row's exchange started, in milliseconds after the series' start.
qint64 StartMs(const Csv &csv, qsizetype row) {
    return std::llround(Field(csv, row, "temps (s)").toDouble() * 1000);
}

// No control character, nor a byte that is not text: nothing the board sent can drive the
// terminal.
bool Printable(const QString &text) {
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return (c < QChar(' ') && c != QChar('\n')) ||
               (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c == QChar::ReplacementCharacter;
    });
}

// The lines of a log without their times, notes left out.
QStringList Bursts(const QString &log) {
    QStringList bursts;
    for (const QString &line : log.split('\n', Qt::SkipEmptyParts))
        if (line.startsWith('['))
            bursts << line.section("] ", 1);
    return bursts;
}

void Chmod(const QString &path, mode_t mode) {
    QVERIFY(chmod(QFile::encodeName(path).constData(), mode) == 0);
}

// A series' CSV for the chart: the header, then rows of slot, time, clock, command, status and
// the two readings, written as given. In the form of the files written before the run column,
// which graphique reads as it reads the new ones.
QByteArray ChartCsv(const QList<QByteArrayList> &rows, const QByteArray &start = {},
                    char separator = ',') {
    QStringList header = Header(PressureReadings);
    header.removeLast();
    QByteArray csv = start + header.join(QLatin1Char(separator)).toUtf8() + "\r\n";
    for (const QByteArrayList &row : rows)
        csv += (row + QByteArrayList{"", "", ""}).join(separator) + "\r\n";
    return csv;
}

QByteArrayList ChartRow(qint64 slot, const QByteArray &seconds, const QByteArray &command = "p",
                        const QByteArray &clock = "2026-12-16T09:00:00.000",
                        const QByteArray &values = "12,200") {
    return QByteArrayList{QByteArray::number(slot), seconds, clock, "UTC+01:00", command, "ok"} +
           values.split(',');
}

// The CSV of `rows` in order, each its slot and its time in `seconds`.
QByteArray ChartSeries(const QList<std::pair<qint64, double>> &rows) {
    QByteArray csv = ChartCsv({});
    for (const auto &[slot, seconds] : rows)
        csv += QByteArray::number(slot) + ',' + QByteArray::number(seconds, 'f', 3) +
               ",2026-12-16T09:00:00.000,UTC+01:00,pression,ok," +
               QByteArray::number(slot * 7 % 256) + ',' + QByteArray::number(slot % 200) +
               ",,,\r\n";
    return csv;
}

// AddressSanitizer reserves terabytes of address space: no limit on it holds there.
#ifdef __SANITIZE_ADDRESS__
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif

// "graphique" in a child whose address space is at most `limitBytes`, by default a few GiB so
// that a runaway one fails instead of taking the machine.
Run DrawChart(const QString &csv, const QString &svg, qint64 limitBytes = qint64{2} << 30) {
    QProcess process;
    if (!AddressSanitizer)
        process.setChildProcessModifier([limit = static_cast<rlim_t>(limitBytes)] {
            const rlimit space{limit, limit};
            setrlimit(RLIMIT_AS, &space);
        });
    process.start(VELANOR_CLI, {"graphique", csv, svg});
    process.waitForStarted();
    return Finish(process, 60000);
}

// Whether a program reading `svg` accepts it.
bool Accepts(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The numbers the SVG draws with (path data, circles, the zone's edges), each finite and within
// the picture, or the first that is not.
QString FirstNumberOutside(const QByteArray &svg) {
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        QStringList numbers;
        for (const char *name : {"cx", "cy", "x", "y", "x1", "x2", "y1", "y2"})
            if (attributes.hasAttribute(name))
                numbers << attributes.value(name).toString();
        numbers << attributes.value("d").toString().split(QRegularExpression("[MLV ]"),
                                                          Qt::SkipEmptyParts);
        for (const QString &number : numbers) {
            bool ok = false;
            const double value = number.toDouble(&ok);
            if (!ok || !std::isfinite(value) || value < -1000 || value > 2000)
                return number;
        }
        if (attributes.hasAttribute("data-t1")) {
            bool ok = false;
            const double span = attributes.value("data-t1").toDouble(&ok);
            if (!ok || !std::isfinite(span) || span <= 0)
                return attributes.value("data-t1").toString();
        }
    }
    return xml.hasError() ? xml.errorString() : QString();
}

// What a program says on a terminal: no control character but the line end, lines kept short.
void ExpectTerminalSafe(const QString &text) {
    for (const QString &line : text.split('\n')) {
        QVERIFY2(line.size() <= 400, qPrintable(line.left(400)));
        for (const QChar c : line)
            QVERIFY2(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format,
                     qPrintable(QString::number(c.unicode(), 16)));
    }
}

// The pieces of each reading's line in a chart: the starts of its path.
QList<int> LinePieces(const QByteArray &svg) {
    QList<int> pieces;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"path" &&
            !xml.attributes().hasAttribute("class"))
            pieces << xml.attributes().value("d").count('M');
    return pieces;
}

// A chart as its reader sees it: the plotting area, each reading's line, the texts in order.
struct Drawing {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    QMap<QString, QString> lines; // reading: its path data
    QStringList texts;
};

Drawing DrawingOf(const QByteArray &svg) {
    Drawing drawing;
    QXmlStreamReader xml(svg);
    QString reading;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"rect" && attributes.value("id") == u"zone") {
            drawing.x = attributes.value("x").toDouble();
            drawing.y = attributes.value("y").toDouble();
            drawing.width = attributes.value("width").toDouble();
            drawing.height = attributes.value("height").toDouble();
        } else if (xml.name() == u"g" && attributes.value("class") == u"lecture") {
            reading = attributes.value("data-nom").toString();
        } else if (xml.name() == u"path" && !attributes.hasAttribute("class")) {
            drawing.lines[reading] = attributes.value("d").toString();
        } else if (xml.name() == u"text") {
            drawing.texts << xml.readElementText();
        }
    }
    return drawing;
}

// The points of a line's path data, piece by piece.
QList<QList<QPointF>> Pieces(const QString &path) {
    QList<QList<QPointF>> pieces;
    for (const QString &piece : path.split('M', Qt::SkipEmptyParts)) {
        const QStringList numbers = piece.split(QRegularExpression("[L ]"), Qt::SkipEmptyParts);
        QList<QPointF> points;
        for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
            points << QPointF(numbers[i].toDouble(), numbers[i + 1].toDouble());
        pieces << points;
    }
    return pieces;
}

// The least address space, to a MiB, in which "graphique" draws a header alone.
qint64 LeastAddressSpace(const QTemporaryDir &dir) {
    WriteFile(dir.filePath("vide.csv"), ChartCsv({}));
    qint64 low = 0;
    qint64 high = qint64{4} << 30;
    while (high - low > (1 << 20)) {
        const qint64 middle = (low + high) / 2;
        (DrawChart(dir.filePath("vide.csv"), dir.filePath("vide.svg"), middle).status == 0 ? high
                                                                                           : low) =
            middle;
    }
    return high;
}

// The modes of a terminal that an opener would change, in one comparable line.
QString LineModes(int terminal) {
    termios2 line{};
    if (ioctl(terminal, TCGETS2, &line) != 0)
        return QStringLiteral("unreadable");
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(line.c_iflag)
        .arg(line.c_oflag)
        .arg(line.c_cflag)
        .arg(line.c_lflag)
        .arg(line.c_ispeed)
        .arg(line.c_ospeed)
        .arg(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(line.c_cc), sizeof line.c_cc).toHex()));
}

// Whether the terminal is kept for its opener (TIOCEXCL); -1 when that cannot be told.
int Exclusive(int terminal) {
    int exclusive = -1;
    return ioctl(terminal, TIOCGEXCL, &exclusive) == 0 ? exclusive : -1;
}

const QString RefusedPort = "ce n'est ni un port série ni un terminal de ce compte";
const QString SharedRefusedPort = "ce n'est pas un port série hors console";

// A series' CSV of one exchange, for "graphique" to draw.
void WriteSeriesCsv(const QTemporaryDir &dir, const BoardSimulator &board, const QString &path) {
    QCOMPARE(Cli(Arguments(dir, board, {"pression", "--csv", path})).status, 0);
}

// What stands at `path`, not followed.
mode_t Kind(const QString &path) {
    struct stat status {};
    return lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// Tells whether anything opened a file since the watch began.
class OpenWatch {
public:
    explicit OpenWatch(const QString &path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watched_ = inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN) >= 0;
    }
    ~OpenWatch() { close(fd_); }
    bool Watching() const { return watched_; }
    bool Opened() const {
        char events[4096];
        return read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
    bool watched_ = false;
};

// A pipe whose reader never reads: it holds as much as a pipe holds, so that the next write
// waits. Closes both ends on destruction.
struct StalledPipe {
    int reader = -1;
    int filler = -1;
    explicit StalledPipe(const QString &fifo) {
        reader = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        filler = open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const QByteArray block(4096, 'x');
        while (write(filler, block.constData(), block.size()) > 0) {
        }
    }
    ~StalledPipe() {
        close(filler);
        close(reader);
    }
};

bool WriteWhole(const char *path, const QByteArray &bytes) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && write(fd, bytes.constData(), bytes.size()) == bytes.size();
    return close(fd) == 0 && written;
}

// In the child, before the program runs: `folder` becomes, for that process alone, a 16 KiB
// file system all but full, with `journal` ending `room` bytes before its last page is full.
// System calls only: the test's other threads may hold any lock at the fork.
bool FullFileSystem(const QByteArray &folder, const QByteArray &journal, qsizetype room) {
    static const QByteArray pages(3 * 4096, 'x');
    static const QByteArray older = QByteArray(4096 - room - 1, '#') + '\n';
    return unshare(CLONE_NEWNS) == 0 &&
           mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", folder.constData(), "tmpfs", 0, "size=16k") == 0 &&
           WriteWhole((folder + "/remplissage").constData(), pages) &&
           WriteWhole(journal.constData(), older);
}

// Every start of a line of velanor-cli's in what it wrote to its terminal, which is a line of
// its own: never glued to the progress line.
QStringList MessagesOnTheirOwnLines(const QString &terminal) {
    QStringList messages;
    for (qsizetype at = 0; (at = terminal.indexOf("velanor-cli : ", at)) >= 0; ++at) {
        if (at > 0 && terminal[at - 1] != '\n')
            return {"glued: " + terminal.mid(std::max<qsizetype>(0, at - 40), 80)};
        messages << terminal.mid(at).section('\n', 0, 0);
    }
    return messages;
}

// A conformance table checked row by row. Each expected row is its name, what it received and
// its result, then the lines under it (its faults, what cut it short); the verdict lines follow.
// Every line fits an 80-column console, counted in characters, not bytes: a line that fills all
// 80 makes some consoles add an empty one.
void ExpectTable(const QString &out, const QList<QStringList> &expected) {
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty(), qPrintable(out));
    const qsizetype sent = lines.first().indexOf("Envoyé");
    const qsizetype received = lines.first().indexOf("Reçu");
    const qsizetype result = lines.first().indexOf("Résultat");
    QVERIFY2(sent > 0 && received > sent && result > received, qPrintable(out));
    QStringList rows;
    for (const QString &line : lines) {
        QVERIFY2(line.size() < 80, qPrintable(line));
        if (&line == &lines.first())
            continue;
        if (line.startsWith(' ') && !rows.isEmpty())
            rows.last() += " | " + line.trimmed();
        else if (line.size() > result)
            rows << QStringList{line.left(sent).trimmed(),
                                line.mid(received, result - received).trimmed(), line.mid(result)}
                        .join(" | ");
        else
            rows << line;
    }
    QStringList wanted;
    for (const QStringList &row : expected)
        wanted << row.join(" | ");
    QCOMPARE(rows.join('\n'), wanted.join('\n'));
}

// A conformance run under way against its own board.
struct ConformanceRun {
    QTemporaryDir dir;
    BoardSimulator board;
    QProcess process;
};

} // namespace

class TestCli : public QObject {
    Q_OBJECT

private slots:
    void commands_data();
    void commands();
    void exitStatus_data();
    void exitStatus();
    void seriesOfFiveAtTheShortestInterval();
    void interruptedSeriesLeaveWholeRows_data();
    void interruptedSeriesLeaveWholeRows();
    void singleReadingThatLosesItsPortNamesIt_data();
    void singleReadingThatLosesItsPortNamesIt();
    void journalMatchesTheBoardsLog();
    void conformance_data();
    void conformance();
    void pipeWithoutReaderFailsAtOnce_data();
    void pipeWithoutReaderFailsAtOnce();
    void linkOfAnotherAccountIsNotFollowed_data();
    void linkOfAnotherAccountIsNotFollowed();
    void csvAndJournalInOneFileAreRefused_data();
    void csvAndJournalInOneFileAreRefused();
    void journalFailureWaitsForTheExchangeToEnd();
    void sideOutputFailureKeepsEveryRow_data();
    void sideOutputFailureKeepsEveryRow();
    void noPortIsAssumed_data();
    void noPortIsAssumed();
    void portNamedByTheSettingsFile_data();
    void portNamedByTheSettingsFile();
    void lineSettings_data();
    void lineSettings();
    void versions();
    void portsAsTheSetupDialogListsThem();
    void portsWithTheirStableNames();
    void strayCharactersShiftNoReading_data();
    void strayCharactersShiftNoReading();
    void shortOrUnreadableRepliesFail_data();
    void shortOrUnreadableRepliesFail();
    void seriesEndsWithItsGravestStatus_data();
    void seriesEndsWithItsGravestStatus();
    void seriesKeepsItsGrid();
    void startsDoNotDriftFromTheGrid();
    void lateReplyMakesItsRowDoubtful_data();
    void lateReplyMakesItsRowDoubtful();
    void appendedRunsAreToldApart();
    void terminalShowsProgressAndSummary_data();
    void terminalShowsProgressAndSummary();
    void longIntervalsWait();
    void existingCsvIsKeptUnlessAsked();
    void hangUpIgnoredAtStartStaysIgnored();
    void conformanceBlamesTheTrialAtFault();
    void interruptedConformanceGivesNoVerdict();
    void conformanceShowsTimeOutsInAlignedColumns();
    void conformanceRowsNameOnlyTheirOwnFaults_data();
    void conformanceRowsNameOnlyTheirOwnFaults();
    void stoppedConformanceStartsNothing_data();
    void stoppedConformanceStartsNothing();
    void boardOutOfStepEndsTheRun_data();
    void boardOutOfStepEndsTheRun();
    void conformanceTableFitsEightyColumns_data();
    void conformanceTableFitsEightyColumns();
    void chartOfAnyCsvIsSafe_data();
    void chartOfAnyCsvIsSafe();
    void chartMemoryStaysNearTheFilesSize_data();
    void chartMemoryStaysNearTheFilesSize();
    void chartMemoryStaysFlat();
    void chartOfEveryReadingCommand_data();
    void chartOfEveryReadingCommand();
    void appendedRunsAreDrawnApart();
    void chartTimeAxisInItsUnit_data();
    void chartTimeAxisInItsUnit();
    void chartTellsTheLineOfARowLeftOut_data();
    void chartTellsTheLineOfARowLeftOut();
    void chartFollowsNoLinkOfAnotherAccount_data();
    void chartFollowsNoLinkOfAnotherAccount();
    void chartInputIsReadThroughTheDoor_data();
    void chartInputIsReadThroughTheDoor();
    void chartReplacesOnlyARegularFile_data();
    void chartReplacesOnlyARegularFile();
    void chartIsSavedAsTheSettingsFileIs_data();
    void chartIsSavedAsTheSettingsFileIs();
    void oneFileForTwoUsesIsRefused_data();
    void oneFileForTwoUsesIsRefused();
    void stopSignalsEndAWriteThatWaits_data();
    void stopSignalsEndAWriteThatWaits();
    void closedPipeAndSizeLimitAreErrors_data();
    void closedPipeAndSizeLimitAreErrors();
    void longestNamesAreWritten_data();
    void longestNamesAreWritten();
    void swappedNamesLeadNowhereElse_data();
    void swappedNamesLeadNowhereElse();
    void systemErrorsInTheUsersLanguage();
    void anotherAccountsFileIsNoOutput_data();
    void anotherAccountsFileIsNoOutput();
    void appendersKeepEachOthersRows();
    void stopWhileTheJournalWaits();
    void escapesFromTheSettingsFileAreShownEscaped();
    void portFailuresToldInFrench_data();
    void portFailuresToldInFrench();

private:
    std::map<QString, std::unique_ptr<ConformanceRun>> conformanceRuns_;
};

void TestCli::commands_data() {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("wire");
    QTest::addColumn<QStringList>("printed");

    const QStringList slaves = {"$08 $08 $01 $01 $00 $01 $00 $00",
                                "l'esclave 1 : 01",
                                "l'esclave 2 : 01",
                                "l'esclave 3 : 00",
                                "l'esclave 4 : 01",
                                "l'esclave 5 : 00",
                                "l'esclave 6 : 00",
                                Success};
    QTest::newRow("echo") << QStringList{"echo"} << "09" << QStringList{"$09 $09", Success};
    QTest::newRow("esclaves") << QStringList{"esclaves"} << "08" << slaves;
    QTest::newRow("pression") << QStringList{"pression"} << "02"
                              << QStringList{"$02 $02 $1A $7F", "Ronflement : 1A", "Pression : 7F",
                                             Success};
    QTest::newRow("heure") << QStringList{"heure"} << "03"
                           << QStringList{"$03 $03 $14 $25", "Il est 14 : 25", Success};
    QTest::newRow("turbine on") << QStringList{"turbine", "on", "4660"} << "001234"
                                << QStringList{"$00 $00 $12 $34", Success};
    QTest::newRow("turbine off") << QStringList{"turbine", "off"} << "01"
                                 << QStringList{"$01 $01", Success};
    QTest::newRow("lire") << QStringList{"lire", "300"} << "04012C"
                          << QStringList{"$04 $04 $01 $2C $A7", Success};
    QTest::newRow("sauvegarder") << QStringList{"sauvegarder", "0xFFFF", "$FF"} << "05FFFFFF"
                                 << QStringList{"$05 $05 $FF $FF $FF", Success};
    QTest::newRow("infrarouge") << QStringList{"infrarouge", "10"} << "060A"
                                << QStringList{"$06 $06 $0A", Success};
    QTest::newRow("reception") << QStringList{"reception"} << "0" << QStringList{"$0 $C3"};
    QTest::newRow("alimentation") << QStringList{"alimentation", "171"} << "07AB"
                                  << QStringList{"$07 $07 $AB", Success};
}

void TestCli::commands() {
    QFETCH(QStringList, command);
    QFETCH(QString, wire);
    QFETCH(QStringList, printed);
    QTemporaryDir dir;
    BoardSimulator board;
    board.setFixedClock(ClockTime{14, 25});
    board.setStoreAt(300, 0xA7);
    board.setIrByte(0xC3);
    board.start();
    const Run run = Cli(Arguments(dir, board, command));
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    board.waitReceived(static_cast<std::size_t>(wire.size()), 2000);
    QCOMPARE(QString::fromStdString(board.received()), wire);
    QCOMPARE(run.out.split('\n', Qt::SkipEmptyParts), printed);
}

void TestCli::exitStatus_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    QTest::newRow("done") << QStringList{"echo"} << "" << 0 << "";
    // A wrong echo is named, against the code sent; the window's text is for a missing byte.
    QTest::newRow("wrong echo") << QStringList{"pression"} << "wrong-echo=03" << 1
                                << "Erreur durant la transmission.\nMauvais écho : « 03 » reçu, "
                                   "« 02 » attendu.\n";
    QTest::newRow("wrong echo, escaped") << QStringList{"heure"} << "wrong-echo=\\x1B[" << 1
                                         << "Mauvais écho : « \\x1B[ » reçu, « 03 » attendu.\n";
    QTest::newRow("one character echoed") << QStringList{"esclaves"} << "one-char-echo" << 1
                                          << "Écho incomplet : « 0 » reçu, « 08 » attendu.\n";
    QTest::newRow("no echo") << QStringList{"echo"} << "silent" << 1
                             << "Erreur durant la transmission.\nUn octet attendu n'a jamais "
                                "été reçu.";
    QTest::newRow("unknown command") << QStringList{"vitesse"} << "" << 2 << "commande inconnue";
    QTest::newRow("speed out of range") << QStringList{"turbine", "on", "65536"} << "" << 2
                                        << "« 65536 » n'est pas un nombre de 0 à 65535";
    QTest::newRow("interval below the lockout")
        << QStringList{"pression", "--repeter", "2", "--intervalle", "999ms"} << "" << 2
        << "--intervalle ne peut pas être inférieur à 1 s";
    QTest::newRow("missing port")
        << QStringList{"--port", "/dev/velanor-absent", "echo"} << "" << 3
        << "velanor-cli : /dev/velanor-absent : ouverture du port impossible : ";
    // The line's settings, checked before anything is opened.
    QTest::newRow("speed") << QStringList{"--vitesse", "10", "echo"} << "" << 2
                           << "--vitesse attend une vitesse en bauds de 50 à 4000000, pas « 10 »";
    QTest::newRow("data bits") << QStringList{"--bits=9", "echo"} << "" << 2
                               << "--bits attend 5, 6, 7 ou 8, pas « 9 »";
    QTest::newRow("parity") << QStringList{"--parite", "bizarre", "echo"} << "" << 2
                            << "--parite attend aucune, impaire, paire, marque ou espace, pas "
                               "« bizarre »";
    QTest::newRow("stop bits") << QStringList{"--arret", "3", "echo"} << "" << 2
                               << "--arret attend 1, 1,5 ou 2, pas « 3 »";
    QTest::newRow("flow control") << QStringList{"--controle", "rts", "echo"} << "" << 2
                                  << "--controle attend aucun, materiel ou logiciel, pas « rts »";
    QTest::newRow("1.5 stop bits with 8 data bits")
        << QStringList{"--arret", "1,5", "echo"} << "" << 2
        << "8 bit(s) de données et 1,5 bit(s) d'arrêt";
    QTest::newRow("2 stop bits with 5 data bits")
        << QStringList{"--bits", "5", "--arret", "2", "echo"} << "" << 2
        << "5 bit(s) de données et 2 bit(s) d'arrêt";
    // An interval is between the slots of a series: alone, it would be silently ignored.
    QTest::newRow("interval alone") << QStringList{"pression", "--intervalle", "2s"} << "" << 2
                                    << "--intervalle va avec --duree ou --repeter";
    QTest::newRow("interval with a CSV alone")
        << QStringList{"pression", "--intervalle=5s", "--csv", "-"} << "" << 2
        << "--intervalle va avec --duree ou --repeter";
    QTest::newRow("interval of the conformance run")
        << QStringList{"conformite", "--intervalle", "2s"} << "" << 2
        << "--intervalle va avec --duree ou --repeter";
    QTest::newRow("ports takes no argument")
        << QStringList{"ports", "x"} << "" << 2 << "ports ne prend pas d'argument";
}

void TestCli::exitStatus() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QString, error);
    QTemporaryDir dir;
    BoardSimulator board;
    SetFault(board, fault);
    board.start();
    const Run run = Cli(Arguments(dir, board, arguments));
    QCOMPARE(run.status, status);
    if (error.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
    if (status == 2)
        QCOMPARE(QString::fromStdString(board.received()), QString());
}

// Five rows, one a second: the board's lockout paces the series. A slot that starts late
// shortens its lockout by at most the catch-up, never more.
void TestCli::seriesOfFiveAtTheShortestInterval() {
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const QString csvPath = dir.filePath("pression.csv");
    const Run run = Cli(Arguments(
        dir, board, {"pression", "--repeter", "5", "--intervalle", "1s", "--csv", csvPath}));
    QCOMPARE(run.status, 0);
    const Csv csv = ReadCsv(ReadFile(csvPath));
    ExpectWholeRows(csv, "pression");
    QCOMPARE(csv.rows.size(), 6);
    // The starts are on the monotonic clock, cut to the millisecond: a difference may lose one.
    const qint64 shortestGapMs = (LockoutPeriod - LockoutCatchUp).count() - 1;
    for (qsizetype row = 1; row < csv.rows.size(); ++row) {
        QCOMPARE(csv.rows.at(row).mid(5, 6),
                 (QStringList{"ok", "26", "127", "02", "02 1A 7F", "0"}));
        if (row > 1)
            QVERIFY2(StartMs(csv, row) - StartMs(csv, row - 1) >= shortestGapMs,
                     qPrintable(csv.rows.at(row).join(',')));
    }
    QCOMPARE(QString::fromStdString(board.received()), QString("0202020202"));
}

void TestCli::interruptedSeriesLeaveWholeRows_data() {
    QTest::addColumn<QString>("stop");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("why");
    QTest::newRow("SIGINT") << "SIGINT" << 128 + SIGINT << "signal 2";
    QTest::newRow("SIGTERM") << "SIGTERM" << 128 + SIGTERM << "signal 15";
    // The next write or read finds the line gone.
    QTest::newRow("board vanishes") << "hang-up" << 3 << "le port ne répond plus (";
}

void TestCli::interruptedSeriesLeaveWholeRows() {
    QFETCH(QString, stop);
    QFETCH(int, status);
    QFETCH(QString, why);
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const int line = open(board.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(line >= 0);
    const auto closeLine = qScopeGuard([line] { close(line); });
    const QString found = LineModes(line);
    const QString csvPath = dir.filePath("pression.csv");
    QProcess process;
    Start(process, Arguments(dir, board, {"pression", "--duree", "1h", "--csv", csvPath}));
    QVERIFY(board.waitReceived(6, 10000)); // the third exchange under way
    if (stop == "hang-up")
        board.hangUp();
    else
        kill(static_cast<pid_t>(process.processId()), stop == "SIGINT" ? SIGINT : SIGTERM);
    const Run run = Finish(process, 10000);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains("série arrêtée") && run.err.contains(why), qPrintable(run.err));
    // Stopped by a signal, the run leaves the line as it found it.
    if (stop != "hang-up") {
        QCOMPARE(LineModes(line), found);
        QCOMPARE(Exclusive(line), 0);
    }
    const Csv csv = ReadCsv(ReadFile(csvPath));
    ExpectWholeRows(csv, "pression");
    QVERIFY(csv.rows.size() >= 3);
    for (const QStringList &row : csv.rows.mid(1, 2))
        QCOMPARE(row[5], QString("ok"));
    if (stop == "hang-up") {
        QCOMPARE(csv.rows.last()[5], QString("erreur du port"));
        const QString named = QString::fromStdString(board.slavePath()) + " : ";
        QVERIFY2(run.err.contains("série arrêtée : " + named), qPrintable(run.err));
    }
}

void TestCli::singleReadingThatLosesItsPortNamesIt_data() {
    QTest::addColumn<QStringList>("command");
    QTest::newRow("pression") << QStringList{"pression"};
    QTest::newRow("pression, CSV") << QStringList{"pression", "--csv", "-"};
    QTest::newRow("heure") << QStringList{"heure"};
    QTest::newRow("esclaves") << QStringList{"esclaves"};
}

// A single reading whose board vanishes while it waits for the reply: the error names the port,
// as every other failure of the line does, and no series.
void TestCli::singleReadingThatLosesItsPortNamesIt() {
    QFETCH(QStringList, command);
    QTemporaryDir dir;
    BoardSimulator board;
    SetFault(board, "silent");
    board.start();
    QProcess process;
    Start(process, Arguments(dir, board, command));
    QVERIFY(board.waitReceived(2, 10000)); // the command's code, whose echo never comes
    board.hangUp();
    const Run run = Finish(process, 10000);
    QCOMPARE(run.status, 3);
    const QString named = "velanor-cli : " + QString::fromStdString(board.slavePath()) +
                          " : le port ne répond plus (lecture)";
    QVERIFY2(run.err.startsWith(named) && !run.err.contains("série"), qPrintable(run.err));
}

// The journal of one exchange, burst for burst, as the simulated board logged it.
void TestCli::journalMatchesTheBoardsLog() {
    QTemporaryDir dir;
    BoardSimulator board;
    std::ostringstream boardLog;
    TrafficPrinter printer(boardLog, BoardSimulator::Clock::now());
    board.setLogListener([&printer](const BoardSimulator::LogEntry &entry) { printer.add(entry); });
    printer.start();
    board.start();
    const QString journal = dir.filePath("journal.txt");
    QCOMPARE(Cli(Arguments(dir, board, {"esclaves", "--journal", journal})).status, 0);
    QCOMPARE(Cli(Arguments(dir, board, {"turbine", "on", "4660", "--journal", journal})).status, 0);
    board.stop();
    printer.stop();
    const QString written = QString::fromUtf8(ReadFile(journal));
    QCOMPARE(Bursts(written), Bursts(QString::fromStdString(boardLog.str())));
    QCOMPARE(
        Bursts(written),
        (QStringList{R"(PC -> carte : "08")", R"(carte -> PC : "08010100010000")",
                     R"(PC -> carte : "00")", R"(carte -> PC : "00")", R"(PC -> carte : "1234")"}));
    QCOMPARE(written.count("# velanor-cli, journal ouvert le "), 2); // appended
}

void TestCli::conformance_data() {
    QTest::addColumn<QStringList>("faults"); // one run per fault, all at once
    QTest::addColumn<QStringList>("named");
    // The slow faults hold for the first exchange only, so that the run stays short.
    QTest::newRow("healthy and each fault")
        << QStringList{"",      "silent once", "wrong-echo=99", "one-char-echo once",  "short=1",
                       "lower", "extra=XY",    "late=ZZ@300",   "char-delay=1100 once"}
        << QStringList{"",
                       "pas d'écho",
                       "mauvais écho « 99 »",
                       "écho incomplet",
                       "réponse courte",
                       "chiffres hexadécimaux en minuscules",
                       "caractère(s) en trop",
                       "caractère(s) tardif(s)",
                       "caractères lents : écart de"};
}

void TestCli::conformance() {
    QFETCH(QStringList, faults);
    QFETCH(QStringList, named);
    QTemporaryDir dir;
    std::vector<std::unique_ptr<BoardSimulator>> boards;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QString &fault : faults) {
        auto board = std::make_unique<BoardSimulator>();
        SetFault(*board, fault);
        board->start();
        auto process = std::make_unique<QProcess>();
        Start(*process, Arguments(dir, *board, {"conformite", "--ecriture", "300"}));
        boards.push_back(std::move(board));
        processes.push_back(std::move(process));
    }
    for (std::size_t i = 0; i < processes.size(); ++i) {
        const Run run = Finish(*processes[i], 120000);
        const QStringList rows = run.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(rows.size() >= 11, qPrintable(run.out));
        const QString verdict = rows.last();
        if (faults[i].isEmpty()) {
            QCOMPARE(run.status, 0);
            QCOMPARE(rows.size(), 12); // header, ten exchanges with the store write, verdict
            for (const QString &row : rows.mid(1, 10))
                QVERIFY2(row.endsWith("  conforme"), qPrintable(row));
            QCOMPARE(verdict, QString("La carte est conforme."));
        } else {
            QCOMPARE(run.status, 1);
            QVERIFY2(run.out.contains(named[static_cast<qsizetype>(i)]), qPrintable(run.out));
            QCOMPARE(verdict, QString("La carte n'est pas conforme."));
        }
    }
}

void TestCli::pipeWithoutReaderFailsAtOnce_data() {
    QTest::addColumn<QString>("option");
    QTest::newRow("--csv") << "--csv";
    QTest::newRow("--journal") << "--journal";
}

// A named pipe that nobody reads: an error at once, and the port is free again.
void TestCli::pipeWithoutReaderFailsAtOnce() {
    QFETCH(QString, option);
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const QString fifo = dir.filePath("tube");
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0666) == 0);
    QProcess process;
    Start(process, Arguments(dir, board, {"pression", "--repeter", "2", option, fifo}));
    const bool ended = process.waitForFinished(10000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    QVERIFY2(ended, "still waiting for a reader after 10 s");
    const Run run = Finish(process);
    QCOMPARE(run.status, 4);
    QVERIFY2(run.err.contains(fifo), qPrintable(run.err));
    QCOMPARE(Cli(Arguments(dir, board, {"echo"})).status, 0);
}

void TestCli::linkOfAnotherAccountIsNotFollowed_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("folderMode");
    QTest::newRow("--csv, sticky folder") << "--csv" << 01777;
    QTest::newRow("--journal, sticky folder") << "--journal" << 01777;
    QTest::newRow("--csv, folder anyone may write") << "--csv" << 0777;
    QTest::newRow("--journal, folder anyone may write") << "--journal" << 0777;
}

// Another account's link in a folder that everyone may write, such as the system's temporary
// folder, leads to a file of root's: root's run refuses it and leaves the file as it was,
// whatever fs.protected_symlinks says.
void TestCli::linkOfAnotherAccountIsNotFollowed() {
    QFETCH(QString, option);
    QFETCH(int, folderMode);
    if (geteuid() != 0)
        QSKIP("Acting as a second account needs root");
    QTemporaryDir dir, shared, rootOnly;
    Chmod(shared.path(), static_cast<mode_t>(folderMode));
    const QString kept = rootOnly.filePath("prive");
    {
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("garde\n");
    }
    Chmod(kept, 0600);
    const QString named = shared.filePath("sortie");
    AsMember([&] { QVERIFY(QFile::link(kept, named)); });
    BoardSimulator board;
    board.start();
    const Run run = Cli(Arguments(dir, board, {"echo", option, named}));
    QCOMPARE(run.status, 4);
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    QCOMPARE(ReadFile(kept), QByteArray("garde\n"));
}

void TestCli::csvAndJournalInOneFileAreRefused_data() {
    QTest::addColumn<bool>("secondName");
    QTest::newRow("one name") << false;
    QTest::newRow("two names of one file") << true;
}

void TestCli::csvAndJournalInOneFileAreRefused() {
    QFETCH(bool, secondName);
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const QString journal = dir.filePath("journal.txt");
    QString csv = journal;
    if (secondName) {
        QFile(journal).open(QIODevice::WriteOnly);
        csv = dir.filePath("series.csv");
        QVERIFY(link(QFile::encodeName(journal).constData(), QFile::encodeName(csv).constData()) ==
                0);
    }
    const Run run = Cli(
        Arguments(dir, board, {"pression", "--repeter", "2", "--csv", csv, "--journal", journal}));
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("même fichier"), qPrintable(run.err));
    QCOMPARE(QString::fromStdString(board.received()), QString());
}

// The disk fills up (a file size limit stands for it) while the journal of "sauvegarder" is
// written: the exchange still goes out whole on the wire, the journal keeps whole lines, and
// the failure is reported once the exchange is over.
void TestCli::journalFailureWaitsForTheExchangeToEnd() {
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const QString journal = dir.filePath("journal.txt");
    const QByteArray before = "# un journal plus ancien\n";
    {
        QFile file(journal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    // Room for the two notes of the run's start, not for the line of the first burst.
    const QByteArray opened = "# velanor-cli, journal ouvert le 2000-01-01T00:00:00.000\n";
    const QByteArray port = "# port " + QByteArray::fromStdString(board.slavePath()) +
                            ", BaudRate=19200, StopBits=1, DataBits=8, Parity=None, "
                            "FlowControl=None\n";
    const rlim_t limit = static_cast<rlim_t>(before.size() + opened.size() + port.size() + 10);
    QProcess process;
    process.setChildProcessModifier([limit] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
    });
    Start(process, Arguments(dir, board, {"sauvegarder", "0xFFFF", "$FF", "--journal", journal}));
    const Run run = Finish(process, 10000);
    QCOMPARE(run.status, 4);
    QVERIFY2(run.err.contains("Journal " + journal), qPrintable(run.err));
    board.waitReceived(8, 2000);
    QCOMPARE(QString::fromStdString(board.received()), QString("05FFFFFF"));
    const QByteArray written = ReadFile(journal);
    QVERIFY2(written.startsWith(before + "# velanor-cli, journal ouvert le "), written.constData());
    QVERIFY2(written.endsWith("\n" + port), written.constData());
    // The board was left waiting for nothing: the next command is understood.
    QCOMPARE(Cli(Arguments(dir, board, {"echo"})).status, 0);
    QCOMPARE(QString::fromStdString(board.received()), QString("05FFFFFF09"));
}

void TestCli::sideOutputFailureKeepsEveryRow_data() {
    QTest::addColumn<QString>("side");
    QTest::addColumn<bool>("restored"); // the chart's folder writable again before the end
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("messages");
    QTest::newRow("journal, its file system full") << "--journal" << false << 4 << 1;
    QTest::newRow("chart, its folder read-only for a while") << "--graphique" << true << 0 << 1;
    QTest::newRow("chart, its folder read-only to the end") << "--graphique" << false << 4 << 2;
}

// The journal or the chart fails in the middle of a series, its progress line on a terminal.
// Every exchange on the wire has its row. The journal's failure stops the series once that row
// is written; the chart's is told once and the series goes on, the chart written again at the
// end. Each message is a line of its own.
void TestCli::sideOutputFailureKeepsEveryRow() {
    QFETCH(QString, side);
    QFETCH(bool, restored);
    QFETCH(int, status);
    QFETCH(int, messages);
    if (geteuid() != 0)
        QSKIP("A file system of its own and a second account need root");
    QTemporaryDir dir, outputs;
    Chmod(dir.path(), 0755);
    Chmod(outputs.path(), 0777);
    const QString csvPath = outputs.filePath("pression.csv");
    const bool journal = side == "--journal";
    const QString folder = outputs.filePath(journal ? "plein" : "graphiques");
    const QString sidePath = folder + (journal ? "/journal.txt" : "/pression.svg");
    QVERIFY(QDir().mkdir(folder));
    Chmod(folder, 0777);
    BoardSimulator board;
    board.start();
    Chmod(QString::fromStdString(board.slavePath()), 0666);
    PtyPeer terminal;
    const int err = terminal.Terminal();
    QProcess process;
    if (journal) // room for the run's notes and about three exchanges
        process.setChildProcessModifier(
            [err, at = QFile::encodeName(folder), file = QFile::encodeName(sidePath)] {
                if (dup2(err, STDERR_FILENO) < 0 || !FullFileSystem(at, file, 400))
                    _exit(125);
            });
    else // as the folder's other account, to whom a read-only folder is closed
        process.setChildProcessModifier([err] {
            if (dup2(err, STDERR_FILENO) < 0 || setgroups(0, nullptr) != 0 ||
                setgid(MemberGid) != 0 || setuid(MemberUid) != 0)
                _exit(125);
        });
    Start(process, Arguments(dir, board,
                             {"pression", "--repeter", "6", "--intervalle", "1s", "--csv", csvPath,
                              side, sidePath}));
    QByteArray chartWhileClosed;
    if (!journal) {
        // The first row drawn: at the shortest interval a row is written once the exchange after
        // it has started.
        QVERIFY(board.waitReceived(6, 10000));
        Chmod(folder, 0555);
        chartWhileClosed = ReadFile(sidePath);
        if (restored) {
            QVERIFY(board.waitReceived(10, 10000)); // the fifth
            Chmod(folder, 0777);
        }
    }
    const Run run = Finish(process, 30000);
    Chmod(folder, 0777);
    const QString shown = QString::fromUtf8(terminal.Receive());
    const Csv csv = ReadCsv(ReadFile(csvPath));
    ExpectWholeRows(csv, "pression");
    // A machine that wakes the program more than the allowed lateness after a slot skips it, by
    // design: that row has no exchange.
    const QString skipped = "créneau sauté";
    qsizetype rows = 0;
    for (qsizetype row = 1; row < csv.rows.size(); ++row) {
        const QString rowStatus = Field(csv, row, "statut");
        QVERIFY2(rowStatus == "ok" || rowStatus == skipped, qPrintable(rowStatus));
        rows += rowStatus == "ok";
    }
    const qsizetype exchanges = QString::fromStdString(board.received()).count("02");
    QCOMPARE(rows, exchanges);
    QCOMPARE(run.status, status);
    QVERIFY2(shown.contains(" échange(s), "), qPrintable(shown)); // the progress line
    const QStringList told = MessagesOnTheirOwnLines(shown);
    QVERIFY2(told.size() == messages, qPrintable(shown));
    for (const QString &message : told)
        QVERIFY2(message.contains(sidePath + " : "), qPrintable(message));
    if (journal) {
        QVERIFY2(exchanges >= 1 && exchanges < 6, qPrintable(QString::number(exchanges)));
        QVERIFY2(told.first().startsWith("velanor-cli : série arrêtée : Journal " + sidePath),
                 qPrintable(told.first()));
        return;
    }
    QCOMPARE(csv.rows.size() - 1, 6); // the series ran to its end
    const QByteArray chart = ReadFile(sidePath);
    QCOMPARE(chart != chartWhileClosed, restored);
    QProcess xmllint;
    xmllint.start("xmllint", {"--noout", sidePath});
    QVERIFY(xmllint.waitForFinished(10000));
    QCOMPARE(xmllint.exitCode(), 0);
}

// A missing --config, or no port anywhere, opens nothing: the board hears nothing.
void TestCli::noPortIsAssumed_data() {
    QTest::addColumn<QByteArray>("file"); // the configuration; "BOARD" is the board's path
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("--config names no file")
        << QByteArray() << QStringList{"--config", "absent.ini", "--port", "BOARD", "echo"} << 2
        << "velanor-cli : le fichier de configuration « absent.ini » n'existe pas";
    QTest::newRow("no port key") << QByteArray("[ComPort1]\r\nBaudRate=19200\r\n")
                                 << QStringList{"--config", "velanor.ini", "echo"} << 2
                                 << "aucun port dans « velanor.ini » (clé Port de la section "
                                    "[ComPort1]) ; donnez-le avec --port NOM";
    QTest::newRow("empty port") << QByteArray("[ComPort1]\r\nPort=\r\n")
                                << QStringList{"--config", "velanor.ini", "echo"} << 2
                                << "aucun port dans";
    QTest::newRow("empty file") << QByteArray("") << QStringList{"--config", "velanor.ini", "echo"}
                                << 2 << "aucun port dans";
    QTest::newRow("the file's port") << QByteArray("[ComPort1]\r\nPort=BOARD\r\n")
                                     << QStringList{"--config", "velanor.ini", "echo"} << 0 << "";
}

void TestCli::noPortIsAssumed() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, error);
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const QByteArray path = QByteArray::fromStdString(board.slavePath());
    if (!file.isNull())
        WriteFile(dir.filePath("velanor.ini"), QByteArray(file).replace("BOARD", path));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    Start(process, arguments.replaceInStrings("BOARD", QString::fromUtf8(path)));
    const Run run = Finish(process);
    QCOMPARE(run.status, status);
    if (status == 0) {
        QCOMPARE(run.err, QString());
        QCOMPARE(QString::fromStdString(board.received()), QString("09"));
    } else {
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
        QCOMPARE(QString::fromStdString(board.received()), QString());
    }
}

// A port named by the configuration file is opened only if it is a serial device, or a
// pseudo-terminal of the account that runs the program when only that account or root could have
// written the file: another account's terminal, the console or /dev/null are refused before they
// are opened, even through a link, and a file that others could have written (in a folder that
// its group may write, writable by others, or another account's) names no pseudo-terminal at
// all, not even one of the user's own sessions, nor the console. The same terminal given with
// --port is the user's choice. "BOARD" is the simulator's pseudo-terminal (root's), "MEMBER" a
// pseudo-terminal of the member, "CONSOLE" the console's device, "->" a link in a temporary
// folder. The program runs as root, or as the member; the file is written by the account that
// runs it or root ("own"), by the other account in a folder that the group may write ("shared":
// the member for root, the second member for the member), with write permission for all
// ("0666"), or by the member in root's folder ("member's").
void TestCli::portNamedByTheSettingsFile_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("byOption");
    QTest::addColumn<bool>("asMember");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("refused"); // the refusal's text; empty: opened
    const QString shared = SharedRefusedPort;
    QTest::newRow("the simulator's, root's") << "BOARD" << false << false << "own"
                                             << "";
    QTest::newRow("a link to the simulator's") << "->BOARD" << false << false << "own"
                                               << "";
    QTest::newRow("the member's") << "MEMBER" << false << false << "own" << RefusedPort;
    QTest::newRow("a link to the member's") << "->MEMBER" << false << false << "own" << RefusedPort;
    QTest::newRow("/dev/null") << "/dev/null" << false << false << "own" << RefusedPort;
    QTest::newRow("/dev/tty") << "/dev/tty" << false << false << "own" << RefusedPort;
    for (const QString device : {"/dev/console", "/dev/tty1"})
        if (QFile::exists(device)) {
            QTest::newRow(qPrintable(device)) << device << false << false << "own" << RefusedPort;
            QTest::newRow(qPrintable("a link to " + device))
                << "->" + device << false << false << "own" << RefusedPort;
        }
    QTest::newRow("the member's, with --port") << "MEMBER" << true << false << "own"
                                               << "";
    QTest::newRow("as the member, the member's") << "MEMBER" << false << true << "own"
                                                 << "";
    QTest::newRow("as the member, the simulator's")
        << "BOARD" << false << true << "own" << RefusedPort;
    QTest::newRow("the simulator's, shared") << "BOARD" << false << false << "shared" << shared;
    QTest::newRow("a link to the simulator's, shared")
        << "->BOARD" << false << false << "shared" << shared;
    QTest::newRow("the simulator's, 0666") << "BOARD" << false << false << "0666" << shared;
    QTest::newRow("the simulator's, member's file")
        << "BOARD" << false << false << "member's" << shared;
    QTest::newRow("as the member, the member's, shared")
        << "MEMBER" << false << true << "shared" << shared;
    QTest::newRow("the simulator's, shared, with --port") << "BOARD" << true << false << "shared"
                                                          << "";
    // Run as the member, who may not open it: the console is never touched.
    if (!ConsoleDevice().isEmpty())
        QTest::newRow("as the member, the console, shared")
            << "CONSOLE" << false << true << "shared" << shared;
}

void TestCli::portNamedByTheSettingsFile() {
    QFETCH(QString, port);
    QFETCH(bool, byOption);
    QFETCH(bool, asMember);
    QFETCH(QString, file);
    QFETCH(QString, refused);
    if (geteuid() != 0)
        QSKIP("A terminal of another account needs root");
    QTemporaryDir dir;
    Chmod(dir.path(), file == "shared" ? 02775 : 0755);
    QVERIFY(chown(QFile::encodeName(dir.path()).constData(), 0, MemberGid) == 0);
    BoardSimulator board;
    board.start();
    PtyPeer member;
    QVERIFY(chown(QFile::encodeName(member.Path()).constData(), MemberUid, MemberGid) == 0);
    QString path = QString(port)
                       .replace("BOARD", QString::fromStdString(board.slavePath()))
                       .replace("MEMBER", member.Path())
                       .replace("CONSOLE", ConsoleDevice());
    // The named terminal, as its owner has it: an opener that wrote on it or left it changed is
    // seen here.
    const QString device = path.startsWith("->") ? path.mid(2) : path;
    const bool pseudo = port.contains("BOARD") || port.contains("MEMBER");
    const int terminal =
        pseudo ? open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY) : -1;
    const auto closeTerminal = qScopeGuard([terminal] {
        if (terminal >= 0)
            close(terminal);
    });
    QVERIFY(!pseudo || terminal >= 0);
    const QString modes = LineModes(terminal);
    if (path.startsWith("->")) {
        const QString link = dir.filePath("port");
        QVERIFY(QFile::link(path.mid(2), link));
        path = link;
    }
    const QString config = dir.filePath("velanor.ini");
    QStringList arguments = {"--config", config, "echo"};
    if (byOption)
        arguments << "--port" << path;
    const QByteArray text =
        "[ComPort1]\r\nPort=" + QFile::encodeName(byOption ? "COM7" : path) + "\r\n";
    if (file == "shared")
        AsAccount(asMember ? SecondUid : MemberUid, [&] { WriteFile(config, text); });
    else
        WriteFile(config, text);
    if (file == "0666")
        Chmod(config, 0666);
    if (file == "member's")
        QVERIFY(chown(QFile::encodeName(config).constData(), MemberUid, MemberGid) == 0);
    QProcess process;
    if (asMember)
        process.setChildProcessModifier([] {
            if (setgroups(0, nullptr) != 0 || setresgid(MemberGid, MemberGid, MemberGid) != 0 ||
                setresuid(MemberUid, MemberUid, MemberUid) != 0)
                _exit(99);
        });
    Start(process, arguments);
    const Run run = Finish(process);
    QVERIFY2(run.status != 99, "could not act as the member");
    const QByteArray heard =
        QByteArray::fromStdString(board.received()) + member.Receive(refused.isEmpty() ? 200 : 0);
    if (refused.isEmpty()) {
        QVERIFY2(!run.err.contains(RefusedPort) && !run.err.contains(SharedRefusedPort),
                 qPrintable(run.err));
        QCOMPARE(heard, QByteArray("09"));
        return;
    }
    QCOMPARE(heard, QByteArray());
    QCOMPARE(LineModes(terminal), modes);
    QCOMPARE(run.status, 3);
    QCOMPARE(run.err.section(refused, 0, 0), "velanor-cli : " + path + " : ");
}

// The line's settings: the file's, the command line's over them. The journal names what was
// asked; the pseudo-terminal has what the line set while the run has it, but for the data bits
// and the parity bit, which it forces to 8 and none, and is left as it was found.
void TestCli::lineSettings_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("named");
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("twoStopBits");
    QTest::addColumn<bool>("rtsCts");
    QTest::addColumn<bool>("xonXoff");
    QTest::newRow("the file's")
        << QStringList{}
        << "BaudRate=4800, StopBits=2, DataBits=7, Parity=Odd, FlowControl=Hardware" << 4800 << true
        << true << false;
    QTest::newRow("the command line's over them")
        << QStringList{"--vitesse", "9600",    "--bits", "8",          "--parite",
                       "paire",     "--arret", "1",      "--controle", "logiciel"}
        << "BaudRate=9600, StopBits=1, DataBits=8, Parity=Even, FlowControl=Software" << 9600
        << false << false << true;
    QTest::newRow("after =, and the Setup dialog's names")
        << QStringList{"--vitesse=115200", "--parite=Mark", "--controle=aucun"}
        << "BaudRate=115200, StopBits=2, DataBits=7, Parity=Mark, FlowControl=None" << 115200
        << true << false << false;
    QTest::newRow("a rate of no list")
        << QStringList{"--vitesse", "250000", "--arret", "1", "--controle", "aucun"}
        << "BaudRate=Custom, CustomBaudRate=250000, StopBits=1" << 250000 << false << false
        << false;
}

void TestCli::lineSettings() {
    QFETCH(QStringList, options);
    QFETCH(QString, named);
    QFETCH(int, speed);
    QFETCH(bool, twoStopBits);
    QFETCH(bool, rtsCts);
    QFETCH(bool, xonXoff);
    QTemporaryDir dir;
    WriteFile(dir.filePath("velanor.ini"), "[ComPort1]\r\nPort=COM7\r\nBaudRate=4800\r\n"
                                           "DataBits=7\r\nParity=Odd\r\nStopBits=2\r\n"
                                           "FlowControl=Hardware\r\n");
    BoardSimulator board;
    board.start();
    // The line as the board finds it when the command comes, and as the run leaves it.
    const int fd = open(board.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const auto closeLine = qScopeGuard([fd] { close(fd); });
    const QString found = LineModes(fd);
    std::mutex seen;
    std::optional<termios2> during;
    board.setLogListener([&](const BoardSimulator::LogEntry &) {
        const std::lock_guard lock(seen);
        termios2 now{};
        if (!during && ioctl(fd, TCGETS2, &now) == 0)
            during = now;
    });
    const QString journal = dir.filePath("journal.txt");
    const Run run = Cli(Arguments(dir, board, options + QStringList{"--journal", journal, "echo"}));
    board.setLogListener({});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const QString port = QString::fromStdString(board.slavePath());
    QVERIFY2(QString::fromUtf8(ReadFile(journal)).contains("# port " + port + ", " + named),
             ReadFile(journal).constData());
    QCOMPARE(LineModes(fd), found);
    QCOMPARE(Exclusive(fd), 0);
    const std::lock_guard lock(seen);
    QVERIFY(during);
    const termios2 line = *during;
    QCOMPARE(int(line.c_ospeed), speed);
    QCOMPARE(bool(line.c_cflag & CSTOPB), twoStopBits);
    QCOMPARE(bool(line.c_cflag & CRTSCTS), rtsCts);
    QCOMPARE(bool(line.c_iflag & IXON), xonXoff);
}

// --version of both programs, before anything else: the window's without a display.
void TestCli::versions() {
    const Run cli = Cli({"--version"});
    QCOMPARE(cli.status, 0);
    QCOMPARE(cli.out, QString("velanor-cli " VELANOR_VERSION "\n"));
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    window.setProcessEnvironment(environment);
    window.start(VELANOR_WINDOW, {"--version"});
    const Run run = Finish(window);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QString("velanor " VELANOR_VERSION "\n"));
}

void TestCli::portsAsTheSetupDialogListsThem() {
    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path()); // needs no configuration
    Start(process, {"ports"});
    const Run run = Finish(process);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QStringList names;
    for (const QString &line : run.out.split('\n', Qt::SkipEmptyParts))
        names << line.section('\t', 0, 0);
    const QStringList listed = SystemPortNames();
    QCOMPARE(names.mid(0, listed.size()), listed);
}

// The stable names, each after the device it leads to; a device that the system's list lacks
// gets a line of its own, and a link that leads nowhere is left out.
void TestCli::portsWithTheirStableNames() {
    QTemporaryDir folder;
    BoardSimulator board;
    board.start();
    const QString pty = QFileInfo(QString::fromStdString(board.slavePath())).canonicalFilePath();
    const QString a = folder.filePath("usb-Velanor_A-if00-port0");
    const QString b = folder.filePath("usb-Velanor_B-if00-port0");
    QVERIFY(QFile::link(pty, a));
    QVERIFY(QFile::link(pty, b));
    QVERIFY(QFile::link("/dev/velanor-absent", folder.filePath("usb-gone")));
    const QStringList listed = SystemPortNames();
    QStringList expected = listed;
    if (!listed.isEmpty()) {
        const QString first = folder.filePath("usb-first");
        QVERIFY(QFile::link("/dev/" + listed.first(), first));
        expected.first() += '\t' + first;
    }
    expected << pty + '\t' + a + '\t' + b;
    QCOMPARE(PortList(folder.path()), expected);
}

// Characters sent after the reply (in excess, or late, during the board's second) make the row
// doubtful, keeping the readings its exchange read, and stay in its "reçu", noted in the journal;
// the chart draws the readings and marks each such row. Those sent after the
// board's second and before the next slot are set aside by the next exchange, counted in its
// "écartés" and noted: no row takes them for its own echo or reply.
void TestCli::strayCharactersShiftNoReading_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<bool>("inTheSecond");
    QTest::newRow("extra") << "extra=XY"
                           << "1s" << true;
    QTest::newRow("late") << "late=ZZ@300"
                          << "1s" << true;
    // Half a second after the board's second, half a second before the next slot.
    QTest::newRow("after the second") << "late=ZZ@1500"
                                      << "2s" << false;
}

void TestCli::strayCharactersShiftNoReading() {
    QFETCH(QString, fault);
    QFETCH(QString, interval);
    QFETCH(bool, inTheSecond);
    QTemporaryDir dir;
    BoardSimulator board;
    SetFault(board, fault);
    board.start();
    const QString csvPath = dir.filePath("pression.csv");
    const QString journal = dir.filePath("journal.txt");
    const QString chart = dir.filePath("pression.svg");
    QProcess process;
    Start(process, Arguments(dir, board,
                             {"pression", "--repeter", "4", "--intervalle", interval, "--csv",
                              csvPath, "--journal", journal, "--graphique", chart}));
    // A new pressure for each exchange, set once its reply is sent (its two stray characters
    // may come later).
    QList<int> pressures;
    for (int exchange = 1; exchange <= 4; ++exchange) {
        QVERIFY(board.waitReceived(static_cast<std::size_t>(2 * exchange), 10000));
        QVERIFY(board.waitSent(static_cast<std::size_t>(8 * exchange - 2), 10000));
        pressures << board.pressure();
        board.setPressure(0x10, static_cast<std::uint8_t>(0x20 + exchange));
    }
    const Run run = Finish(process);
    QCOMPARE(run.status, inTheSecond ? 5 : 0);
    const Csv csv = ReadCsv(ReadFile(csvPath));
    ExpectWholeRows(csv, "pression");
    QCOMPARE(csv.rows.size(), 5);
    const QString stray = fault.section('=', 1).section('@', 0, 0);
    for (qsizetype row = 1; row <= 4; ++row) {
        const QString rumble = row == 1 ? "1A" : "10"; // as the board starts, then as set
        const QString pressure = QString("%1").arg(pressures.at(row - 1), 2, 16).toUpper();
        const QString reply = QString("02 %1 %2").arg(rumble, pressure);
        QCOMPARE(Field(csv, row, "statut"), QString(inTheSecond ? "douteux" : "ok"));
        QCOMPARE(Field(csv, row, "ronflement"), QString::number(rumble.toInt(nullptr, 16)));
        QCOMPARE(Field(csv, row, "pression"), QString::number(pressures.at(row - 1)));
        QCOMPARE(Field(csv, row, "reçu"), inTheSecond ? reply + ' ' + stray : reply);
        QCOMPARE(Field(csv, row, "écartés"), QString(inTheSecond || row == 1 ? "0" : "2"));
    }
    const QString notes = QString::fromUtf8(ReadFile(journal));
    QCOMPARE(notes.count("2 caractère(s) reçu(s) après la réponse"), inTheSecond ? 4 : 0);
    QCOMPARE(notes.count("2 caractère(s) écarté(s) avant l'échange"), inTheSecond ? 0 : 3);
    const QString svg = QString::fromUtf8(ReadFile(chart));
    const QRegularExpression doubtful("<path class=\"douteux\" d=\"([^\"]*)\"");
    const QRegularExpressionMatch marks = doubtful.match(svg);
    QCOMPARE(marks.hasMatch() ? marks.captured(1).count('M') : 0, inTheSecond ? 4 : 0);
    QCOMPARE(svg.contains("douteux (4)"), inTheSecond);
    QCOMPARE(svg.count("class=\"lecture\""), 2);
    QCOMPARE(svg.count("<circle"), 8); // a dot for each reading of each row
}

// A reply with fewer characters than the exchange expects, or that is not hexadecimal digits,
// fails the exchange with its own exit status and row status; the text says what came.
void TestCli::shortOrUnreadableRepliesFail_data() {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("short") << QStringList{"pression"} << "short=2"
                           << "réponse courte"
                           << "Réponse courte : 2 caractère(s) sur 4, « 1A »";
    QTest::newRow("none") << QStringList{"reception"} << "silent"
                          << "pas de réponse"
                          << "Pas de réponse";
    QTest::newRow("garbled") << QStringList{"reception"} << "garbage=2"
                             << "réponse illisible"
                             << "Réponse illisible : « ";
}

void TestCli::shortOrUnreadableRepliesFail() {
    QFETCH(QStringList, command);
    QFETCH(QString, fault);
    QFETCH(QString, status);
    QFETCH(QString, error);
    QTemporaryDir dir;
    BoardSimulator board;
    SetFault(board, fault);
    board.start();
    const Run text = Cli(Arguments(dir, board, command));
    QCOMPARE(text.status, 5);
    QVERIFY2(text.err.contains(error), qPrintable(text.err));
    QVERIFY2(fault != "garbage=2" || text.err.contains("\\x"), qPrintable(text.err));
    QVERIFY2(!text.out.contains(Success) && !text.out.contains("Réponse reçue"),
             qPrintable(text.out));
    QVERIFY2(Printable(text.out) && Printable(text.err), qPrintable(text.out + text.err));
    const QString csvPath = dir.filePath("serie.csv");
    SetFault(board, fault); // the garbage is sent once
    QCOMPARE(Cli(Arguments(dir, board, command + QStringList{"--csv", csvPath})).status, 5);
    const Csv csv = ReadCsv(ReadFile(csvPath));
    QCOMPARE(csv.rows.size(), 2);
    QCOMPARE(Field(csv, 1, "statut"), status);
    QVERIFY2(Printable(csv.rows.at(1).join(' ')), qPrintable(csv.rows.at(1).join(' ')));
}

// A series ends with its gravest row's exit status, in whichever order the rows come: a failed
// transmission (1) is graver than a failed reply (5). A short reply waits out its time-outs and
// the board's second: the next slot comes well after.
void TestCli::seriesEndsWithItsGravestStatus_data() {
    QTest::addColumn<QStringList>("faults"); // the board's, in each exchange
    QTest::addColumn<QStringList>("statuses");
    QTest::newRow("wrong echo, then short reply")
        << QStringList{"wrong-echo=03", "short=2"} << QStringList{"mauvais écho", "réponse courte"};
    QTest::newRow("short reply, then wrong echo")
        << QStringList{"short=2", "wrong-echo=03"} << QStringList{"réponse courte", "mauvais écho"};
}

void TestCli::seriesEndsWithItsGravestStatus() {
    QFETCH(QStringList, faults);
    QFETCH(QStringList, statuses);
    QTemporaryDir dir;
    BoardSimulator board;
    SetFault(board, faults.first());
    board.start();
    const QString csvPath = dir.filePath("pression.csv");
    QProcess process;
    Start(process,
          Arguments(dir, board,
                    {"pression", "--repeter", "2", "--intervalle", "4s", "--csv", csvPath}));
    // The board reads its faults as an exchange begins: once the first has sent its echo, the
    // second's are set.
    QVERIFY(board.waitSent(2, 10000));
    SetFault(board, faults.last());
    const Run run = Finish(process);
    const Csv csv = ReadCsv(ReadFile(csvPath));
    ExpectWholeRows(csv, "pression");
    QCOMPARE(csv.rows.size(), 3);
    QCOMPARE((QStringList{Field(csv, 1, "statut"), Field(csv, 2, "statut")}), statuses);
    QCOMPARE(run.status, 1);
}

// A board that is silent makes each exchange last its time-outs: the slots it overruns are
// skipped and counted, never made up, and --duree is the time after which no exchange starts.
void TestCli::seriesKeepsItsGrid() {
    QTemporaryDir dir;
    BoardSimulator board;
    SetFault(board, "silent");
    board.start();
    const QString csvPath = dir.filePath("pression.csv");
    const Run run = Cli(Arguments(
        dir, board, {"pression", "--duree", "6s", "--intervalle", "1s", "--csv", csvPath}));
    QCOMPARE(run.status, 1);
    const Csv csv = ReadCsv(ReadFile(csvPath));
    ExpectWholeRows(csv, "pression");
    QCOMPARE(csv.rows.size(), 7); // slots 0 to 5
    int exchanges = 0;
    for (qsizetype row = 1; row < csv.rows.size(); ++row) {
        const QString status = Field(csv, row, "statut");
        QVERIFY2(status == "pas d'écho" || status == "créneau sauté", qPrintable(status));
        exchanges += status == "pas d'écho";
        const double start = Field(csv, row, "temps (s)").toDouble();
        QVERIFY2(start >= static_cast<double>(row - 1), qPrintable(csv.rows.at(row).join(',')));
    }
    QCOMPARE(Field(csv, 1, "statut"), QString("pas d'écho"));
    QCOMPARE(Field(csv, 2, "statut"), QString("créneau sauté"));
    QCOMPARE(exchanges, 2);
    QCOMPARE(QString::fromStdString(board.received()), QString("0202"));
}

// Slot k starts k seconds after the start, whatever came before: a slot that starts late
// shortens its lockout as the design allows, so that the slots after it come back to the grid
// instead of carrying the delay on until one is skipped. The program's own arithmetic is judged,
// not the machine's waking: the board, the test and velanor-cli run at a real-time priority, so
// that a busy machine delays none of them, and velanor-cli is stopped for a while during one
// lockout to make its next slot late.
void TestCli::startsDoNotDriftFromTheGrid() {
    const sched_param realTime{1};
    if (sched_setscheduler(0, SCHED_FIFO, &realTime) != 0)
        QSKIP("a real-time priority is needed to tell the program's lateness from the machine's");
    const auto normal = qScopeGuard([] {
        const sched_param other{0};
        sched_setscheduler(0, SCHED_OTHER, &other);
    });
    // What a real-time thread may still lose on an exchange's start: the column's cut to the
    // millisecond, and a system call or two.
    constexpr qint64 ToleranceMs = 2;
    // velanor-cli stopped this long during a lockout starts its next slot late, short of a skip.
    constexpr qint64 StoppedMs = LockoutPeriod.count() + 40;
    constexpr int Slots = 12, StoppedAfter = 4, IntervalMs = 1000;
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const QString csvPath = dir.filePath("pression.csv");
    QProcess process;
    Start(process, Arguments(dir, board,
                             {"pression", "--repeter", QString::number(Slots), "--intervalle",
                              QStringLiteral("%1ms").arg(IntervalMs), "--csv", csvPath}));
    QVERIFY(board.waitReceived(2 * (StoppedAfter + 1), 10000));
    const auto pid = static_cast<pid_t>(process.processId());
    kill(pid, SIGSTOP);
    QThread::msleep(StoppedMs);
    kill(pid, SIGCONT);
    const Run run = Finish(process);
    QCOMPARE(run.status, 0);
    const Csv csv = ReadCsv(ReadFile(csvPath));
    ExpectWholeRows(csv, "pression");
    QCOMPARE(csv.rows.size(), Slots + 1);
    const auto lateness = [&](qsizetype row) { return StartMs(csv, row) - IntervalMs * (row - 1); };
    const qint64 from = LockoutCatchUpFrom.count(), most = LockoutCatchUp.count();
    for (qsizetype row = 1; row < csv.rows.size(); ++row) {
        const QString shown = csv.rows.at(row).join(',');
        QCOMPARE(Field(csv, row, "statut"), QString("ok"));
        QVERIFY2(lateness(row) >= 0, qPrintable(shown));
        if (row == 1 || row == StoppedAfter + 2)
            continue;
        const qint64 before = lateness(row - 1);
        const qint64 expected = std::max<qint64>(before - std::clamp(before - from, 0LL, most), 0);
        QVERIFY2(lateness(row) <= expected + ToleranceMs,
                 qPrintable(QStringLiteral("%1 ms late after %2: %3")
                                .arg(lateness(row))
                                .arg(before)
                                .arg(shown)));
    }
    // The stop made its slot late enough for the catch-up to work.
    QVERIFY2(lateness(StoppedAfter + 2) > from + most,
             qPrintable(csv.rows.at(StoppedAfter + 2).join(',')));
}

// A reply that comes late, around the end of the board's second, is never taken for the next
// exchange's: the row during whose lockout characters came is doubtful and holds them, and every
// character the board sent is in a row. A reply slow but within the time-out stays ok.
// The program's second starts as it sends the command, so a late text the board sent well
// within that second makes the row doubtful. Nearer its end, it depends on who wakes first on a
// busy machine: the row is doubtful or the next row counts the text as stale, and either way
// every character is in a row.
void TestCli::lateReplyMakesItsRowDoubtful_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("lateMs");
    QTest::newRow("900 ms") << "late=02FFFF@900 once" << 900;
    QTest::newRow("999 ms") << "late=02FFFF@999 once" << 999;
    QTest::newRow("1000 ms") << "late=02FFFF@1000 once" << 1000;
    QTest::newRow("slow, within the time-out") << "char-delay=100" << 0;
}

void TestCli::lateReplyMakesItsRowDoubtful() {
    QFETCH(QString, fault);
    QFETCH(int, lateMs);
    QTemporaryDir dir;
    BoardSimulator board;
    SetFault(board, fault);
    board.start();
    const QString csvPath = dir.filePath("pression.csv");
    const Run run = Cli(Arguments(
        dir, board, {"pression", "--repeter", "3", "--intervalle", "1s", "--csv", csvPath}));
    const Csv csv = ReadCsv(ReadFile(csvPath));
    ExpectWholeRows(csv, "pression");
    QCOMPARE(csv.rows.size(), 4);
    int doubtfulRows = 0;
    qsizetype characters = 0;
    for (qsizetype row = 1; row < csv.rows.size(); ++row) {
        const QString status = Field(csv, row, "statut");
        QVERIFY2(status == "ok" || status == "douteux", qPrintable(status));
        doubtfulRows += status == "douteux";
        // A doubtful row keeps what its exchange read: its own reply, or the late one it took.
        const QString pressure = Field(csv, row, "pression");
        QVERIFY2(pressure == "127" || (status == "douteux" && pressure == "255"),
                 qPrintable(status + ' ' + pressure));
        characters += Field(csv, row, "reçu").remove(' ').size();
        characters += Field(csv, row, "écartés").toInt();
    }
    QCOMPARE(characters, static_cast<qsizetype>(board.sent().size()));
    QCOMPARE(run.status, doubtfulRows > 0 ? 5 : 0);
    QVERIFY(doubtfulRows <= (lateMs > 0 ? 1 : 0));
    // The first command's arrival, and the late text's first character after the 6 of the reply
    // ("02", "1A", "7F").
    std::optional<BoardSimulator::Clock::time_point> command;
    std::vector<BoardSimulator::Clock::time_point> sent;
    for (const auto &entry : board.log()) {
        if (entry.direction == BoardSimulator::Direction::Received && !command)
            command = entry.time;
        if (entry.direction == BoardSimulator::Direction::Sent)
            sent.push_back(entry.time);
    }
    constexpr std::size_t ReplyCharacters = 6;
    QVERIFY(command && sent.size() > ReplyCharacters);
    if (lateMs > 0 && sent[ReplyCharacters] - *command < std::chrono::milliseconds(950))
        QCOMPARE(doubtfulRows, 1);
}

// Runs appended to one file each restart at slot 0 and time 0; their last column, the local
// time at which the run started, tells them apart. A file of the older form, without it, is
// appended to in its own form, and graphique reads both.
void TestCli::appendedRunsAreToldApart() {
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const QString csvPath = dir.filePath("pression.csv");
    const QStringList series = {"pression", "--repeter", "2",     "--intervalle",
                                "1s",       "--csv",     csvPath, "--ajouter"};
    QCOMPARE(Cli(Arguments(dir, board, series)).status, 0);
    QCOMPARE(Cli(Arguments(dir, board, series)).status, 0);
    QProcess python;
    python.start("python3", {"-c",
                             "import csv, sys\n"
                             "rows = list(csv.DictReader(open(sys.argv[1], encoding='utf-8',"
                             " newline='')))\n"
                             "print(len(rows), [r['créneau'] for r in rows],"
                             " len({r['série'] for r in rows}),"
                             " rows[0]['série'] == rows[1]['série'])",
                             csvPath});
    QVERIFY(python.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
             QString("4 ['0', '1', '0', '1'] 2 True"));
    QCOMPARE(Cli({"graphique", csvPath, dir.filePath("pression.svg")}).status, 0);

    const QString oldPath = dir.filePath("ancien.csv");
    const QByteArray old = "créneau,temps (s),heure,fuseau,commande,statut,ronflement,pression,"
                           "envoyé,reçu,écartés\r\n"
                           "0,0.000,2026-01-02T03:04:05.006,UTC+01:00,pression,ok,26,127,02,"
                           "02 1A 7F,0\r\n";
    WriteFile(oldPath, old);
    const QStringList appended = {"pression", "--repeter", "1", "--csv", oldPath, "--ajouter"};
    QCOMPARE(Cli(Arguments(dir, board, appended)).status, 0);
    const Csv csv = ReadCsv(ReadFile(oldPath));
    QVERIFY(ReadFile(oldPath).startsWith(old));
    QCOMPARE(csv.rows.size(), 3);
    QCOMPARE(csv.rows.at(2).size(), 11);
    QCOMPARE(csv.rows.at(2).at(5), QString("ok"));
    QCOMPARE(Cli({"graphique", oldPath, dir.filePath("ancien.svg")}).status, 0);
}

// On a terminal: the progress line with the values as the CSV file has them, refreshed by
// skipped slots too; at the end, the rows per status and the files written.
void TestCli::terminalShowsProgressAndSummary_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("terminal"); // TERM
    const QStringList values = {"Ronflement : 26, Pression : 127", "Bilan : 2 ligne(s) : 2 ok.",
                                "Fichiers écrits : "};
    QTest::newRow("values") << QString() << QStringList{"--repeter", "2"} << values << "xterm";
    QTest::newRow("skipped") << "silent" << QStringList{"--duree", "3s"}
                             << QStringList{"1 échange(s), 1 créneau(x) sauté(s)",
                                            "Bilan : 3 ligne(s) : 1 pas d'écho, "
                                            "2 créneau sauté."}
                             << "xterm";
    // Without escape sequences: the line is rewritten from its start.
    QTest::newRow("dumb terminal")
        << QString() << QStringList{"--repeter", "2"} << values << "dumb";
}

void TestCli::terminalShowsProgressAndSummary() {
    QFETCH(QString, fault);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, shown);
    QFETCH(QString, terminal);
    QTemporaryDir dir;
    BoardSimulator board;
    SetFault(board, fault);
    board.start();
    const QString csvPath = dir.filePath("pression.csv");
    PtyPeer pty;
    const int err = pty.Terminal();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TERM", terminal);
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([err] {
        if (dup2(err, STDERR_FILENO) < 0)
            _exit(125);
    });
    Start(process,
          Arguments(dir, board,
                    QStringList{"pression", "--intervalle", "1s", "--csv", csvPath} + arguments));
    const Run run = Finish(process, 30000);
    QCOMPARE(run.status, fault.isEmpty() ? 0 : 1);
    const QString text = QString::fromUtf8(pty.Receive());
    for (const QString &part : shown)
        QVERIFY2(text.contains(part), qPrintable(text));
    QCOMPARE(text.contains("\r\033[K"), terminal != "dumb");
    QVERIFY2(text.contains("\r1 échange(s)") || text.contains("\r\033[K1 échange(s)"),
             qPrintable(text));
    QVERIFY2(!text.contains("7F"), qPrintable(text));
    if (fault.isEmpty())
        QVERIFY2(text.contains("Fichiers écrits : " + csvPath), qPrintable(text));
}

// An interval beyond Qt's timers (2^31 ms) waits, and a signal still ends it.
void TestCli::longIntervalsWait() {
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    QProcess process;
    Start(process, Arguments(dir, board,
                             {"pression", "--repeter", "2", "--intervalle", "597h", "--csv", "-"}));
    QVERIFY(board.waitSent(6, 10000));
    QTest::qWait(1500);
    QCOMPARE(process.state(), QProcess::Running);
    kill(static_cast<pid_t>(process.processId()), SIGINT);
    const Run run = Finish(process, 10000);
    QCOMPARE(run.status, 128 + SIGINT);
    QVERIFY2(!run.err.contains("Timers"), qPrintable(run.err));
    QCOMPARE(QString::fromStdString(board.received()), QString("02"));
}

// A CSV file that has rows is never truncated unless asked: --ajouter appends under the same
// header, --remplacer replaces; without either the run stops before any exchange.
void TestCli::existingCsvIsKeptUnlessAsked() {
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const QString csvPath = dir.filePath("pression.csv");
    const QStringList series = {"pression", "--repeter", "2",    "--intervalle",
                                "1s",       "--csv",     csvPath};
    QCOMPARE(Cli(Arguments(dir, board, series)).status, 0);
    const QByteArray first = ReadFile(csvPath);
    const Run refused = Cli(Arguments(dir, board, series));
    QCOMPARE(refused.status, 4);
    QVERIFY2(refused.err.contains(csvPath) && refused.err.contains("--ajouter"),
             qPrintable(refused.err));
    QCOMPARE(ReadFile(csvPath), first);
    const Run otherForm =
        Cli(Arguments(dir, board, series + QStringList{"--ajouter", "--tableur"}));
    QCOMPARE(otherForm.status, 4);
    QVERIFY2(otherForm.err.contains("en-tête"), qPrintable(otherForm.err));
    QCOMPARE(ReadFile(csvPath), first);
    QCOMPARE(QString::fromStdString(board.received()), QString("0202"));
    QCOMPARE(Cli(Arguments(dir, board, series + QStringList{"--ajouter"})).status, 0);
    Csv csv = ReadCsv(ReadFile(csvPath));
    QVERIFY(ReadFile(csvPath).startsWith(first));
    QCOMPARE(csv.rows.size(), 5);
    QCOMPARE(csv.rows.mid(1).count(csv.rows.first()), 0);
    QCOMPARE(Cli(Arguments(dir, board, series + QStringList{"--remplacer"})).status, 0);
    csv = ReadCsv(ReadFile(csvPath));
    ExpectWholeRows(csv, "pression");
    QCOMPARE(csv.rows.size(), 3);
}

// Started by nohup, the series outlives its terminal's hang-up; SIGTERM still ends it.
void TestCli::hangUpIgnoredAtStartStaysIgnored() {
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const QString csvPath = dir.filePath("pression.csv");
    QProcess process;
    process.start("nohup",
                  QStringList{VELANOR_CLI} +
                      Arguments(dir, board, {"pression", "--duree", "1h", "--csv", csvPath}));
    QVERIFY(process.waitForStarted());
    QVERIFY(board.waitReceived(2, 10000));
    kill(static_cast<pid_t>(process.processId()), SIGHUP);
    QVERIFY(board.waitReceived(6, 10000)); // two more exchanges after the hang-up
    kill(static_cast<pid_t>(process.processId()), SIGTERM);
    const Run run = Finish(process, 10000);
    QCOMPARE(run.status, 128 + SIGTERM);
    ExpectWholeRows(ReadCsv(ReadFile(csvPath)), "pression");
}

// A board left waiting for the operands of an exchange whose echo was wrong is brought back in
// step before the next trial: only the trial at fault is charged.
void TestCli::conformanceBlamesTheTrialAtFault() {
    QTemporaryDir dir;
    BoardSimulator board;
    board.setFixedClock(ClockTime{14, 25});
    board.start();
    QProcess process;
    Start(process, Arguments(dir, board, {"conformite"}));
    // The characters the board sends up to the infra-red fetch; "turbine on" comes next.
    QVERIFY(board.waitSent(36, 60000));
    SetFault(board, "wrong-echo=99 once");
    const Run run = Finish(process, 120000);
    QCOMPARE(run.status, 1);
    ExpectTable(run.out, {{"echo", "09", "conforme"},
                          {"esclaves", "08 01 01 00 01 00 00", "conforme"},
                          {"pression", "02 1A 7F", "conforme"},
                          {"heure", "03 14 25", "conforme"},
                          {"lire 0", "04 00", "conforme"},
                          {"infrarouge 0", "06", "conforme"},
                          {"reception", "5A", "conforme"},
                          {"turbine on 0", "99", "1 faute", "mauvais écho « 99 »"},
                          {"turbine off", "01", "conforme"},
                          {"La carte n'est pas conforme."}});
}

// Each row is printed as its trial ends; an interrupted run gives no verdict.
void TestCli::interruptedConformanceGivesNoVerdict() {
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    QProcess process;
    Start(process, Arguments(dir, board, {"conformite"}));
    QByteArray out;
    while (!out.contains("\nheure ") && process.waitForReadyRead(30000))
        out += process.readAllStandardOutput();
    QVERIFY2(out.contains("\npression "), out.constData());
    kill(static_cast<pid_t>(process.processId()), SIGINT);
    const Run run = Finish(process, 30000);
    QCOMPARE(run.status, 128 + SIGINT);
    const QString all = QString::fromUtf8(out) + run.out;
    QVERIFY2(!all.contains("conforme."), qPrintable(all));
    QVERIFY2(all.contains("Essai interrompu par le signal 2 : pas de verdict."), qPrintable(all));
}

// A read that got nothing is a time-out, not "0 ms"; the board's bytes are escaped and the
// result column starts at the same place on every row, its faults under it.
void TestCli::conformanceShowsTimeOutsInAlignedColumns() {
    QTemporaryDir dir;
    BoardSimulator silent;
    SetFault(silent, "silent once");
    silent.start();
    BoardSimulator garbled;
    SetFault(garbled, "garbage=6 extra=\\x1B[2J");
    garbled.start();
    QProcess first;
    Start(first, Arguments(dir, silent, {"conformite"}));
    QProcess second;
    Start(second, Arguments(dir, garbled, {"conformite"}));
    const QString silentRows = Finish(first, 120000).out;
    const QString garbledRows = Finish(second, 120000).out;
    const QString echoRow = silentRows.section('\n', 1, 1);
    QVERIFY2(echoRow.startsWith("echo ") && echoRow.contains("expiré") &&
                 !echoRow.contains(" 0 ms"),
             qPrintable(silentRows));
    QVERIFY2(Printable(garbledRows) && garbledRows.contains("\\x1B[2J"), qPrintable(garbledRows));
    for (const QString &table : {silentRows, garbledRows}) {
        const QStringList lines = table.split('\n', Qt::SkipEmptyParts);
        const qsizetype column = lines.first().indexOf("Résultat");
        // A row too wide for its columns has its result under it, with its faults.
        for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
            const QString &line = lines.at(i);
            if (line.startsWith(' '))
                continue;
            if (line.size() <= column)
                QVERIFY2(lines.at(i + 1).startsWith(' '), qPrintable(table));
            else
                QVERIFY2(line.at(column) != ' ' && line.at(column - 1) == ' ', qPrintable(table));
        }
    }
}

// Each row names its own exchange's faults and nothing else, however the board's faults repeat;
// what each exchange received is the board's true answer. The runs take half a minute each and
// mostly wait: they all start here, and each row reads its own.
void TestCli::conformanceRowsNameOnlyTheirOwnFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("under"); // under every row
    struct Case {
        const char *name;
        QString fault;
        QStringList under;
    };
    for (const Case &c :
         {Case{"healthy", "", {}}, Case{"extra", "extra=XY", {"2 caractère(s) en trop : XY"}},
          Case{"late", "late=ZZ@300", {"2 caractère(s) tardif(s) : ZZ"}},
          Case{"escape sequence as extra",
               "extra=\\x1B[2J",
               {"4 caractère(s) en trop : \\x1B[2J"}}}) {
        QTest::newRow(c.name) << c.fault << c.under;
        auto run = std::make_unique<ConformanceRun>();
        SetFault(run->board, c.fault);
        run->board.setFixedClock(ClockTime{14, 25});
        run->board.start();
        Start(run->process, Arguments(run->dir, run->board, {"conformite"}));
        conformanceRuns_[c.fault] = std::move(run);
    }
}

void TestCli::conformanceRowsNameOnlyTheirOwnFaults() {
    QFETCH(QString, fault);
    QFETCH(QStringList, under);
    const std::unique_ptr<ConformanceRun> run = std::move(conformanceRuns_.at(fault));
    const Run result = Finish(run->process, 120000);
    const QString verdict = fault.isEmpty() ? "conforme" : "1 faute";
    QList<QStringList> rows;
    for (const auto &[name, received] :
         std::initializer_list<std::pair<QString, QString>>{{"echo", "09"},
                                                            {"esclaves", "08 01 01 00 01 00 00"},
                                                            {"pression", "02 1A 7F"},
                                                            {"heure", "03 14 25"},
                                                            {"lire 0", "04 00"},
                                                            {"infrarouge 0", "06"},
                                                            {"reception", "5A"},
                                                            {"turbine on 0", "00"},
                                                            {"turbine off", "01"}})
        rows << QStringList{name, received, verdict} + under;
    rows << QStringList{fault.isEmpty() ? "La carte est conforme."
                                        : "La carte n'est pas conforme."};
    ExpectTable(result.out, rows);
    QCOMPARE(result.status, fault.isEmpty() ? 0 : 1);
}

// A stop signal lets nothing new start, neither an exchange nor a re-sync nor a row, and the row
// of the trial under way says what the signal cut short; no fault is made up from the cut.
void TestCli::stoppedConformanceStartsNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("sent");     // the signal once the board has sent this many characters
    QTest::addColumn<int>("received"); // or received them
    QTest::addColumn<QString>("wire"); // what the board received in all
    QTest::addColumn<QStringList>("row");
    QTest::newRow("watch after a conforming exchange")
        << "" << 2 << 0 << "09"
        << QStringList{"echo", "09", "inachevé",
                       "attente des caractères en trop interrompue par le signal 2"};
    QTest::newRow("watch after a fault")
        << "wrong-echo=99" << 2 << 0 << "09"
        << QStringList{"echo", "99", "1 faute", "mauvais écho « 99 »",
                       "attente des caractères en trop interrompue par le signal 2"};
    QTest::newRow("exchange") << "char-delay=1500" << 0 << 2 << "09"
                              << QStringList{"echo", "", "inachevé",
                                             "échange interrompu par le signal 2"};
    QTest::newRow("re-sync") << "silent" << 0 << 4 << "0909"
                             << QStringList{"echo", "", "1 faute", "pas d'écho",
                                            "remise en phase interrompue par le signal 2"};
}

void TestCli::stoppedConformanceStartsNothing() {
    QFETCH(QString, fault);
    QFETCH(int, sent);
    QFETCH(int, received);
    QFETCH(QString, wire);
    QFETCH(QStringList, row);
    QTemporaryDir dir;
    BoardSimulator board;
    SetFault(board, fault);
    board.start();
    QProcess process;
    Start(process, Arguments(dir, board, {"conformite"}));
    QVERIFY(sent > 0 ? board.waitSent(static_cast<std::size_t>(sent), 30000)
                     : board.waitReceived(static_cast<std::size_t>(received), 30000));
    kill(static_cast<pid_t>(process.processId()), SIGINT);
    const Run run = Finish(process, 30000);
    ExpectTable(run.out, {row, {"Essai interrompu par le signal 2 : pas de verdict."}});
    QCOMPARE(run.status, 128 + SIGINT);
    QCOMPARE(QString::fromStdString(board.received()), wire);
}

// A board that cannot be brought back in step after a trial ends the run there: every later
// trial would only wait out its time-outs. The control echo tests are on the wire, three.
void TestCli::boardOutOfStepEndsTheRun_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("row");
    QTest::newRow("dead") << "silent"
                          << QStringList{"echo", "", "2 fautes", "pas d'écho",
                                         "pas revenue en phase (écho de contrôle)"};
    QTest::newRow("one character echoed")
        << "one-char-echo"
        << QStringList{"echo", "0", "2 fautes", "écho incomplet (1 caractère)",
                       "pas revenue en phase (écho de contrôle)"};
}

void TestCli::boardOutOfStepEndsTheRun() {
    QFETCH(QString, fault);
    QFETCH(QStringList, row);
    QTemporaryDir dir;
    BoardSimulator board;
    SetFault(board, fault);
    board.start();
    QProcess process;
    Start(process, Arguments(dir, board, {"conformite"}));
    const Run run = Finish(process, 120000);
    ExpectTable(run.out, {row,
                          {"Essai arrêté : la carte n'est pas revenue en phase après « echo »."},
                          {"La carte n'est pas conforme."}});
    QCOMPARE(run.status, 1);
    QCOMPARE(QString::fromStdString(board.received()), QString("09090909"));
}

// The widest rows: the longest names and what a board sends that is wider than its column.
void TestCli::conformanceTableFitsEightyColumns_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("longest names")
        << "" << QStringList{"--ecriture", "65535", "--alimentation", "255"}
        << QStringList{"sauvegarder 65535 $00", "alimentation 255"};
    QTest::newRow("long extra") << "once extra=" + QString(30, 'X') + QString("\\x1B").repeated(30)
                                << QStringList{}
                                << QStringList{"60 caractère(s) en trop :", QString(30, 'X')};
    QTest::newRow("random bytes") << "once garbage=40" << QStringList{} << QStringList{};
}

void TestCli::conformanceTableFitsEightyColumns() {
    QFETCH(QString, fault);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, shown);
    QTemporaryDir dir;
    BoardSimulator board;
    SetFault(board, fault);
    board.start();
    QProcess process;
    Start(process, Arguments(dir, board, QStringList{"conformite"} + arguments));
    const Run run = Finish(process, 120000);
    for (const QString &text : shown)
        QVERIFY2(run.out.contains(text), qPrintable(run.out));
    for (const QString &line : run.out.split('\n'))
        QVERIFY2(line.size() < 80, qPrintable(line));
}

// A CSV file may come from anyone: whatever it holds, "graphique" ends, says what it left out in
// text that cannot drive a terminal, and writes a small SVG that XML readers and renderers take.
// A row is drawn only with finite numbers; the others are told, and the status is then 4.
void TestCli::chartOfAnyCsvIsSafe_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown"); // in the SVG's texts
    QTest::addColumn<int>("pieces");    // of each reading's line; -1: any

    const auto one = [](const QByteArray &seconds) { return ChartCsv({ChartRow(0, seconds)}); };
    QTest::newRow("1.7e308 s") << one("1.7e308") << 0 << "" << 1;
    QTest::newRow("largest double") << one("1.7976931348623157e308") << 0 << "" << 1;
    QTest::newRow("-1.7e308 s") << one("-1.7e308") << 4 << "" << 0;
    QTest::newRow("inf s") << one("inf") << 4 << "" << 0;
    QTest::newRow("nan s") << one("nan") << 4 << "" << 0;
    QTest::newRow("1e400 s") << one("1e400") << 4 << "" << 0;
    QTest::newRow("inf value") << ChartCsv(
                                      {ChartRow(0, "0.5"), ChartRow(1, "1", "p", "2026", "inf,3")})
                               << 4 << "" << 1;
    QTest::newRow("NUL") << ChartCsv({ChartRow(0, "1", QByteArray("a\0b", 3))}) << 0
                         << "« a\\x00b »" << 1;
    QTest::newRow("U+0001") << ChartCsv({ChartRow(0, "1",
                                                  "a\x01"
                                                  "b")})
                            << 0 << "« a\\x01b »" << 1;
    QTest::newRow("ESC in the clock")
        << ChartCsv({ChartRow(0, "1", "p", "\x1b[31m2026-12-16")}) << 0 << "du \\x1B[31m2026" << 1;
    QTest::newRow("U+FFFE") << ChartCsv({ChartRow(0, "1", "a\xef\xbf\xbe")}) << 0
                            << "« a\\xEF\\xBF\\xBE »" << 1;
    QTest::newRow("invalid UTF-8")
        << ChartCsv({ChartRow(0, "1", "\xff\xc0z")}) << 0 << "« \\xFF\\xC0z »" << 1;
    QTest::newRow("terminal escapes in a bad row")
        << ChartCsv({ChartRow(0, "1"), ChartRow(1, "\x1b]0;pris\x07\x1b[31m")}) << 4 << "" << 1;
    const QByteArray c1 = "\xc2\x9b"; // CSI on a terminal that reads 8-bit controls
    QTest::newRow("C1 escape in a bad row")
        << ChartCsv({ChartRow(0, "1"), ChartRow(1, c1 + "31m")}) << 4 << "" << 1;
    QTest::newRow("row too long to quote")
        << ChartCsv({ChartRow(0, "1"), ChartRow(1, QByteArray(100000, '\x1b'))}) << 4 << "" << 1;
    QTest::newRow("2 MiB command")
        << ChartCsv({ChartRow(0, "1", QByteArray(2 << 20, 'c'))}) << 0 << "" << 1;
    QByteArray lines;
    for (int line = 0; line < (3 << 20); ++line)
        lines += "a\n";
    QTest::newRow("6 MiB command")
        << ChartCsv(
               {ChartRow(0, "1"), ChartRow(1, "2", QByteArray(6 << 20, 'c')), ChartRow(2, "3")})
        << 4 << "" << 1;
    QTest::newRow("6 MiB quoted command of line ends")
        << ChartCsv({ChartRow(0, "1"), ChartRow(1, "2", '"' + lines + '"'), ChartRow(2, "3")}) << 4
        << "" << 1;
    QTest::newRow("last line cut") << ChartCsv({ChartRow(0, "1")}) + "1,2,2026" << 4 << "" << 1;
    QTest::newRow("blank lines")
        << ChartCsv({ChartRow(0, "1"), ChartRow(1, "2")}).replace("\r\n1,", "\r\n\r\n\n1,") << 0
        << "" << 1;
    QTest::newRow("header only") << ChartCsv({}) << 0 << "" << 0;
    QTest::newRow("header only, its line unended") << ChartCsv({}).chopped(2) << 0 << "" << 0;
    QTest::newRow("BOM and commas") << ChartCsv({ChartRow(0, "1")}, "\xef\xbb\xbf") << 0 << "" << 1;
    QTest::newRow("BOM and semicolons")
        << ChartCsv({ChartRow(0, "1,5", "p", "2026", "12;200")}, "\xef\xbb\xbf", ';') << 0 << ""
        << 1;
    QList<std::pair<qint64, double>> runs;
    for (int run = 0; run < 3; ++run)
        for (int slot = 0; slot < 20; ++slot)
            runs << std::pair{slot, slot * 0.5};
    QTest::newRow("three runs appended") << ChartSeries(runs) << 0 << "" << 3;
    QList<std::pair<qint64, double>> shuffled;
    for (qint64 slot = 0; slot < 500000; ++slot)
        shuffled << std::pair{slot, (slot * 7919 % 500000) * 0.01};
    QTest::newRow("500,000 rows out of order") << ChartSeries(shuffled) << 0 << "" << -1;
    QList<QByteArrayList> failing;
    for (qint64 slot = 0; slot < 100000; ++slot)
        failing << ChartRow(slot, QByteArray::number((slot * 7919 % 100000) * 0.01, 'f', 3), "p",
                            "2026", slot % 3 ? "12,200" : ",");
    QTest::newRow("100,000 rows out of order, a third without readings")
        << ChartCsv(failing) << 0 << "" << -1;
    QList<std::pair<qint64, double>> sorted;
    for (qint64 slot = 0; slot < 500000; ++slot)
        sorted << std::pair{slot, slot * 0.01};
    QTest::newRow("500,000 rows") << ChartSeries(sorted) << 0 << "" << 1;
}

void TestCli::chartOfAnyCsvIsSafe() {
    QFETCH(QByteArray, csv);
    QFETCH(int, status);
    QFETCH(QString, shown);
    QFETCH(int, pieces);
    QTemporaryDir dir;
    const QString csvPath = dir.filePath("série.csv");
    const QString svgPath = dir.filePath("série.svg");
    WriteFile(csvPath, csv);
    const Run run = DrawChart(csvPath, svgPath);
    QCOMPARE(run.status, status);
    ExpectTerminalSafe(run.err);
    QVERIFY2(run.err.count('\n') <= 12, qPrintable(run.err.left(2000)));
    const QByteArray svg = ReadFile(svgPath);
    QVERIFY(svg.startsWith("<?xml"));
    QVERIFY2(svg.size() < 1000000, qPrintable(QString::number(svg.size())));
    QCOMPARE(FirstNumberOutside(svg), QString());
    QVERIFY(Accepts("xmllint", {"--noout", svgPath}));
    QVERIFY(Accepts("rsvg-convert", {"-o", dir.filePath("série.png"), svgPath}));
    if (!shown.isEmpty())
        QVERIFY2(QString::fromUtf8(svg).contains(shown.toHtmlEscaped()), svg.left(600).constData());
    if (pieces >= 0)
        QCOMPARE(LinePieces(svg), QList<int>({pieces, pieces}));
}

// "graphique" needs little more memory than the file's size, whatever the file holds: its
// address space is held to a base, measured on a file with only a header, and four times the
// file.
void TestCli::chartMemoryStaysNearTheFilesSize_data() {
    QTest::addColumn<QByteArray>("csv");
    QByteArray blank = ChartCsv({});
    blank += QByteArray(16 << 20, '\n');
    QTest::newRow("16 MiB of blank lines") << blank;
    QList<std::pair<qint64, double>> rows;
    for (qint64 slot = 0; slot < (16 << 20) / 64; ++slot)
        rows << std::pair{slot, slot * 0.25};
    QTest::newRow("16 MiB of rows") << ChartSeries(rows);
}

void TestCli::chartMemoryStaysNearTheFilesSize() {
    if (AddressSanitizer)
        QSKIP("AddressSanitizer reserves address space of its own");
    QFETCH(QByteArray, csv);
    QTemporaryDir dir;
    const QString svgPath = dir.filePath("série.svg");
    const qint64 high = LeastAddressSpace(dir);
    QVERIFY(high < (qint64{4} << 30));
    const QString csvPath = dir.filePath("série.csv");
    WriteFile(csvPath, csv);
    const Run run = DrawChart(csvPath, svgPath, high + 4 * csv.size());
    QVERIFY2(run.status == 0, qPrintable(QString::number(run.status) + run.err));
    QVERIFY(Accepts("xmllint", {"--noout", svgPath}));
}

// "graphique" reads the file a piece at a time: a day of rows and more draws in the address
// space of a header alone and 16 MiB, a quarter of the file.
void TestCli::chartMemoryStaysFlat() {
    if (AddressSanitizer)
        QSKIP("AddressSanitizer reserves address space of its own");
    QTemporaryDir dir;
    const qint64 high = LeastAddressSpace(dir);
    QVERIFY(high < (qint64{4} << 30));
    QList<std::pair<qint64, double>> rows;
    for (qint64 slot = 0; slot < (64 << 20) / 64; ++slot)
        rows << std::pair{slot, slot * 1.0};
    const QByteArray csv = ChartSeries(rows);
    QVERIFY(csv.size() > (64 << 20));
    const QString csvPath = dir.filePath("série.csv");
    const QString svgPath = dir.filePath("série.svg");
    WriteFile(csvPath, csv);
    const Run run = DrawChart(csvPath, svgPath, high + (16 << 20));
    QVERIFY2(run.status == 0, qPrintable(QString::number(run.status) + run.err));
    QVERIFY(Accepts("xmllint", {"--noout", svgPath}));
    QCOMPARE(LinePieces(ReadFile(svgPath)), QList<int>({1, 1}));
}

// Every reading command's series has a chart that shows its readings, the first of each where
// the board's reply puts it: the bytes from 0 to 255, the board's clock as a time of day from
// 0 h to 24 h, each slave's state in its strip (a sixth of the area, the state high in it when
// not 00, low when 00).
void TestCli::chartOfEveryReadingCommand_data() {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QList<double>>("heights"); // of each first point, from 0 to 1 upwards

    QTest::newRow("pression") << QStringList{"pression"} << QStringList{"ronflement", "pression"}
                              << QList<double>{0x1A / 255.0, 0x7F / 255.0};
    QTest::newRow("heure") << QStringList{"heure"} << QStringList{"heure de la carte"}
                           << QList<double>{(14 + 25 / 60.0) / 24};
    QStringList slaves;
    QList<double> states;
    const bool set[] = {true, true, false, true, false, false};
    for (int slave = 0; slave < 6; ++slave) {
        slaves << QStringLiteral("esclave %1").arg(slave + 1);
        states << 1 - (slave + (set[slave] ? 0.25 : 0.8)) / 6;
    }
    QTest::newRow("esclaves") << QStringList{"esclaves"} << slaves << states;
    QTest::newRow("infra-rouge") << QStringList{"reception"} << QStringList{"octet reçu"}
                                 << QList<double>{0xC3 / 255.0};
    QTest::newRow("lecture de données")
        << QStringList{"lire", "300"} << QStringList{"octet lu"} << QList<double>{0xA7 / 255.0};
}

void TestCli::chartOfEveryReadingCommand() {
    QFETCH(QStringList, command);
    QFETCH(QStringList, readings);
    QFETCH(QList<double>, heights);
    QTemporaryDir dir;
    BoardSimulator board;
    board.setFixedClock(ClockTime{14, 25});
    board.setStoreAt(300, 0xA7);
    board.setIrByte(0xC3);
    board.start();
    const QString svgPath = dir.filePath("série.svg");
    const Run run = Cli(Arguments(
        dir, board,
        command + QStringList{"--repeter", "2", "--intervalle", "1s", "--graphique", svgPath}));
    QCOMPARE(run.status, 0);
    QVERIFY(Accepts("xmllint", {"--noout", svgPath}));
    QVERIFY(Accepts("rsvg-convert", {"-o", dir.filePath("série.png"), svgPath}));
    const Drawing drawing = DrawingOf(ReadFile(svgPath));
    QStringList drawn = readings;
    drawn.sort();
    QCOMPARE(drawing.lines.keys(), drawn);
    for (qsizetype r = 0; r < readings.size(); ++r) {
        const QList<QList<QPointF>> pieces = Pieces(drawing.lines.value(readings[r]));
        QVERIFY2(pieces.size() == 1 && pieces[0].size() >= 2, qPrintable(readings[r]));
        const double y = drawing.y + drawing.height * (1 - heights[r]);
        QVERIFY2(
            std::abs(pieces[0][0].y() - y) <= 0.1,
            qPrintable(
                QStringLiteral("%1: %2 for %3").arg(readings[r]).arg(pieces[0][0].y()).arg(y)));
    }
}

// A series appended to the file of another is drawn after it, at its own start by the clock,
// never back over it; the title says how many runs the file holds and when the last started,
// and the live chart is the one "graphique" draws from the file.
void TestCli::appendedRunsAreDrawnApart() {
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const QString csvPath = dir.filePath("série.csv");
    const QString svgPath = dir.filePath("série.svg");
    const QStringList series = {"pression", "--repeter", "3",           "--intervalle", "1s",
                                "--csv",    csvPath,     "--graphique", svgPath};
    QCOMPARE(Cli(Arguments(dir, board, series)).status, 0);
    QCOMPARE(Cli(Arguments(dir, board, series + QStringList{"--ajouter"})).status, 0);
    const QByteArray live = ReadFile(svgPath);
    QCOMPARE(Cli({"graphique", csvPath, dir.filePath("redessiné.svg")}).status, 0);
    QCOMPARE(ReadFile(dir.filePath("redessiné.svg")), live);
    const Drawing drawing = DrawingOf(live);
    const QString second = ReadCsv(ReadFile(csvPath)).rows.at(4).at(2).left(19).replace('T', ' ');
    QVERIFY2(drawing.texts.contains("2 départs dans le même fichier, le dernier le " + second),
             qPrintable(drawing.texts.join('|')));
    QVERIFY2(drawing.texts.contains("Temps depuis le premier départ (s)"),
             qPrintable(drawing.texts.join('|')));
    for (const QString &reading : PressureReadings) {
        const QList<QList<QPointF>> pieces = Pieces(drawing.lines.value(reading));
        QCOMPARE(pieces.size(), 2);
        QVERIFY2(pieces[1].first().x() > pieces[0].last().x() + 1,
                 qPrintable(drawing.lines.value(reading)));
    }
}

// "graphique" reads the file a piece at a time: a row left out is told at its line whatever the
// pieces it spans, counting the line ends inside quotes and those of a row too long to read.
void TestCli::chartTellsTheLineOfARowLeftOut_data() {
    QTest::addColumn<QByteArray>("before"); // rows before the bad one, after the header
    QTest::addColumn<int>("line");

    QList<QByteArrayList> many;
    for (qint64 slot = 0; slot < 5000; ++slot)
        many << ChartRow(slot, QByteArray::number(slot));
    QTest::newRow("after 5,000 rows") << ChartCsv(many).sliced(ChartCsv({}).size()) << 5002;
    QByteArray ends;
    for (int line = 0; line < 50000; ++line)
        ends += "a\r\n";
    QTest::newRow("after 50,000 line ends in quotes")
        << ChartCsv({ChartRow(0, "1", '"' + ends + '"')}).sliced(ChartCsv({}).size()) << 50003;
    QTest::newRow("after a row too long, of line ends in quotes")
        << ChartCsv({ChartRow(0, "1", '"' + ends.repeated(30) + '"')}).sliced(ChartCsv({}).size())
        << 1500003;
}

void TestCli::chartTellsTheLineOfARowLeftOut() {
    QFETCH(QByteArray, before);
    QFETCH(int, line);
    QTemporaryDir dir;
    const QString csvPath = dir.filePath("série.csv");
    WriteFile(csvPath, ChartCsv({}) + before + "1,2,2026\r\n" +
                           ChartCsv({ChartRow(9, "9")}).sliced(ChartCsv({}).size()));
    const Run run = DrawChart(csvPath, dir.filePath("série.svg"));
    QCOMPARE(run.status, 4);
    QVERIFY2(
        run.err.contains(QStringLiteral("ligne %1 illisible (3 champs au lieu de 11)").arg(line)),
        qPrintable(run.err));
}

// The time axis counts in seconds, minutes, hours or days as the series is long, in round
// steps of each.
void TestCli::chartTimeAxisInItsUnit_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("axis");
    QTest::addColumn<QString>("ticks");

    QTest::newRow("30 s") << 30.0 << "Temps écoulé (s)"
                          << "0 5 10 15 20 25 30";
    QTest::newRow("an hour") << 3600.0 << "Temps écoulé (min)"
                             << "0 10 20 30 40 50 60";
    QTest::newRow("a day") << 86400.0 << "Temps écoulé (h)"
                           << "0 3 6 9 12 15 18 21 24";
    QTest::newRow("30 days") << 30 * 86400.0 << "Temps écoulé (j)"
                             << "0 5 10 15 20 25 30";
    // A last time between two steps: the axis goes on to the next one.
    QTest::newRow("29 s") << 29.0 << "Temps écoulé (s)"
                          << "0 5 10 15 20 25 30";
    QTest::newRow("23 h 30 min") << 23.5 * 3600 << "Temps écoulé (h)"
                                 << "0 3 6 9 12 15 18 21 24";
}

void TestCli::chartTimeAxisInItsUnit() {
    QFETCH(double, seconds);
    QFETCH(QString, axis);
    QFETCH(QString, ticks);
    QTemporaryDir dir;
    const QString csvPath = dir.filePath("série.csv");
    const QString svgPath = dir.filePath("série.svg");
    WriteFile(csvPath, ChartSeries({{0, 0}, {1, seconds / 2}, {2, seconds}}));
    QCOMPARE(DrawChart(csvPath, svgPath).status, 0);
    const Drawing drawing = DrawingOf(ReadFile(svgPath));
    QVERIFY2(drawing.texts.contains(axis), qPrintable(drawing.texts.join('|')));
    QVERIFY2(drawing.texts.join(' ').contains(ticks), qPrintable(drawing.texts.join('|')));
    // Every point is in the zone, the last one too, to the half pixel that the file's rounding
    // may take.
    QVERIFY(!drawing.lines.isEmpty());
    for (const QString &line : drawing.lines)
        for (const QList<QPointF> &piece : Pieces(line))
            for (const QPointF &point : piece)
                QVERIFY2(point.x() > drawing.x - 0.5 && point.x() < drawing.x + drawing.width + 0.5,
                         qPrintable(line));
}

void TestCli::chartFollowsNoLinkOfAnotherAccount_data() {
    QTest::addColumn<bool>("series");
    QTest::addColumn<bool>("existing");
    QTest::newRow("--graphique, chart there") << true << true;
    QTest::newRow("--graphique, new chart") << true << false;
    QTest::newRow("graphique, chart there") << false << true;
    QTest::newRow("graphique, new chart") << false << false;
}

// A member's link in a folder of the chart's path leads to a folder of root's only: root's run
// writes nothing there, as for the CSV.
void TestCli::chartFollowsNoLinkOfAnotherAccount() {
    QFETCH(bool, series);
    QFETCH(bool, existing);
    if (geteuid() != 0)
        QSKIP("Acting as a second account needs root");
    QTemporaryDir dir, shared, rootOnly;
    Chmod(shared.path(), 01777);
    Chmod(rootOnly.path(), 0700);
    const QString kept = rootOnly.filePath("p.svg");
    if (existing)
        WriteFile(kept, "garde\n");
    AsMember([&] { QVERIFY(QFile::link(rootOnly.path(), shared.filePath("graphes"))); });
    BoardSimulator board;
    board.start();
    const QString chart = shared.filePath("graphes/p.svg");
    Run run;
    if (series) {
        run = Cli(Arguments(dir, board, {"pression", "--graphique", chart}));
    } else {
        WriteSeriesCsv(dir, board, dir.filePath("ok.csv"));
        run = Cli({"graphique", dir.filePath("ok.csv"), chart});
    }
    QCOMPARE(run.status, 4);
    QVERIFY2(run.err.contains(chart), qPrintable(run.err));
    QCOMPARE(
        QDir(rootOnly.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        existing ? QStringList{"p.svg"} : QStringList{});
    if (existing)
        QCOMPARE(ReadFile(kept), QByteArray("garde\n"));
}

void TestCli::chartInputIsReadThroughTheDoor_data() {
    QTest::addColumn<QString>("input"); // what the CSV's name is
    QTest::newRow("member's link to root's CSV") << "member link to csv";
    QTest::newRow("member's link to a pipe") << "member link to fifo";
    QTest::newRow("root's link to a pipe") << "root link to fifo";
    QTest::newRow("a pipe") << "fifo";
    QTest::newRow("member's link to /dev/ptmx") << "member link to ptmx";
    QTest::newRow("root's link to a terminal") << "root link to terminal";
}

// "graphique" reads only a regular file, through the link rule, and never opens anything else:
// opening a device may act on it.
void TestCli::chartInputIsReadThroughTheDoor() {
    QFETCH(QString, input);
    if (geteuid() != 0)
        QSKIP("Acting as a second account needs root");
    QTemporaryDir dir, shared, rootOnly;
    Chmod(shared.path(), 01777);
    Chmod(rootOnly.path(), 0700);
    BoardSimulator board;
    board.start();
    const QString csv = rootOnly.filePath("serie.csv");
    WriteSeriesCsv(dir, board, csv);
    Chmod(csv, 0600);
    const QString fifo = rootOnly.filePath("tube");
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // A terminal of the test's own, whose opening the watch would see.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(terminal >= 0 && grantpt(terminal) == 0 && unlockpt(terminal) == 0);
    const std::unique_ptr<int, void (*)(int *)> closeTerminal(new int(terminal), [](int *fd) {
        close(*fd);
        delete fd;
    });
    const QString pts = QString::fromLocal8Bit(ptsname(terminal));
    const QString named = shared.filePath("serie.csv");
    const QString target = input.endsWith("csv")        ? csv
                           : input.endsWith("ptmx")     ? "/dev/ptmx"
                           : input.endsWith("terminal") ? pts
                                                        : fifo;
    if (input.startsWith("member"))
        AsMember([&] { QVERIFY(QFile::link(target, named)); });
    else if (input.startsWith("root"))
        QVERIFY(QFile::link(target, named));
    const QString read = input == "fifo" ? fifo : named;
    const OpenWatch watch(target == pts ? pts : fifo);
    QVERIFY(watch.Watching());
    const QString svg = dir.filePath("serie.svg");
    const Run run = Cli({"graphique", read, svg});
    QCOMPARE(run.status, 4);
    QVERIFY2(run.err.contains(read), qPrintable(run.err));
    QVERIFY(!QFile::exists(svg));
    QVERIFY(!watch.Opened());
}

void TestCli::chartReplacesOnlyARegularFile_data() {
    QTest::addColumn<bool>("series");
    QTest::addColumn<QString>("thing"); // what stands at the chart's name
    for (const bool series : {false, true}) {
        const char *how = series ? "--graphique, " : "graphique, ";
        QTest::addRow("%sdevice node", how) << series << "device";
        QTest::addRow("%spipe", how) << series << "fifo";
        QTest::addRow("%smember's link", how) << series << "member link";
    }
}

// A device node, a pipe or a member's link at the chart's name stays as it was: the chart
// replaces only a regular file.
void TestCli::chartReplacesOnlyARegularFile() {
    QFETCH(bool, series);
    QFETCH(QString, thing);
    if (geteuid() != 0)
        QSKIP("Acting as a second account needs root");
    QTemporaryDir dir, shared;
    Chmod(shared.path(), 01777);
    const QString chart = shared.filePath("graphe.svg");
    const QString kept = dir.filePath("prive.svg");
    WriteFile(kept, "garde\n");
    mode_t kind = 0;
    if (thing == "device") {
        QVERIFY(mknod(QFile::encodeName(chart).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0);
        kind = S_IFCHR;
    } else if (thing == "fifo") {
        QVERIFY(mkfifo(QFile::encodeName(chart).constData(), 0666) == 0);
        kind = S_IFIFO;
    } else {
        AsMember([&] { QVERIFY(QFile::link(kept, chart)); });
        kind = S_IFLNK;
    }
    BoardSimulator board;
    board.start();
    Run run;
    if (series) {
        run = Cli(Arguments(dir, board, {"pression", "--graphique", chart}));
    } else {
        WriteSeriesCsv(dir, board, dir.filePath("ok.csv"));
        run = Cli({"graphique", dir.filePath("ok.csv"), chart});
    }
    QVERIFY2(run.status == 4, qPrintable(run.err));
    QVERIFY2(run.err.contains(chart), qPrintable(run.err));
    QCOMPARE(Kind(chart), kind);
    QCOMPARE(ReadFile(kept), QByteArray("garde\n"));
}

void TestCli::chartIsSavedAsTheSettingsFileIs_data() {
    QTest::addColumn<bool>("link");
    QTest::addColumn<int>("folderMode");
    QTest::newRow("own link followed") << true << 0755;
    QTest::newRow("group-writable folder") << false << 02775;
}

// The user's own link at the chart's name stays and the file it leads to is replaced; a chart
// in a folder that its group may write is the group's to replace, as the settings file is.
void TestCli::chartIsSavedAsTheSettingsFileIs() {
    QFETCH(bool, link);
    QFETCH(int, folderMode);
    QTemporaryDir dir, folder;
    Chmod(folder.path(), static_cast<mode_t>(folderMode));
    QVERIFY(chown(QFile::encodeName(folder.path()).constData(), 0, MemberGid) == 0);
    BoardSimulator board;
    board.start();
    WriteSeriesCsv(dir, board, dir.filePath("ok.csv"));
    const QString chart = dir.filePath("graphe.svg");
    const QString real = folder.filePath("graphe.svg");
    if (link)
        QVERIFY(QFile::link(real, chart));
    const QString named = link ? chart : real;
    // What a killed save left behind goes with the next save.
    WriteFile(folder.filePath(".velanor-0123abcd"), "reste\n");
    const Run run = Cli({"graphique", dir.filePath("ok.csv"), named});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY(ReadFile(real).contains("<svg"));
    if (link)
        QCOMPARE(Kind(chart), mode_t(S_IFLNK));
    struct stat status {};
    QVERIFY(stat(QFile::encodeName(real).constData(), &status) == 0);
    if (folderMode & S_IWGRP) {
        QCOMPARE(status.st_gid, MemberGid);
        QCOMPARE(status.st_mode & 0660, mode_t(0660));
    }
    const QStringList left =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, QStringList{"graphe.svg"});
}

void TestCli::oneFileForTwoUsesIsRefused_data() {
    QTest::addColumn<QStringList>("options"); // F: the one file; G: a second name of it
    QTest::addColumn<bool>("seriesFile");     // F holds a series' CSV first
    QTest::newRow("--csv F --graphique F")
        << QStringList{"--csv", "F", "--graphique", "F"} << false;
    QTest::newRow("--csv F --graphique F, no file yet")
        << QStringList{"--csv", "F", "--graphique", "F"} << false;
    QTest::newRow("--journal F --graphique F")
        << QStringList{"--journal", "F", "--graphique", "F"} << false;
    QTest::newRow("--csv F --ajouter --journal F")
        << QStringList{"--csv", "F", "--ajouter", "--journal", "F"} << true;
    QTest::newRow("--csv F --ajouter --journal G")
        << QStringList{"--csv", "F", "--ajouter", "--journal", "G"} << true;
    QTest::newRow("--config F --csv F --remplacer")
        << QStringList{"--config", "F", "--csv", "F", "--remplacer"} << false;
    QTest::newRow("graphique F F") << QStringList{"graphique", "F", "F"} << true;
    QTest::newRow("graphique F G") << QStringList{"graphique", "F", "G"} << true;
}

// One file for two uses of one run would lose what one of them holds: refused before anything
// is opened, the file byte for byte as it was.
void TestCli::oneFileForTwoUsesIsRefused() {
    QFETCH(QStringList, options);
    QFETCH(bool, seriesFile);
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const QString file = dir.filePath("un.csv");
    const QString second = dir.filePath("deux.csv");
    const bool fresh = QString(QTest::currentDataTag()).contains("no file yet");
    if (seriesFile)
        WriteSeriesCsv(dir, board, file);
    else if (!fresh)
        WriteFile(file, "garde\n");
    if (!fresh)
        QVERIFY(link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()) ==
                0);
    const QByteArray before = ReadFile(file);
    const std::string received = board.received();
    QStringList arguments;
    for (const QString &option : options)
        arguments << (option == "F" ? file : option == "G" ? second : option);
    const Run run = options.first() == "graphique"
                        ? Cli(arguments)
                        : Cli(Arguments(dir, board, QStringList{"pression"} + arguments));
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("même fichier"), qPrintable(run.err));
    QCOMPARE(QFile::exists(file), !fresh);
    QCOMPARE(ReadFile(file), before);
    QCOMPARE(board.received(), received);
}

void TestCli::stopSignalsEndAWriteThatWaits_data() {
    QTest::addColumn<QString>("output"); // "fifo": --csv FIFO; "-": --csv - into the FIFO
    QTest::addColumn<int>("stop");
    for (const QString output : {"fifo", "-"}) {
        QTest::addRow("%s, SIGINT", qPrintable(output)) << output << SIGINT;
        QTest::addRow("%s, SIGTERM", qPrintable(output)) << output << SIGTERM;
        QTest::addRow("%s, SIGHUP", qPrintable(output)) << output << SIGHUP;
    }
}

// A pipe whose reader never reads keeps the CSV's write waiting: a stop signal ends it, the
// run ends as the signal says and another process may open the port again.
void TestCli::stopSignalsEndAWriteThatWaits() {
    QFETCH(QString, output);
    QFETCH(int, stop);
    QTemporaryDir dir, shared;
    Chmod(shared.path(), 01777);
    // A member's pipe, as another account may leave one in a folder that everyone may write.
    const QString fifo = shared.filePath("tube");
    const auto make = [&] { QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0666) == 0); };
    if (geteuid() == 0)
        AsMember(make);
    else
        make();
    const StalledPipe pipe(fifo);
    BoardSimulator board;
    board.start();
    QProcess process;
    if (output == "-")
        process.setStandardOutputFile(fifo);
    Start(process, Arguments(dir, board,
                             {"pression", "--repeter", "3", "--csv", output == "-" ? "-" : fifo}));
    // The run waits on the pipe, or is about to: the signal must end it either way.
    QTest::qWait(500);
    kill(static_cast<pid_t>(process.processId()), stop);
    const bool ended = process.waitForFinished(5000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    QVERIFY2(ended, "still writing after the stop signal");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + stop);
    QCOMPARE(Cli(Arguments(dir, board, {"echo"})).status, 0);
}

void TestCli::closedPipeAndSizeLimitAreErrors_data() {
    QTest::addColumn<bool>("pipe");
    QTest::newRow("file-size limit") << false;
    QTest::newRow("closed pipe") << true;
}

// A file-size limit and a pipe nobody reads any more are errors like a full disk: whole rows
// only, a clear message that counts the exchanges the file has no row for, exit 4, and the port
// is free again.
void TestCli::closedPipeAndSizeLimitAreErrors() {
    QFETCH(bool, pipe);
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const QString csvPath = dir.filePath("pression.csv");
    WriteSeriesCsv(dir, board, csvPath);
    const rlim_t limit = static_cast<rlim_t>(ReadFile(csvPath).size() + 20);
    QVERIFY(QFile::remove(csvPath));
    const std::size_t before = board.received().size();
    QProcess process;
    process.setChildProcessModifier([pipe, limit] {
        if (pipe) {
            int ends[2];
            if (::pipe(ends) == 0) {
                close(ends[0]);
                dup2(ends[1], STDOUT_FILENO);
            }
        } else {
            const rlimit size{limit, limit};
            setrlimit(RLIMIT_FSIZE, &size);
        }
    });
    Start(process, Arguments(dir, board,
                             {"pression", "--repeter", "3", "--intervalle", "1s", "--csv",
                              pipe ? "-" : csvPath}));
    const Run run = Finish(process, 20000);
    QCOMPARE(run.status, 4);
    QVERIFY2(run.err.contains(pipe ? "- : " : csvPath + " : "), qPrintable(run.err));
    if (!pipe) {
        const Csv csv = ReadCsv(ReadFile(csvPath));
        ExpectWholeRows(csv, "pression");
        QCOMPARE(csv.rows.size(), 2);
        // Two characters for each command the board took.
        const auto exchanges = static_cast<qsizetype>((board.received().size() - before) / 2);
        const QString unwritten = QString("%1 échange(s) de plus ont eu lieu avec la carte sans "
                                          "être écrits dans le fichier")
                                      .arg(exchanges - (csv.rows.size() - 1));
        QVERIFY2(exchanges > 1 && run.err.contains(unwritten), qPrintable(run.err));
    }
    QCOMPARE(Cli(Arguments(dir, board, {"echo"})).status, 0);
}

void TestCli::longestNamesAreWritten_data() {
    QTest::addColumn<QString>("option");
    QTest::newRow("--graphique") << "--graphique";
    QTest::newRow("--csv --remplacer") << "--remplacer";
}

// A name as long as the system allows: temporary names do not depend on it.
void TestCli::longestNamesAreWritten() {
    QFETCH(QString, option);
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const QString path = dir.filePath(QString(251, 'n') + ".svg");
    if (option == "--remplacer")
        WriteFile(path, "ancien\n");
    const QStringList arguments = option == "--remplacer"
                                      ? QStringList{"--csv", path, "--remplacer"}
                                      : QStringList{"--graphique", path};
    const Run run = Cli(Arguments(dir, board, QStringList{"pression"} + arguments));
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY(ReadFile(path).contains(option == "--remplacer" ? "pression" : "<svg"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestCli::swappedNamesLeadNowhereElse_data() {
    QTest::addColumn<bool>("save"); // the chart's folder swapped, or graphique's input
    QTest::newRow("graphique's input") << false;
    QTest::newRow("the chart's folder") << true;
}

// A member swaps names, as fast as it can, between what it may offer and its link to root's
// files: graphique never reads root's CSV, and no chart lands in root's folder.
void TestCli::swappedNamesLeadNowhereElse() {
    QFETCH(bool, save);
    if (geteuid() != 0)
        QSKIP("Acting as a second account needs root");
    QTemporaryDir dir, shared, rootOnly;
    // The member's own folder, which anyone may write: the CSV that the member offers there is
    // the folder owner's, which root may draw.
    QVERIFY(chown(QFile::encodeName(shared.path()).constData(), MemberUid, MemberGid) == 0);
    Chmod(shared.path(), 01777);
    Chmod(rootOnly.path(), 0700);
    BoardSimulator board;
    board.start();
    const QString csv = dir.filePath("serie.csv");
    WriteSeriesCsv(dir, board, csv);
    const QString secret = rootOnly.filePath("secret.csv");
    QCOMPARE(Cli(Arguments(dir, board, {"echo", "--csv", secret})).status, 0);
    Chmod(secret, 0600);
    const QString offered = shared.filePath(save ? "graphes" : "serie.csv");
    const QString decoy = shared.filePath(".leurre");
    if (save) {
        AsMember([&] { QVERIFY(QDir().mkdir(offered)); });
    } else {
        QVERIFY(QFile::copy(csv, offered));
        QVERIFY(chown(QFile::encodeName(offered).constData(), MemberUid, MemberGid) == 0);
    }
    AsMember([&] { QVERIFY(QFile::link(save ? rootOnly.path() : secret, decoy)); });
    const QByteArray first = QFile::encodeName(offered), second = QFile::encodeName(decoy);
    const pid_t swapper = fork();
    QVERIFY(swapper >= 0);
    if (swapper == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(MemberGid, MemberGid, MemberGid) != 0 ||
            setresuid(MemberUid, MemberUid, MemberUid) != 0)
            _exit(1);
        for (;;)
            renameat2(AT_FDCWD, first.constData(), AT_FDCWD, second.constData(), RENAME_EXCHANGE);
    }
    // The swapper ends with the test, however the test ends.
    const std::unique_ptr<void, std::function<void(void *)>> stopSwapper(&board, [swapper](void *) {
        kill(swapper, SIGKILL);
        waitpid(swapper, nullptr, 0);
    });
    int drawn = 0;
    for (int n = 0; n < 60; ++n) {
        const QString svg = save ? offered + "/graphe.svg" : dir.filePath("graphe.svg");
        const Run run = Cli({"graphique", save ? csv : offered, svg});
        QVERIFY2(run.status == 0 || run.status == 4, qPrintable(run.err));
        if (!save && run.status == 0)
            QVERIFY2(!ReadFile(svg).contains("echo"), "root's CSV was drawn");
        drawn += run.status == 0;
    }
    QVERIFY(drawn > 0);
    QCOMPARE(
        QDir(rootOnly.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"secret.csv"});
}

// The system's own words for a failed write, in the user's language: a journal that meets a
// file-size limit says so in French.
void TestCli::systemErrorsInTheUsersLanguage() {
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const QString journal = dir.filePath("journal.txt");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "fr_FR.UTF-8");
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([] {
        const rlimit size{60, 60};
        setrlimit(RLIMIT_FSIZE, &size);
    });
    Start(process, Arguments(dir, board, {"echo", "--journal", journal}));
    const Run run = Finish(process, 10000);
    QCOMPARE(run.status, 4);
    QVERIFY2(run.err.contains("Journal " + journal) && run.err.contains("Fichier trop gros"),
             qPrintable(run.err));
}

void TestCli::anotherAccountsFileIsNoOutput_data() {
    QTest::addColumn<int>("folderMode"); // of the folder the file is moved into
    QTest::addColumn<QString>("use");
    for (const int mode : {02775, 01777})
        for (const char *use : {"--csv", "--ajouter", "--journal", "graphique"})
            QTest::addRow("%o folder, %s", mode, use) << mode << QString(use);
}

// The second member's private file, moved by the member into a folder that others may write, at
// the name of root's new CSV (an empty file), of the CSV root appends to, of root's journal, of
// the CSV that graphique draws: root's run refuses it, naming the file and its owner, and leaves
// it as it was.
void TestCli::anotherAccountsFileIsNoOutput() {
    QFETCH(int, folderMode);
    QFETCH(QString, use);
    if (geteuid() != 0)
        QSKIP("Acting as a second account needs root");
    QTemporaryDir dir, shared, target;
    BoardSimulator board;
    board.start();
    QVERIFY(chown(QFile::encodeName(shared.path()).constData(), 0, MemberGid) == 0);
    Chmod(shared.path(), 02775);
    QVERIFY(chown(QFile::encodeName(target.path()).constData(), 0,
                  folderMode & 02000 ? MemberGid : 0) == 0);
    Chmod(target.path(), static_cast<mode_t>(folderMode));
    const QString privateFile = shared.filePath("prive.csv");
    if (use == "--ajouter" || use == "graphique")
        WriteSeriesCsv(dir, board, privateFile);
    else
        WriteFile(privateFile, use == "--csv" ? QByteArray() : QByteArray("secret\n"));
    const QByteArray secret = ReadFile(privateFile);
    QVERIFY(chown(QFile::encodeName(privateFile).constData(), SecondUid, MemberGid) == 0);
    Chmod(privateFile, 0600);
    const QString named = target.filePath("sortie.csv");
    AsMember([&] { QVERIFY(QFile::rename(privateFile, named)); });
    struct stat was {};
    QVERIFY(lstat(QFile::encodeName(named).constData(), &was) == 0);

    const Run run =
        use == "graphique"
            ? Cli({"graphique", named, dir.filePath("graphique.svg")})
            : Cli(Arguments(dir, board,
                            use == "--journal" ? QStringList{"pression", "--journal", named}
                            : use == "--csv"
                                ? QStringList{"pression", "--csv", named}
                                : QStringList{"pression", "--csv", named, "--ajouter"}));
    QCOMPARE(run.status, 4);
    QVERIFY2(
        run.err.contains(named + " : fichier d'un autre compte, uid " + QString::number(SecondUid)),
        qPrintable(run.err));
    struct stat after {};
    QVERIFY(lstat(QFile::encodeName(named).constData(), &after) == 0);
    QCOMPARE(after.st_ino, was.st_ino);
    QCOMPARE(after.st_uid, SecondUid);
    QCOMPARE(after.st_mode & 07777, mode_t(0600));
    QCOMPARE(after.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
    QCOMPARE(ReadFile(named), secret);
    QVERIFY(!QFile::exists(dir.filePath("graphique.svg")));
}

// Two series append to one CSV, one of them under a file-size limit that its first row
// overflows: its take-back cuts nothing of the other's rows, which are all there and whole.
void TestCli::appendersKeepEachOthersRows() {
    QTemporaryDir dir;
    BoardSimulator board, slow;
    board.start();
    // The limited run's first row comes long after it opened the file, while the other appends.
    SetFault(slow, "char-delay=800");
    slow.start();
    const QString csvPath = dir.filePath("pression.csv");
    WriteSeriesCsv(dir, board, csvPath);
    const rlim_t limit = static_cast<rlim_t>(ReadFile(csvPath).size() + 1);
    QProcess steady, limited;
    Start(steady, Arguments(dir, board,
                            {"pression", "--repeter", "6", "--intervalle", "1s", "--csv", csvPath,
                             "--ajouter"}));
    // Once the steady run's first row is in.
    QElapsedTimer waited;
    waited.start();
    while (ReadCsv(ReadFile(csvPath)).rows.size() < 3) {
        if (waited.hasExpired(20000))
            QFAIL("the steady run wrote no row");
        QTest::qWait(20);
    }
    limited.setChildProcessModifier([limit] {
        const rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
    });
    Start(limited,
          Arguments(dir, slow, {"pression", "--repeter", "3", "--csv", csvPath, "--ajouter"}));
    const Run limitedRun = Finish(limited);
    const Run steadyRun = Finish(steady);
    QCOMPARE(limitedRun.status, 4);
    QCOMPARE(steadyRun.status, 0);
    QVERIFY2(steadyRun.err.contains("6 ok"), qPrintable(steadyRun.err));
    const Csv csv = ReadCsv(ReadFile(csvPath));
    QVERIFY(csv.whole);
    // The header, the first run's row, the steady run's six.
    QCOMPARE(csv.rows.size(), 8);
    for (qsizetype row = 2; row < csv.rows.size(); ++row) {
        QCOMPARE(Field(csv, row, "créneau"), QString::number(row - 2));
        QCOMPARE(Field(csv, row, "statut"), QString("ok"));
    }
}

// SIGTERM while the journal's write waits on a pipe that its reader stopped emptying during the
// series ends the run as the same signal does on the CSV's, 128+15; the summary names only files
// that exist (the CSV was removed meanwhile).
void TestCli::stopWhileTheJournalWaits() {
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    const QString fifo = dir.filePath("tube");
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const int reader = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    // One page: once the reader stops, the next line takes it and the one after waits.
    QVERIFY(fcntl(reader, F_SETPIPE_SZ, 4096) >= 0);
    std::atomic<bool> reading = true;
    std::thread drain([&] {
        char buffer[4096];
        while (reading) {
            while (read(reader, buffer, sizeof buffer) > 0) {
            }
            QThread::msleep(5);
        }
    });
    const auto stopReading = qScopeGuard([&] {
        reading = false;
        drain.join();
        close(reader);
    });
    const QString csvPath = dir.filePath("pression.csv");
    QProcess process;
    Start(process, Arguments(dir, board,
                             {"pression", "--repeter", "8", "--intervalle", "1s", "--csv", csvPath,
                              "--graphique", dir.filePath("pression.svg"), "--journal", fifo}));
    QTest::qWait(1500);
    reading = false;
    QTest::qWait(2500);
    QVERIFY(QFile::remove(csvPath));
    kill(static_cast<pid_t>(process.processId()), SIGTERM);
    const Run run = Finish(process, 10000);
    QCOMPARE(run.status, 128 + SIGTERM);
    const QString written = run.err.section("Fichiers écrits : ", 1).section('\n', 0, 0);
    QVERIFY2(!written.isEmpty(), qPrintable(run.err));
    for (const QString &file : written.split(", "))
        QVERIFY2(QFile::exists(file), qPrintable(run.err));
    QCOMPARE(Cli(Arguments(dir, board, {"echo"})).status, 0);
}

// The settings file names a port with escape sequences in its name: the terminal and the journal
// get the name with its control characters shown as the board's are, never the characters.
void TestCli::escapesFromTheSettingsFileAreShownEscaped() {
    QTemporaryDir dir;
    const QString config = dir.filePath("velanor.ini");
    WriteFile(config, "[ComPort1]\r\nPort=/dev/\x1B]0;owned\x07\r\n");
    const QString journal = dir.filePath("journal.txt");
    const Run run = Cli({"--config", config, "--journal", journal, "echo"});
    QCOMPARE(run.status, 3);
    ExpectTerminalSafe(run.err);
    QVERIFY2(run.err.startsWith("velanor-cli : /dev/\\x1B]0;owned\\x07 : "), qPrintable(run.err));
    const QByteArray journaled = ReadFile(journal);
    QVERIFY2(!journaled.contains('\x1B') && !journaled.contains('\x07') &&
                 journaled.contains("/dev/\\x1B]0;owned\\x07"),
             journaled.constData());
}

// A port that cannot be opened and a board pulled in the middle of a series, told as the rest of
// the program speaks: what failed in French, the port named, the system's reason in the user's
// language, and never the window's box text with its error number.
void TestCli::portFailuresToldInFrench_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("pulled");
    QTest::addColumn<QString>("told"); // a line of the standard error; %1 is the board's port
    QTest::newRow("missing port")
        << QStringList{"--port", "/dev/velanor-absent", "echo"} << false
        << "velanor-cli : /dev/velanor-absent : ouverture du port impossible : Aucun fichier ou "
           "dossier de ce type";
    QTest::newRow("board pulled in a series")
        << QStringList{"pression", "--duree", "1h"} << true
        << "velanor-cli : série arrêtée : %1 : le port ne répond plus "
           "\\((lecture|écriture|compte des caractères reçus)\\) "
           ": Erreur d'entrée/sortie";
}

void TestCli::portFailuresToldInFrench() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, pulled);
    QFETCH(QString, told);
    QTemporaryDir dir;
    BoardSimulator board;
    board.start();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "fr_FR.UTF-8");
    process.setProcessEnvironment(environment);
    Start(process, Arguments(dir, board, arguments));
    if (pulled) {
        QVERIFY(board.waitReceived(4, 10000)); // the second exchange under way
        board.hangUp();
    }
    const Run run = Finish(process, 10000);
    QCOMPARE(run.status, 3);
    const QString port = QRegularExpression::escape(QString::fromStdString(board.slavePath()));
    const QRegularExpression line(QStringLiteral("^%1$").arg(told.replace("%1", port)),
                                  QRegularExpression::MultilineOption);
    QVERIFY2(line.match(run.err).hasMatch(), qPrintable(run.err));
    QVERIFY2(!run.err.contains("win error code"), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
