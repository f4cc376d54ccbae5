// The door's part that both systems share, on each system's own (FileDoorSystem.h).

#include "FileDoor.h"

#include "FileDoorSystem.h"

namespace {

// Null until StopWhen sets it; Stopped then answers 0, meaning carry on.
int (*stopCheck)() = nullptr;
// Goes from false to true only; nothing here resets it.
bool regularOnly = false;

} // namespace

namespace FileDoor {

QByteArray ReadFile(const QString &path, qint64 maxBytes, const QString &tooLarge) {
    std::optional<QByteArray> bytes = ReadExisting(path, maxBytes, tooLarge);
    // An empty file is still a value and passes; only an absent one fails. The dereference below
    // relies on this call not returning.
    if (!bytes)
        FailMissing(path);
    return *std::move(bytes);
}

void StopWhen(int (*stopped)()) {
    // Replaces any earlier check; null removes it.
    stopCheck = stopped;
}

int Stopped() {
    return stopCheck ? stopCheck() : 0;
}

void RegularFilesOnly() {
    regularOnly = true;
}

bool OnlyRegularFiles() {
    return regularOnly;
}

QString NotRegularFile(const QString &path) {
    return QStringLiteral("%1 : ce n'est pas un fichier ordinaire : la fenêtre n'écrit que dans un "
                          "fichier, jamais dans un tube, un terminal ou un périphérique, dont le "
                          "lecteur pourrait la faire attendre")
        .arg(path);
}

} // namespace FileDoor
