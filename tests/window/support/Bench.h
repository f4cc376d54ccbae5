#pragma once

#include "BoardSimulator.h"
#include "Globals.h"
#include "ModalWatcher.h"
#include "TComPort.h"
#include "TTimer.h"
#include "Unit1.h"

#include <QPushButton>
#include <QString>
#include <memory>

// The main window wired to a simulated board over a real pseudo-terminal, with the program's
// state put back to its start values first, and every modal box recorded and closed.
struct Bench {
    Bench() {
        ResetGlobals();
        form = std::make_unique<TForm1>();
        board.start();
        form->ComPort1->SetPort(BoardPath());
    }

    QString BoardPath() const { return QString::fromStdString(board.slavePath()); }

    void Connect() { form->Button7->click(); }

    // Ends the lockout as the operator would, with "Temps".
    void EndLockout() { form->Button12->click(); }

    static void ResetGlobals() {
        BoardReady = 1;
        TransmissionError = 0;
        LastReply.clear();
        SpeedHigh = SpeedLow = AddressHigh = AddressLow = StorageData = 0;
        StorageWriteMode = InfraRedByte = SupplySetting = 0;
        PressureRumble.clear();
        PressureValue.clear();
        ClockHours.clear();
        ClockMinutes.clear();
    }

    BoardSimulator board;
    std::unique_ptr<TForm1> form;
    ModalWatcher watcher;
};
