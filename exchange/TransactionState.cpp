/*
 * Starts with the board ready, so the first command passes.
 */
#include "TransactionState.h"

int BoardReady = 1;
int TransmissionError = 0;
QByteArray LastReply;
