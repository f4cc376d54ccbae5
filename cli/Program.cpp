/*
 * Runs one invocation of the command line, from its arguments to the exit status it returns.
 * RunProgram parses first, then answers the modes that need no line settings (texts, chart,
 * version, port list) and returns early. An exchange or conformance run goes on through fixed
 * stages: resolve the line settings, check that its files are distinct, open the journal, open the
 * session, run. Each stage turns its own failure into a message and a status, so a later stage can
 * count on the earlier ones having succeeded.
 */
#include "Program.h"

#include "ChartCommand.h"
#include "CliOptions.h"
#include "ConfigurationFile.h"
#include "Conformance.h"
#include "Console.h"
#include "EComPort.h"
#include "ErrorReport.h"
#include "Exception.h"
#include "ExitStatus.h"
#include "FileDoor.h"
#include "HelpText.h"
#include "Journal.h"
#include "LineSettings.h"
#include "PortList.h"
#include "Series.h"
#include "Session.h"

#include <QMap>

namespace {

// Where Linux keeps the names of serial devices that stay the same from one plugging to the next.
constexpr char StableNames[] = "/dev/serial/by-id";

// PortList builds the whole list before the first line is printed, so when it raises EComPort
// nothing has gone to stdout, only the error is reported.
int ListPorts() {
    try {
        for (const QString &line : PortList(QLatin1String(StableNames)))
            Print(stdout, line + QLatin1Char('\n'));
    } catch (const EComPort &error) {
        ReportError(error.Explanation());
        return Code(ExitStatus::Port);
    }
    return Code(ExitStatus::Done);
}

// The files of one run, each under the option that names it: an output that is another
// output or an input would lose what the other holds. They are compared by what their names
// lead to, before anything is opened or written: CommandLine when two are one, File when a name
// cannot be followed, Done otherwise.
int CheckDistinctFiles(const QList<std::pair<QString, QString>> &files) {
    QList<std::pair<QString, FileDoor::Identity>> seen;
    try {
        for (const auto &[option, path] : files) {
            if (path.isEmpty())
                continue;
            // A name that yields no identity is passed over: it is neither compared nor kept for
            // the names after it.
            const std::optional<FileDoor::Identity> identity = FileDoor::Identify(path);
            if (!identity)
                continue;
            // Each file is compared with all those kept before it, so the message names the
            // earlier option first. With --csv and --journal both leading to out.csv, --csv is
            // kept, then --journal matches it: "--csv et --journal désignent le même fichier".
            for (const auto &[other, known] : seen)
                if (known == *identity) {
                    ReportError(
                        QStringLiteral("%1 et %2 désignent le même fichier (--help pour l'aide)")
                            .arg(other, option));
                    return Code(ExitStatus::CommandLine);
                }
            seen.append({option, *identity});
        }
    } catch (const Exception &error) {
        ReportError(error.Message());
        return Code(ExitStatus::File);
    }
    return Code(ExitStatus::Done);
}

} // namespace

int RunProgram(const QStringList &arguments) {
    const CliOptions options = CliOptions::Parse(arguments);
    if (!options.error.isEmpty()) {
        ReportError(options.error + QStringLiteral(" (--help pour l'aide)"));
        return Code(ExitStatus::CommandLine);
    }
    static const QMap<CliOptions::Mode, QString (*)()> texts = {
        {CliOptions::Mode::Help, Usage},
        {CliOptions::Mode::Manual, ManualSections},
        {CliOptions::Mode::Completion, CompletionWords},
        {CliOptions::Mode::Readme, ReadmeTables}};
    // A mode absent from the map gives a null function pointer, which lets the run go on to the
    // tests below.
    if (const auto text = texts.value(options.mode)) {
        Print(stdout, text());
        return Code(ExitStatus::Done);
    }
    if (options.mode == CliOptions::Mode::Chart) {
        // A non-zero status ends the run here, so the code of Done has to stay 0 for the chart to
        // be drawn. The labels are nouns because they are put straight into the error sentence.
        if (const int status =
                CheckDistinctFiles({{QStringLiteral("le fichier CSV"), options.csv},
                                    {QStringLiteral("le graphique"), options.chart}}))
            return status;
        try {
            return DrawChart(options.csv, options.chart);
        } catch (const Exception &error) {
            ReportError(error.Message());
            return Code(ExitStatus::File);
        }
    }
    if (options.mode == CliOptions::Mode::Version) {
        Print(stdout, QStringLiteral("velanor-cli " VELANOR_VERSION "\n"));
        return Code(ExitStatus::Done);
    }
    if (options.mode == CliOptions::Mode::Ports)
        return ListPorts();
    LineSettings line;
    try {
        line = LineSettings::Resolve(options);
    } catch (const Exception &error) {
        ReportError(error.Message()); // a configuration file that cannot be read
        return Code(ExitStatus::Port);
    }
    if (!line.error.isEmpty()) {
        ReportError(line.error);
        return Code(ExitStatus::CommandLine);
    }
    // Without --config the default file takes its place in the comparison, so an output that leads
    // to it is refused as well.
    const QString config = options.config.isEmpty() ? ConfigurationFile() : options.config;
    if (const int status = CheckDistinctFiles({{QStringLiteral("--config"), config},
                                               {QStringLiteral("--csv"), options.csv},
                                               {QStringLiteral("--journal"), options.journal},
                                               {QStringLiteral("--graphique"), options.chart}}))
        return status;
    // Declared before the session, so it is destroyed after it: the journal still exists while the
    // session is torn down.
    std::unique_ptr<Journal> journal;
    try {
        if (!options.journal.isEmpty())
            journal = std::make_unique<Journal>(options.journal, QStringLiteral("velanor-cli"));
    } catch (const Exception &error) {
        ReportError(error.Message());
        return Code(ExitStatus::File);
    }
    // Set before the session is made, and null when no journal was asked for. The pointer owns
    // nothing; the unique_ptr above does.
    TrafficJournal = journal.get();
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(line.settings, line.origin);
    } catch (const EComPort &error) {
        ReportError(error.Explanation()); // the port, or its settings
        return Code(ExitStatus::Port);
    } catch (const Exception &error) {
        ReportError(error.Message());
        return Code(ExitStatus::Port);
    }
    try {
        const int status = options.mode == CliOptions::Mode::Conformance
                               ? RunConformance(*session, options)
                               : RunExchanges(*session, options);
        // The journal is dealt with before the status is returned: an exception raised here
        // reaches the handlers below, and their status replaces that of the run.
        JournalFlush();
        JournalCheck();
        return status;
    } catch (const EComPort &error) {
        ReportError(error.WithPort(session->Port().Port()).Explanation());
        return Code(ExitStatus::Port);
    } catch (const Exception &error) {
        ReportError(error.Message());
        // A write that a stop signal ended ends the run as the signal does.
        if (const int signal = FileDoor::Stopped())
            return SignalCode(signal);
        return Code(ExitStatus::File);
    }
}
