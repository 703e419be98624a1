#pragma once
// The seven windows, created once at start-up in this order and alive until the end. Each
// window's module declares its own global (`Form1` in app/Unit1.h, ...); the main window
// owns the others and hands each what it needs.

#include "app/Unit1.h"
#include "app/Unit3.h"
#include "app/Unit5.h"
#include "app/Unit7.h"
#include "input/Unit2.h"
#include "review/Unit6.h"
#include "speech/Unit4.h"

// Creates the seven windows in their order (the main window first).
void CreateForms();
