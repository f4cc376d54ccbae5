#include "ErrorBox.h"
#include "Exception.h"
#include "FileDoor.h"
#include "Journal.h"
#include "QtFrench.h"
#include "TApplication.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowStop.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The window's one option, --journal FICHIER: the journal of the line. It cannot be opened:
// the error box says so, and the window runs without it.
std::unique_ptr<Journal> OpenJournal(const QStringList &arguments) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--journal"));
    if (at < 0 || at + 1 >= arguments.size())
        return nullptr;
    try {
        return std::make_unique<Journal>(arguments.at(at + 1), QStringLiteral("velanor"));
    } catch (const Exception &error) {
        ShowErrorBox(nullptr, error.Message());
        return nullptr;
    }
}

} // namespace

namespace {

// The help file's folder as built; an empty one is the program's own folder.
QString HelpFolder() {
    const QString built = QStringLiteral(VELANOR_HELP_DIR);
    return built.isEmpty() ? QCoreApplication::applicationDirPath() : built;
}

// --version is answered before Qt starts, so that it needs no display.
bool AsksVersion(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--journal") == 0)
            ++i; // its file may have any name
        else if (std::strcmp(argv[i], "--version") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[]) {
    if (AsksVersion(argc, argv)) {
        std::puts("velanor " VELANOR_VERSION);
        return 0;
    }
    QApplication application(argc, argv);
    InstallQtFrench(application);
    FileDoor::ErrorsNotSignals();
    // The window's thread is the only one: a journal or CSV whose reader stops reading would
    // freeze it, "Arrêter" and the frame's close box with it.
    FileDoor::RegularFilesOnly();
    CloseWindowsOnStopSignals();
    // Lets the desktop match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELANOR_APP_ID));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(VELANOR_APP_ID)));
    const std::unique_ptr<Journal> journal = OpenJournal(application.arguments());
    TrafficJournal = journal.get();
    try {
        Application->HelpFile = HelpFolder() + QStringLiteral("/VELANOR.HLP");
        TForm1 form;
        TForm2 about(&form);
        Form2 = &about;
        form.show();
        application.exec();
        Form2 = nullptr;
    } catch (const Exception &error) {
        ShowErrorBox(nullptr, error.Message());
    }
    TrafficJournal = nullptr;
    return 0;
}
