#include "platform/OpenAlDevice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/PipeWireOutput.h"

namespace {

using Clock = std::chrono::steady_clock;

// The shared device and its one context; both null while closed.
ALCdevice* openAlDevice = nullptr;
ALCcontext* openAlContext = nullptr;

constexpr ALCint kOutputRate_hz = 44100;
// ALC_REFRESH is the number of mixing periods per second: 44100 / 172 = 256 frames.
// OpenAL Soft 1.19 takes the period from its configuration instead (period_size, see the
// alsoft.conf that ships beside the executable); later versions honour the attribute.
constexpr ALCint kRefresh_hz = 172;
// OpenAL Soft's output limiter runs a logarithm and an exponential for every output sample,
// silent or not: two thirds of the mixer's time. Without it a sum beyond full scale clips,
// as it does on a sound card mixing in hardware.
constexpr ALCint kOutputLimiter = ALC_FALSE;
constexpr ALCint kAttributes[] = {
    ALC_FREQUENCY, kOutputRate_hz, ALC_REFRESH, kRefresh_hz, ALC_OUTPUT_LIMITER_SOFT, kOutputLimiter, 0};

// On a PipeWire server OpenAL mixes into a stream of our own (its loopback device), at the
// server's own rate so that nothing resamples, one graph cycle at a time. A sound reaches
// the sink one cycle after the cycle that mixed it, so the cycle sets the key echo's delay:
// 128 frames (2.7 ms). The server may run shorter cycles when another stream asks for them,
// and then we simply mix more often.
constexpr ALCint kPipeWireRate_hz = 48000;
constexpr int kPipeWireCycle_frames = 128;
// While the program only waits for a sound or speech to end: 1024 frames, 47 wake-ups a
// second instead of 375. Each wake-up is a thread switch in this process and one in the
// server; the mixing itself is the smallest part of a cycle's cost.
constexpr int kPipeWireWaitCycle_frames = 1024;
// How long after the last key press a wait may lengthen the cycle: longer than a key's
// spoken echo, so that a typist's next key finds the short cycle.
constexpr auto kKeyQuiet = std::chrono::milliseconds(1000);
constexpr ALCint kLoopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                          ALC_FLOAT_SOFT,           ALC_FREQUENCY,   kPipeWireRate_hz,
                                          ALC_OUTPUT_LIMITER_SOFT,  kOutputLimiter,  0};
// Null unless OpenAL plays through the PipeWire stream.
std::unique_ptr<PipeWireOutput> pipeWireOutput;
// While sound plays, the idle watch looks whether it still does at least this often, and
// four times within the idle time, so that the pause comes no sooner than three quarters of
// the idle time after the sound has ended (the server has played what was mixed by then).
constexpr auto kPlayingCheck = std::chrono::milliseconds(250);

// The idle watch: a thread that pauses the device once no registered source has played
// for idleTime, and sleeps while it is paused. Everything here is guarded by idleMutex.
std::mutex idleMutex;
std::condition_variable idleChanged;
std::thread idleThread;
bool idleQuit = false;
bool idlePaused = false;
bool idleRested = false;  // the PipeWire stream is no longer scheduled
// A short while: longer than the rests between a tune's notes and the pauses of speech
// between its queued buffers, shorter than a slow typist's pause between keys.
constexpr std::chrono::milliseconds kIdleTime{300};
std::chrono::milliseconds idleTime = kIdleTime;
// How long the PipeWire stream stays scheduled, writing silence without mixing, after the
// mixing has stopped. Waking a stream the server no longer schedules takes it a graph cycle
// or more; one that it still schedules plays the next sound from the next cycle on. The
// server itself keeps an idle sink running for 5 s before it suspends it; a stream that
// only writes silence costs a thread switch per cycle.
constexpr std::chrono::milliseconds kRestTime{5000};
std::chrono::milliseconds restTime = kRestTime;
Clock::time_point idleLastActive;
int waitDepth = 0;               // waits in progress (nested ones count each)
Clock::time_point lastKeyPress;  // the epoch before the first
int cycleAsked = kPipeWireCycle_frames;
std::vector<ALuint> idleSources;
bool idleExitHook = false;  // the watch is stopped at exit when nobody closed the device

