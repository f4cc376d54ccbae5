#pragma once

#include "TComPort.h"

#include <QWidget>

enum class TLedKind { lkRedLight, lkGreenLight, lkBlueLight };

// A small light that shows one signal of a serial port, lit or dark. It repaints at once when
// the state changes, also while a transaction blocks the window's thread.
class TComLed : public QWidget {
    Q_OBJECT

public:
    TComLed(QWidget *parent, TComPort *port, TComSignal signal, TLedKind kind);
    bool Lit() const { return lit_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Refresh();
    void Describe();
    TComPort *port_;
    TComSignal signal_;
    TLedKind kind_;
    bool lit_ = false;
};
