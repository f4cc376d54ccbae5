// velanor-cli: the window's commands from the command line, one exchange or a series, and the
// board's conformance run.

#include "Chart.h"
#include "CliOptions.h"
#include "Conformance.h"
#include "Exception.h"
#include "Journal.h"
#include "Series.h"
#include "Session.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

void Error(const QString &text) {
    std::fputs(("velanor-cli : " + text + '\n').toLocal8Bit().constData(), stderr);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    const CliOptions options = CliOptions::Parse(application.arguments().mid(1));
    if (!options.error.isEmpty()) {
        Error(options.error + QStringLiteral(" (--help pour l'aide)"));
        return 2;
    }
    if (options.mode == CliOptions::Mode::Help) {
        std::fputs(CliOptions::Usage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.mode == CliOptions::Mode::Chart) {
        try {
            return DrawChart(options.csv, options.chart);
        } catch (const Exception &error) {
            Error(error.Message());
            return 4;
        }
    }
    std::unique_ptr<Journal> journal;
    try {
        if (!options.journal.isEmpty())
            journal = std::make_unique<Journal>(options.journal, QStringLiteral("velanor-cli"));
    } catch (const Exception &error) {
        Error(error.Message());
        return 4;
    }
    TrafficJournal = journal.get();
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(options);
    } catch (const Exception &error) {
        Error(error.Message()); // the port, or its settings
        return 3;
    }
    try {
        return options.mode == CliOptions::Mode::Conformance ? RunConformance(*session, options)
                                                             : RunExchanges(*session, options);
    } catch (const EComPort &error) {
        Error(error.Message());
        return 3;
    } catch (const Exception &error) {
        Error(error.Message());
        return 4;
    }
}
