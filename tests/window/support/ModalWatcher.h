#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

// What a test saw of one message box.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    qint64 atMs = 0; // since the watcher started or was last marked
};

// Watches for modal windows while a handler runs its nested event loop: each message box is
// recorded and closed with its first button, once it has been open `holdMs`; any other modal
// dialog is handed to `onDialog`, which must close it.
class ModalWatcher : public QObject {
    Q_OBJECT

public:
    ModalWatcher();
    // Forgets the boxes seen so far and starts counting time from now.
    void Mark();
    QList<SeenBox> boxes;
    std::function<void(QWidget *)> onDialog;
    qint64 holdMs = 0;

private:
    void Poll();
    QTimer timer_;
    qint64 started_ = 0;
    QPointer<QMessageBox> held_; // the box open now, recorded
};
