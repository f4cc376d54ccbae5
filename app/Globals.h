#pragma once

#include "TransactionState.h" // BoardReady, TransmissionError, LastReply

#include <QByteArray>

// The program's state: plain globals shared by every handler of the main window, living for
// the whole run. Texts are byte strings, kept exactly as they came off the line.

extern int CurrentModule;           // module whose panel is shown
extern int MotorOffSelected;        // turbine: 1 sends "off", 0 sends "on" with the speed
extern int SpeedHigh, SpeedLow;     // turbine speed bytes
extern int AddressHigh, AddressLow; // storage address bytes
extern int StorageData;             // storage data byte
extern int StorageWriteMode;        // 0 read, 1 save
extern int InfraRedByte;            // byte to send over the infra-red link
extern int SupplySetting;           // power-supply byte
extern QByteArray PressureRumble, PressureValue; // last pressure reading
extern QByteArray ClockHours, ClockMinutes;      // last clock reading
