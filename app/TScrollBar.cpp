/*
 * Turns navigation keys into slider actions, so that a key press gets QScrollBar's own steps,
 * range limits and signals. Other keys go to the base class.
 */
#include "TScrollBar.h"

#include <QKeyEvent>

TScrollBar::TScrollBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void TScrollBar::keyPressEvent(QKeyEvent *event) {
    // Left and Page Up towards the minimum, whatever the direction of Qt's own mapping.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        triggerAction(SliderSingleStepSub);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        triggerAction(SliderSingleStepAdd);
        break;
    case Qt::Key_PageUp:
        triggerAction(SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        triggerAction(SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        triggerAction(SliderToMinimum);
        break;
    case Qt::Key_End:
        triggerAction(SliderToMaximum);
        break;
    default:
        // The base class decides whether this key is accepted; returning here keeps accept() below
        // from overriding it.
        QScrollBar::keyPressEvent(event);
        return;
    }
    event->accept();
}
