// The door's part that both systems share, on each system's own (FileDoorSystem.h).

#include "FileDoor.h"

#include "FileDoorSystem.h"

namespace {

int (*stopCheck)() = nullptr;

} // namespace

namespace FileDoor {

QByteArray ReadFile(const QString &path, qint64 maxBytes, const QString &tooLarge) {
    std::optional<QByteArray> bytes = ReadExisting(path, maxBytes, tooLarge);
    if (!bytes)
        FailMissing(path);
    return *std::move(bytes);
}

void StopWhen(int (*stopped)()) {
    stopCheck = stopped;
}

int Stopped() {
    return stopCheck ? stopCheck() : 0;
}

} // namespace FileDoor
