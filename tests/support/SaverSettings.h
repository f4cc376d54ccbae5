#pragma once

#include "ComSettings.h"

#include <array>

// The two sets of settings that config_saver saves in turn: they differ in every key.
inline std::array<TComSettings, 2> SaverSettings() {
    TComSettings first, second;
    first.Port = "COM1";
    second.Port = "/dev/ttyUSB0";
    second.BaudRate = TBaudRate::br9600;
    second.StopBits = TStopBits::sbTwoStopBits;
    second.DataBits = TDataBits::dbSeven;
    second.Parity = TParityBits::prEven;
    second.FlowControl.SetKind(TFlowControl::fcHardware);
    return {first, second};
}
