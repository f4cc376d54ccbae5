/*
 * Defines the window's shared state, every number starting at 0 and every text empty.
 */
#include "Globals.h"

int CurrentModule = 0;
int MotorOffSelected = 0;
int SpeedHigh = 0, SpeedLow = 0;
int AddressHigh = 0, AddressLow = 0;
int StorageData = 0;
int StorageWriteMode = 0;
int InfraRedByte = 0;
int SupplySetting = 0;
QByteArray PressureRumble, PressureValue;
QByteArray ClockHours, ClockMinutes;
