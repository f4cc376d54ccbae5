// Idle cost: the main window with its port open on a silent line, left alone for 10 s; prints
// the CPU time the whole process used and the context switches it made.

#include "EchoLine.h"
#include "TComPort.h"
#include "Unit1.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

struct Usage {
    double cpuMs;
    long switches;
};

Usage Now() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0,
            usage.ru_nvcsw + usage.ru_nivcsw};
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    EchoLine line; // nothing is sent, so nothing comes back
    TForm1 form;
    form.show();
    form.ComPort1->SetPort(line.Path());
    form.Button7->click();
    QTimer::singleShot(1000, &application, &QApplication::quit); // start-up settles first
    application.exec();
    const Usage before = Now();
    QTimer::singleShot(10000, &application, &QApplication::quit);
    application.exec();
    const Usage after = Now();
    const double share = (after.cpuMs - before.cpuMs) / 10000.0 * 100.0;
    std::printf("Idle for 10 s with the port open on a silent line: %.1f ms CPU (%.3f %% of a "
                "core, target < 0.1 %%: %s), %ld context switches\n",
                after.cpuMs - before.cpuMs, share, share < 0.1 ? "met" : "MISSED",
                after.switches - before.switches);
    return 0;
}
