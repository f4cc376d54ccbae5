#include "ConfigurationFile.h"
#include "ConfigurationFileOverride.h"

namespace {

QString &Override() {
    static QString path;
    return path;
}

} // namespace

QString ConfigurationFile() {
    return Override().isEmpty() ? QStringLiteral(VELANOR_CONFIG_FILE) : Override();
}

void OverrideConfigurationFile(const QString &path) {
    Override() = path;
}
