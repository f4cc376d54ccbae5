#pragma once

#include <QByteArray>

// The state that the command transaction shares with whoever drives it: plain globals living
// for the whole run, as the window's other state does.

extern int BoardReady;       // 1 when the board may be sent a command
extern int TransmissionError; // 1 when the current transaction failed
extern QByteArray LastReply;  // the characters of the latest read
