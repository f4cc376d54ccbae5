#pragma once

#include <QString>

// Texts made from OptionTable: what --help prints, the manual page's reference sections (roff),
// the word lists of the bash completion (bash) and the README's tables (Markdown, each block
// between two comments that name it).
QString Usage();
QString ManualSections();
QString CompletionWords();
QString ReadmeTables();
