#pragma once

#include <QString>

// For tests, which must not write where the program keeps its file: ConfigurationFile() gives
// `path` from now on; an empty path gives the built-in path again.
void OverrideConfigurationFile(const QString &path);
