#pragma once

class QCoreApplication;

// Qt's own texts (its file dialogs, its message boxes' standard buttons) in French, the language
// of every text of the program, whatever the system's language: from the system's translations
// of Qt where Qt is shared (Debian's package qt6-translations-l10n), else from the copy built
// into the program (Windows, whose Qt is linked in). Without either Qt speaks English. The
// translation lives as long as the application. False when none was found.
bool InstallQtFrench(QCoreApplication &application);
