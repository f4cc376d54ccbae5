/*
 * Shows modal boxes with one button, each call returning once the user has closed the box.
 */
#include "ErrorBox.h"

#include <QCoreApplication>
#include <QMessageBox>

QString ErrorBoxText(const QString &message) {
    // "Port 3" becomes "Port 3.", while "(3)" stays, as ")" sorts before "."; the empty test must
    // precede back().
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowErrorBox(QWidget *parent, const QString &message) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    ErrorBoxText(message), QMessageBox::Ok, parent);
    box.exec();
}

void ShowMessageBox(QWidget *parent, const QString &title, const QString &text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
