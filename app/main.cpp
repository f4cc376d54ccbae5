#include "ErrorBox.h"
#include "Exception.h"
#include "TApplication.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QIcon>

namespace {

// The help file's folder as built; an empty one is the program's own folder.
QString HelpFolder() {
    const QString built = QStringLiteral(VELANOR_HELP_DIR);
    return built.isEmpty() ? QCoreApplication::applicationDirPath() : built;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    // Lets the desktop match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELANOR_APP_ID));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(VELANOR_APP_ID)));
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
    return 0;
}