void AskCycleLocked(int frames) {
    if (!pipeWireOutput || cycleAsked == frames) return;
    cycleAsked = frames;
    pipeWireOutput->setCycle(frames);
}

// While sound plays: the long cycle once a wait has gone on with no key for kKeyQuiet.
void LengthenCycleIfWaitingLocked(Clock::time_point now) {
    if (waitDepth > 0 && now - lastKeyPress >= kKeyQuiet) AskCycleLocked(kPipeWireWaitCycle_frames);
}

bool AnySourcePlayingLocked() {
    return std::any_of(idleSources.begin(), idleSources.end(), [](ALuint source) {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    });
}

void IdleWatch() {
    std::unique_lock lock(idleMutex);
    while (!idleQuit) {
        if (idlePaused) {
            if (!pipeWireOutput || idleRested) {
                idleChanged.wait(lock);
                continue;
            }
            const Clock::time_point rest = idleLastActive + idleTime + restTime;
            if (Clock::now() < rest) {
                idleChanged.wait_until(lock, rest);
                continue;
            }
            pipeWireOutput->setActive(false);
            idleRested = true;
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (AnySourcePlayingLocked()) idleLastActive = now;
        LengthenCycleIfWaitingLocked(now);
        const Clock::time_point due = idleLastActive + idleTime;
        if (now < due) {
            idleChanged.wait_until(lock, std::min(due, now + std::min<Clock::duration>(kPlayingCheck, idleTime / 4)));
            continue;
        }
        // A sound server keeps what was mixed ahead (silence by now) in its stream, and a
        // paused stream would play that first when it resumes. Reset here, where nobody
        // waits, gives a fresh, empty stream: the first sound after the pause starts at once.
        if (pipeWireOutput) {
            pipeWireOutput->setMixing(false);
            AskCycleLocked(kPipeWireCycle_frames);  // the next sound answers a key, most likely
        } else {
            alcDevicePauseSOFT(openAlDevice);
            alcResetDeviceSOFT(openAlDevice, kAttributes);
        }
        idlePaused = true;
    }
}

void StopIdleWatch() {
    if (!idleThread.joinable()) return;
    {
        std::lock_guard lock(idleMutex);
        idleQuit = true;
    }
    idleChanged.notify_all();
    idleThread.join();
    std::lock_guard lock(idleMutex);
    idleQuit = false;
    idlePaused = false;
    idleRested = false;
    idleTime = kIdleTime;
    restTime = kRestTime;
    waitDepth = 0;
    cycleAsked = kPipeWireCycle_frames;
}

void RenderLoopback(void* device, float* out, int frames) {
    alcRenderSamplesSOFT(static_cast<ALCdevice*>(device), out, frames);
}

// A user who names OpenAL's back ends (ALSOFT_DRIVERS) gets them; otherwise the program
// plays through PipeWire when its server answers.
bool WantPipeWire() {
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    return (!drivers || !*drivers) && alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback");
}

// The loopback device with its context current, rendered by a new PipeWire stream; false
// (and nothing open) when no server answers.
bool OpenPipeWireDevice() {
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) return false;
    ALCcontext* context = nullptr;
    if (alcIsRenderFormatSupportedSOFT(device, kPipeWireRate_hz, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
        context = alcCreateContext(device, kLoopbackAttributes);
    if (context && alcMakeContextCurrent(context)) {
        pipeWireOutput = PipeWireOutput::Open(kPipeWireRate_hz, 2, kPipeWireCycle_frames, RenderLoopback, device);
        if (pipeWireOutput) {
            openAlDevice = device;
            openAlContext = context;
            return true;
        }
        alcMakeContextCurrent(nullptr);
    }
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
}

bool OpenDefaultDevice() {
    openAlDevice = alcOpenDevice(nullptr);
    if (!openAlDevice) return false;
    openAlContext = alcCreateContext(openAlDevice, kAttributes);
    if (!openAlContext || !alcMakeContextCurrent(openAlContext)) {
        if (openAlContext) alcDestroyContext(openAlContext);
        openAlContext = nullptr;
        alcCloseDevice(openAlDevice);
        openAlDevice = nullptr;
        return false;
    }
    return true;
}

}  // namespace

bool OpenAlOpen() {
    if (openAlContext) return true;
    if (!(WantPipeWire() && OpenPipeWireDevice()) && !OpenDefaultDevice()) return false;
    if (pipeWireOutput || alcIsExtensionPresent(openAlDevice, "ALC_SOFT_pause_device")) {
        {
            std::lock_guard lock(idleMutex);
            idleLastActive = Clock::now();
        }
        idleThread = std::thread(IdleWatch);
        if (!idleExitHook) {
            idleExitHook = true;
            std::atexit(StopIdleWatch);
        }
    }
    return true;
}

bool OpenAlIsOpen() { return openAlContext != nullptr; }

bool OpenAlUsesPipeWire() { return pipeWireOutput != nullptr; }

int OpenAlPipeWireCycleFrames() { return pipeWireOutput ? pipeWireOutput->lastCycleFrames() : 0; }

long OpenAlPipeWireCycles() { return pipeWireOutput ? pipeWireOutput->cycles() : 0; }

int OpenAlOutputRate() {
    if (!openAlContext) return 0;
    ALCint rate_hz = 0;
    alcGetIntegerv(openAlDevice, ALC_FREQUENCY, 1, &rate_hz);
    return rate_hz;
}

void OpenAlClose() {
    StopIdleWatch();
    {
        std::lock_guard lock(idleMutex);
        idleSources.clear();  // they go with the context
    }
    pipeWireOutput.reset();  // no more rendering from here on
    if (openAlContext) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(openAlContext);
        openAlContext = nullptr;
    }
    if (openAlDevice) {
        alcCloseDevice(openAlDevice);
        openAlDevice = nullptr;
    }
}

