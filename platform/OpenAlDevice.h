#pragma once
// The one OpenAL device and context that the sound bank and the speech engine share.
// Opened with a short mixing period (256 frames, two periods) so that key echo is heard
// quickly. ALSOFT_DRIVERS and ALSOFT_CONF choose the back end (null or wave file in tests).
// Without ALSOFT_DRIVERS, and when a PipeWire server answers, OpenAL mixes into a PipeWire
// stream of our own instead: the server's PulseAudio service would buffer three times as much
// ahead of every sound.
//
// A device that mixes silence keeps a processor busy for ever, so once none of the
// registered sources has played for a short while the device stops mixing; OpenAlWake,
// called before a source is started, lets it mix again before that source's first sample.

#include <chrono>
#include <cstdint>

// Opens the default device and makes its context current; true when it is (or already
// was) open. Safe to call again.
bool OpenAlOpen();
bool OpenAlIsOpen();
// True when the device plays through our own PipeWire stream.
bool OpenAlUsesPipeWire();
// Frames of the PipeWire stream's last graph cycle (0 without it or before its first).
int OpenAlPipeWireCycleFrames();
// Graph cycles the PipeWire stream has rendered since the device opened.
long OpenAlPipeWireCycles();
// The device's output rate in hertz (44100 unless configured otherwise, 48000 through
// PipeWire); 0 when closed.
int OpenAlOutputRate();
// Releases the context and the device; every source and buffer must be gone first.
void OpenAlClose();

// Sources whose playing keeps the device mixing. A source is unregistered before it is
// deleted. Any thread.
void OpenAlRegisterSource(uint32_t source);
void OpenAlUnregisterSource(uint32_t source);
// Call right after alSourcePlay: a paused device mixes again, and stays awake for at least
// the idle time from now. After the play, not before, so that the device's first mix
// already holds the new sound instead of a period of silence ahead of it. Any thread.
void OpenAlWake();
// How long the device mixes on after its sources fall silent (0.3 s unless set), until the
// device is closed. Tests shorten it.
void OpenAlSetIdleTime(std::chrono::milliseconds idle);
// Through PipeWire, how long the stream stays scheduled (writing silence) after the mixing
// has stopped, before the server stops scheduling it (5 s unless set). Tests shorten it.
void OpenAlSetRestTime(std::chrono::milliseconds rest);
// Through PipeWire the stream's cycle is short (2.7 ms) while an answer to a key may be due,
// and long (21 ms, an eighth of the wake-ups) once the program has waited for a sound or
// speech to end with no key pressed for a second: a tune or a long text plays on
// without anybody waiting for its start. A key press, and the silence after the last sound,
// make the cycle short again. QtPump marks its waits; the key route reports each key press.
// Any thread.
void OpenAlWaitBegins();
void OpenAlWaitEnds();
void OpenAlKeyPressed();
// Frames of the cycle the stream now asks for (0 without the PipeWire stream).
int OpenAlPipeWireCycleAsked();
// False while the device is paused for want of sound.
bool OpenAlIsMixing();
