// velanor-cli: the window's commands from the command line, one exchange or a series, and the
// board's conformance run.

#include "CliOptions.h"
#include "Conformance.h"
#include "Console.h"
#include "Exception.h"
#include "Journal.h"
#include "Series.h"
#include "Session.h"

#include <QCoreApplication>

namespace {

void Error(const QString &text) {
    Print(stderr, "velanor-cli : " + text + '\n');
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
        Print(stdout, CliOptions::Usage());
        return 0;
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
