// Kills a process that saves the configuration file at random points, 1000 times by default,
// and checks after each kill that every file in the folder is whole: either the file of one
// set of settings or the file of the other, with all their keys, never a mix of the two, nor
// truncated, empty or torn; and that temporary files do not pile up beside it. It counts the
// kills that found a bad file.
// Usage: crash_safety <config_saver> [kills] [seed].

#include "ComSettingsIni.h"
#include "IniDocument.h"
#include "SaverSettings.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a whole save of `settings` makes of the file `bytes`.
QByteArray Saved(const QByteArray &bytes, const TComSettings &settings) {
    IniDocument document = IniDocument::Parse(bytes);
    for (const auto &[key, value] : ComSettingsEntries(settings))
        document.SetValue("ComPort1", key, value);
    return document.Serialize();
}

QByteArray Contents(const QString &path, bool *readable = nullptr) {
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (readable)
        *readable = opened;
    return opened ? file.readAll() : QByteArray();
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

    const auto [first, second] = SaverSettings();
    // The old file and the new one: the alternating saves turn each into the other.
    const QByteArray firstFile = Saved({}, first);
    const QByteArray secondFile = Saved(firstFile, second);
    if (Saved(secondFile, first) != firstFile) {
        std::printf("crash safety: saving the first settings over the second file does not give "
                    "the first file back\n");
        return 2;
    }
    const QSet<QByteArray> valid{firstFile, secondFile};

    // One complete save first, so that a file exists from the first kill on.
    const pid_t starter = Spawn(argv[1], native);
    while (!valid.contains(Contents(path)))
        usleep(1000);
    kill(starter, SIGKILL);
    waitpid(starter, nullptr, 0);

    int bad = 0, strays = 0;
    for (int n = 0; n < kills; ++n) {
        const pid_t saver = Spawn(argv[1], native);
        usleep(std::uniform_int_distribution<int>(0, 40000)(random));
        kill(saver, SIGKILL);
        waitpid(saver, nullptr, 0);
        bool readable = false;
        const QByteArray bytes = Contents(path, &readable);
        const QStringList left =
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        // A save killed between naming its file and the rename leaves it; the next save must
        // remove it, so at most one may be seen at a time, and it too must be whole.
        const bool stray = left.size() == 2;
        strays += stray;
        const bool allWhole = std::all_of(left.begin(), left.end(), [&](const QString &name) {
            return valid.contains(Contents(dir.filePath(name)));
        });
        if (!readable || !allWhole || left.size() > 2 || !left.contains("velanor.ini")) {
            ++bad;
            std::printf("kill %d: %s, %lld bytes, files: %s\n", n + 1,
                        !readable  ? "no file"
                        : allWhole ? "whole"
                                   : "NOT WHOLE",
                        static_cast<long long>(bytes.size()), qPrintable(left.join(' ')));
        }
    }
    std::printf("crash safety: %d kills of a saving process (seed %u): %d found a file that was "
                "neither the old one nor the new one, whole, or a pile of temporary files; %d "
                "left one stray file, whole, removed by the next save\n",
                kills, seed, bad, strays);
    return bad == 0 ? 0 : 1;
}
