#pragma once
// The memory image of PEEK and POKE and its file "ram.dat".

#include <cstdint>

void LoadRam();  // "ram.dat" over memoryImage, when the file exists
void SaveRam();  // memoryImage to "ram.dat", replaced atomically
// The byte at the truncated address; 0 for an address outside 0..65535 or not a number.
uint8_t Peek(double address);