void OpenAlRegisterSource(uint32_t source) {
    std::lock_guard lock(idleMutex);
    idleSources.push_back(source);
}

void OpenAlUnregisterSource(uint32_t source) {
    std::lock_guard lock(idleMutex);
    std::erase(idleSources, source);
}

void OpenAlWake() {
    {
        std::lock_guard lock(idleMutex);
        idleLastActive = Clock::now();
        if (!idlePaused) return;
        if (pipeWireOutput) {
            pipeWireOutput->setMixing(true);
            if (idleRested) pipeWireOutput->setActive(true);
            idleRested = false;
        } else {
            alcDeviceResumeSOFT(openAlDevice);
        }
        idlePaused = false;
    }
    idleChanged.notify_all();
}

void OpenAlSetIdleTime(std::chrono::milliseconds idle) {
    {
        std::lock_guard lock(idleMutex);
        idleTime = idle;
    }
    idleChanged.notify_all();
}

void OpenAlSetRestTime(std::chrono::milliseconds rest) {
    {
        std::lock_guard lock(idleMutex);
        restTime = rest;
    }
    idleChanged.notify_all();
}

void OpenAlWaitBegins() {
    std::lock_guard lock(idleMutex);
    ++waitDepth;
}

void OpenAlWaitEnds() {
    std::lock_guard lock(idleMutex);
    if (waitDepth > 0) --waitDepth;
}

void OpenAlKeyPressed() {
    std::lock_guard lock(idleMutex);
    lastKeyPress = Clock::now();
    AskCycleLocked(kPipeWireCycle_frames);
}

int OpenAlPipeWireCycleAsked() {
    std::lock_guard lock(idleMutex);
    return pipeWireOutput ? cycleAsked : 0;
}

bool OpenAlIsMixing() {
    std::lock_guard lock(idleMutex);
    return openAlContext && !idlePaused;
}
