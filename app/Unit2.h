#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

class TForm1;

// The about box: the program's title, its author and teachers, and "OK". Created once at
// start-up and kept: closing it only hides it, so it comes back where it was left. A window of
// its own owned by the main window: no taskbar entry, above the main window, gone with it.
class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(TForm1 *owner);

    QLabel *Label1, *Label2, *Label3;
    QPushButton *Button1;

    void Button1Click(QObject *Sender); // "OK"
};

extern TForm2 *Form2;
