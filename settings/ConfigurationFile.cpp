#include "ConfigurationFile.h"

// Alone in its file: a test that must keep its own file links its own definition instead
// (tests/window/support/ConfigurationFileOverride.h).
QString ConfigurationFile() {
    return QStringLiteral(VELANOR_CONFIG_FILE);
}
