// Kills a process that saves the configuration file at random points, 1000 times by default,
// and checks after each kill that the file is whole: one of the files that the key-by-key save
// can leave between two keys, never truncated, empty or torn; and that temporary files do not
// pile up beside it. It counts the kills that found one.
// Usage: crash_safety <config_saver> [kills] [seed].

#include "ComSettingsIni.h"
#include "IniDocument.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every file the alternating saves can leave, starting from one complete save of `first`.
QSet<QByteArray> Reachable(const TComSettings &first, const TComSettings &second) {
    IniDocument start;
    const auto entries = [](const TComSettings &s) { return ComSettingsEntries(s); };
    for (const auto &[key, value] : entries(first))
        start.SetValue("ComPort1", key, value);
    QSet<QByteArray> seen{start.Serialize()};
    QList<QByteArray> open{start.Serialize()};
    while (!open.isEmpty()) {
        const QByteArray bytes = open.takeLast();
        for (const TComSettings *settings : {&first, &second}) {
            IniDocument document = IniDocument::Parse(bytes);
            for (const auto &[key, value] : entries(*settings)) {
                document.SetValue("ComPort1", key, value);
                const QByteArray next = document.Serialize();
                if (!seen.contains(next)) {
                    seen.insert(next);
                    open.append(next);
                }
            }
        }
    }
    return seen;
}

pid_t Spawn(const char *program, const QByteArray &file) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program, program, file.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 2)
        return 2;
    const int kills = argc > 2 ? std::atoi(argv[2]) : 1000;
    const unsigned seed = argc > 3 ? std::atoi(argv[3]) : std::random_device{}();
    std::mt19937 random(seed);
    QTemporaryDir dir;
    const QString path = dir.filePath("velanor.ini");
    const QByteArray native = QFile::encodeName(path);

    TComSettings first, second = first;
    first.Port = "COM1";
    second.Port = "/dev/ttyUSB0";
    second.BaudRate = TBaudRate::br9600;
    second.StopBits = TStopBits::sbTwoStopBits;
    second.DataBits = TDataBits::dbSeven;
    second.Parity = TParityBits::prEven;
    second.FlowControl.SetKind(TFlowControl::fcHardware);
    const QSet<QByteArray> valid = Reachable(first, second);

    // One complete save first, so that a file exists from the first kill on.
    const pid_t starter = Spawn(argv[1], native);
    while (!QFile::exists(path) || !valid.contains([&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }()))
        usleep(1000);
    kill(starter, SIGKILL);
    waitpid(starter, nullptr, 0);

    int bad = 0, strays = 0;
    for (int n = 0; n < kills; ++n) {
        const pid_t saver = Spawn(argv[1], native);
        usleep(std::uniform_int_distribution<int>(0, 40000)(random));
        kill(saver, SIGKILL);
        waitpid(saver, nullptr, 0);
        QFile file(path);
        const bool readable = file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        const QStringList left =
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        // A save killed between naming its file and the rename leaves it; the next save must
        // remove it, so at most one may be seen at a time.
        const bool stray = left.size() == 2;
        strays += stray;
        if (!readable || !valid.contains(bytes) || left.size() > 2 ||
            !left.contains("velanor.ini")) {
            ++bad;
            std::printf("kill %d: %s, %lld bytes, files: %s\n", n + 1,
                        !readable               ? "no file"
                        : valid.contains(bytes) ? "whole"
                                                : "NOT WHOLE",
                        static_cast<long long>(bytes.size()), qPrintable(left.join(' ')));
        }
    }
    std::printf("crash safety: %d kills of a saving process (seed %u): %d found a bad file or a "
                "pile of temporary files; %d left one stray file, removed by the next save; %lld "
                "files can be left between keys\n",
                kills, seed, bad, strays, static_cast<long long>(valid.size()));
    return bad == 0 ? 0 : 1;
}
