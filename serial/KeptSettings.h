#pragma once

#include "ArbitraryBaud.h"

#include <QString>

// What a driver kept of the line it was asked for, otherwise than asked, as the user reads it:
// "vitesse 19200 au lieu de 256000, bits de données 8 au lieu de 6"; empty when it kept
// everything, or a rate close enough to the one asked. The speed, the stop bits and the flow
// control are compared on any terminal, the data bits and the parity only where `framed`: a
// pseudo-terminal carries bytes, not characters on a wire, and keeps 8 data bits and no parity
// whatever it is asked, which is no refusal.
QString KeptOtherwise(const LineModes &asked, int askedRate, const LineModes &kept, int keptRate,
                      bool framed);
