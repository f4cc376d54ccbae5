#pragma once

// Splits a memory address (0..65535) into AddressHigh and AddressLow.
void SplitAddress(int position);
