#pragma once

#include <QString>

class QWidget;

// The help commands of the classic help viewer that this program's viewer carries out.
constexpr unsigned HELP_TAB = 15; // the Help Topics window at the tab that the data names

// Tabs of the Help Topics window as HELP_TAB's data names them; 0 is the last one used.
constexpr long HelpTabContents = -1;
constexpr long HelpTabIndex = -2;
constexpr long HelpTabFind = -3;

// Asks the help viewer to carry out `command` on `file` for the window `owner`, as the classic
// WinHelp call does. HELP_TAB shows the "Rubriques d'aide" window, non-modal, owned by `owner`,
// at the tab `data` names. The viewer reports a missing or unreadable file itself. Returns
// false for a command the viewer does not know.
bool WinHelp(QWidget *owner, const QString &file, unsigned command, long data);
