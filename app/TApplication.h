#pragma once

#include <QString>

// The application object's settings that the handlers read; the QApplication itself runs the
// message loop.
class TApplication {
public:
    QString HelpFile; // named at start-up, opened by the help command
};

extern TApplication *Application;
