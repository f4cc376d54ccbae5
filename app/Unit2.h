#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The about box: the program's title, its author and teachers, and "OK". Created once at
// start-up and kept: closing it only hides it, so it comes back where it was left.
class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    QLabel *Label1, *Label2, *Label3;
    QPushButton *Button1;

    void Button1Click(QObject *Sender); // "OK"
};

extern TForm2 *Form2;
