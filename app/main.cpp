#include "ErrorBox.h"
#include "Exception.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    try {
        TForm1 form;
        form.show();
        application.exec();
    } catch (const Exception &error) {
        ShowErrorBox(nullptr, error.Message());
    }
    return 0;
}
