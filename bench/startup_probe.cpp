// Start-up probe: shows either the main window (VELANOR_WINDOW) or a bare Qt Widgets window of
// the same size that draws text as it does (a menu bar, a label, a few buttons and a status
// line, so that both load the fonts), and prints the time from the launch instant given as
// argument (ns since the epoch) to the window's first paint, then the resident memory once it
// has been idle for 1 s.

#include <QApplication>
#include <QFile>
#include <QPaintEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#ifdef VELANOR_WINDOW
#include "Unit1.h"
using Window = TForm1;
#else
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

class Window : public QMainWindow {
public:
    Window() {
        for (const char *menu : {"&Fichier", "&Modules", "&Aide"})
            menuBar()->addMenu(QString::fromUtf8(menu))->addAction(QStringLiteral("Article"));
        auto *client = new QWidget(this);
        new QLabel(QStringLiteral("Les octets transitants sont :"), client);
        int top = 24;
        for (const char *caption : {"Activer", "Temps", "?"})
            (new QPushButton(QString::fromUtf8(caption), client))->move(0, top += 32);
        setCentralWidget(client);
        statusBar()->showMessage(QStringLiteral("Commande de la turbine (Module 3)"));
    }
};
#endif

namespace {

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

long ResidentKiB() {
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

class FirstPaint : public QObject {
public:
    FirstPaint(QWidget *window, long long launchNs) : QObject(window), launchNs_(launchNs) {}
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint && paintedMs_ < 0) {
            paintedMs_ = (NowNs() - launchNs_) / 1e6;
            QTimer::singleShot(1000, qApp, [this] {
                const QSize size = static_cast<QWidget *>(parent())->size();
                std::printf("%.1f %ld %d %d\n", paintedMs_, ResidentKiB(), size.width(),
                            size.height());
                qApp->quit();
            });
        }
        return false;
    }

private:
    long long launchNs_;
    double paintedMs_ = -1;
};

} // namespace

int main(int argc, char *argv[]) {
    const long long launchNs = argc > 1 ? std::atoll(argv[1]) : NowNs();
    QApplication application(argc, argv);
    Window window;
    auto *probe = new FirstPaint(&window, launchNs);
#ifndef VELANOR_WINDOW
    if (argc > 3)
        window.resize(std::atoi(argv[2]), std::atoi(argv[3]));
#endif
    window.installEventFilter(probe);
    window.show();
    return application.exec();
}
