#pragma once
// The translated BASIC program: the dance memory game in Slovak.

#include <cstdint>

#include "runtime/GosubStack.h"

extern IntStack gosubStack;
extern int32_t returnCode;

// Runs the whole game and returns when the player ends it.
void RunDanceGame();
