/*
 * Answers help requests with one help window, reused while it is open for the same owner, and
 * remembers the tab last asked for.
 */
#include "Help.h"

#include "HelpWindow.h"

#include <QPointer>

namespace {

HelpWindow::Tab TabFor(long data, HelpWindow::Tab last) {
    switch (data) {
    case HelpTabContents:
        return HelpWindow::Contents;
    case HelpTabIndex:
        return HelpWindow::Index;
    case HelpTabFind:
        return HelpWindow::Find;
    // Data of 0, or any other value without a case, keeps the last tab.
    default:
        return last;
    }
}

} // namespace

bool WinHelp(QWidget *owner, const QString &file, unsigned command, long data) {
    if (command != HELP_TAB)
        return false;
    // QPointer turns null when the closed window deletes itself, so the test below finds no stale
    // pointer.
    static QPointer<HelpWindow> window;
    static HelpWindow::Tab lastTab = HelpWindow::Contents;
    if (!window || window->parentWidget() != owner) {
        delete window;
        window = new HelpWindow(owner);
        // Closed, it goes: the next request builds it afresh from the file.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    lastTab = TabFor(data, lastTab);
    window->Open(file, lastTab);
    return true;
}
