#pragma once

#include <QString>

// Texts made from OptionTable: what --help prints, the manual page's reference sections (roff)
// and the word lists of the bash completion (bash).
QString Usage();
QString ManualSections();
QString CompletionWords();
