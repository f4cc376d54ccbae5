#pragma once

#include <QString>

// For a test that must not write where the program keeps its file: linked into that test alone
// (ConfigurationFileOverride.cpp), it takes the place of the settings library's
// ConfigurationFile(), which then gives the last `path` given here.
void OverrideConfigurationFile(const QString &path);
