#pragma once

#include <QString>

// The configuration file velanor.ini, at the fixed path chosen when the program was built.
QString ConfigurationFile();
