#pragma once

#include <QScrollBar>

// A horizontal scroll bar that the keyboard moves as the mouse does, running the same change
// handler: arrows by its small step, Page Up and Page Down by its large step, Home and End to
// its ends. It takes the focus by Tab and by a click.
class TScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit TScrollBar(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
