#include "ConfigurationFileOverride.h"

#include "ConfigurationFile.h"

namespace {

QString &Override() {
    static QString path;
    return path;
}

} // namespace

// The linker takes this definition, in the test's own objects, before it looks in the settings
// library, whose own ConfigurationFile() is then never linked.
QString ConfigurationFile() {
    return Override();
}

void OverrideConfigurationFile(const QString &path) {
    Override() = path;
}
