// Software cost of one exchange over a pseudo-terminal whose far end echoes at once:
// (a) the floor, a bare write of two characters, poll and read of two; (b) the serial layer's
// WriteStr and ReadStr of the same; (c) a whole "?" transaction through the main window, labels
// included, with "Temps" pressed between presses (not timed). Usage: bench_exchange [count].

#include "EchoLine.h"
#include "Globals.h"
#include "Stats.h"
#include "TComPort.h"
#include "Unit1.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr double WireMsAt19200 = 2.1; // "09" out and back: 4 characters of 10 bits

using Run = std::function<void()>;

double TimeOnce(const Run &run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

int OpenRaw(const QString &path) {
    const int fd = open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

void FloorExchange(int fd) {
    char reply[2];
    if (write(fd, "09", 2) != 2)
        std::abort();
    for (int got = 0; got < 2;) {
        pollfd p = {fd, POLLIN, 0};
        poll(&p, 1, 3000);
        const ssize_t n = read(fd, reply + got, 2 - got);
        if (n > 0)
            got += static_cast<int>(n);
    }
}

void SerialLayerExchange(TComPort &port) {
    QByteArray reply;
    port.WriteStr("09");
    port.ReadStr(reply, 2);
    if (reply != "09")
        std::abort();
}

void Press(TForm1 &form) {
    form.Button11->click();
    if (form.Label17->text() != QStringLiteral("Transmission effectuée."))
        std::abort();
}

// "Temps", then whatever the window has queued, repaints included.
void Settle(TForm1 &form) {
    form.Button12->click();
    QApplication::processEvents();
}

const char *Verdict(bool met) {
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    // One line each, and the three measured in turn, so that whatever else the machine does
    // falls on all three alike.
    EchoLine floorLine, layerLine, formLine;
    const int fd = OpenRaw(floorLine.Path());
    TComPort port;
    port.SetPort(layerLine.Path());
    port.Open();
    TForm1 form;
    form.show();
    form.ComPort1->SetPort(formLine.Path());
    form.Button7->click();
    const Run runs[] = {[&] { FloorExchange(fd); }, [&] { SerialLayerExchange(port); },
                        [&] { Press(form); }, [&] { Settle(form); }};
    Samples samples[4];
    for (int i = -count / 10; i < count; ++i) {
        for (int k = 0; k < 4; ++k) {
            const double us = TimeOnce(runs[k]);
            if (i >= 0)
                samples[k].us.push_back(us);
        }
    }
    for (Samples &s : samples)
        std::sort(s.us.begin(), s.us.end());
    close(fd);
    const Samples &a = samples[0], &b = samples[1], &c = samples[2], &repaint = samples[3];

    std::printf("Exchange of \"09\" over a pseudo-terminal, instant echo, %d runs each\n", count);
    std::printf("%-46s %10s %10s\n", "", "median us", "p99 us");
    std::printf("%-46s %10.1f %10.1f\n", "(a) floor: write 2, poll, read 2", a.Median(), a.P99());
    std::printf("%-46s %10.1f %10.1f\n", "(b) TComPort WriteStr + ReadStr", b.Median(), b.P99());
    std::printf("%-46s %10.1f %10.1f\n", "(c) \"?\" through TForm1, labels included", c.Median(),
                c.P99());
    std::printf("%-46s %10.1f %10.1f\n", "    repaint after (c), not counted in (c)",
                repaint.Median(), repaint.P99());
    const double ratio = b.Median() / a.Median();
    const double extra = c.Median() - a.Median();
    const double share = 100.0 * extra / (WireMsAt19200 * 1000.0);
    std::printf("(b)/(a) median: %.2fx (target <= 1.20x: %s)\n", ratio, Verdict(ratio <= 1.2));
    std::printf("(c)-(a) median: %.1f us (target <= 200 us: %s)\n", extra, Verdict(extra <= 200));
    std::printf("program's share of the 2.1 ms on the wire at 19200 baud: %.1f %% "
                "((c)-(a)), %.1f %% ((c) whole) (target < 10 %%: %s)\n",
                share, 100.0 * c.Median() / (WireMsAt19200 * 1000.0), Verdict(share < 10));
    return 0;
}
