#include "ErrorBox.h"
#include "Exception.h"
#include "TApplication.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    // Lets the desktop match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELANOR_APP_ID));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(VELANOR_APP_ID)));
    try {
        Application->HelpFile = QStringLiteral(VELANOR_HELP_DIR "/VELANOR.HLP");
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
