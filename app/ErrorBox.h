#pragma once

#include <QString>

class QWidget;

// The standard error box: stop icon, one "OK", titled with the application's title. A "." is
// appended to a message whose last character sorts after ".".
void ShowErrorBox(QWidget *parent, const QString &message);
QString ErrorBoxText(const QString &message);

// The program's own message box: modal, one "OK", no icon.
void ShowMessageBox(QWidget *parent, const QString &title, const QString &text);
