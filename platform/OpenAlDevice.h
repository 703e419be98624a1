#pragma once
// The one OpenAL device and context that the sound bank and the speech engine share.
// Opened with a short mixing period (256 frames, two periods) so that key echo is heard
// quickly. ALSOFT_DRIVERS and ALSOFT_CONF choose the back end (null or wave file in tests).

// Opens the default device and makes its context current; true when it is (or already
// was) open. Safe to call again.
bool OpenAlOpen();
bool OpenAlIsOpen();
// The device's output rate in hertz (44100 unless configured otherwise); 0 when closed.
int OpenAlOutputRate();
// Releases the context and the device; every source and buffer must be gone first.
void OpenAlClose();
