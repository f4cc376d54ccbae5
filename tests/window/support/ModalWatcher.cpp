/*
 * A 10 ms timer looks for the active modal widget; it keeps firing inside the nested event loop of
 * a blocking dialog, which is how a box can be answered while its caller waits.
 */
#include "ModalWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>

ModalWatcher::ModalWatcher() : started_(QDateTime::currentMSecsSinceEpoch()) {
    connect(&timer_, &QTimer::timeout, this, &ModalWatcher::Poll);
    timer_.start(10);
}

void ModalWatcher::Mark() {
    boxes.clear();
    held_ = nullptr;
    started_ = QDateTime::currentMSecsSinceEpoch();
}

void ModalWatcher::Poll() {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box) {
        if (onDialog)
            onDialog(modal);
        return;
    }
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch() - started_;
    // held_ turns null when its box is destroyed, so a later box counts as new even at the same
    // address.
    if (box != held_) {
        held_ = box;
        SeenBox seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *button : box->buttons())
            seen.buttons << button->text();
        seen.atMs = nowMs;
        boxes << seen;
    }
    // With holdMs at 0 the click comes in the very poll that recorded the box.
    if (nowMs - boxes.last().atMs >= holdMs)
        box->buttons().first()->click();
}
