// velanor-cli: the window's commands from the command line (Program.h).

#include "FileDoor.h"
#include "Program.h"

#include <QCoreApplication>

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    FileDoor::ErrorsNotSignals();
    return RunProgram(application.arguments().mid(1));
}
