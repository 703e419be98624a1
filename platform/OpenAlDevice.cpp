#include "platform/OpenAlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace {

// The shared device and its one context; both null while closed.
ALCdevice* openAlDevice = nullptr;
ALCcontext* openAlContext = nullptr;

constexpr ALCint kOutputRate_hz = 44100;
// ALC_REFRESH is the number of mixing periods per second: 44100 / 172 = 256 frames.
// OpenAL Soft 1.19 takes the period from its configuration instead (period_size, see the
// alsoft.conf that ships beside the executable); later versions honour the attribute.
constexpr ALCint kRefresh_hz = 172;
// OpenAL Soft's output limiter runs a logarithm and an exponential for every output sample,
// silent or not: two thirds of the mixer's time. Tones and speech are mixed at levels that
// leave headroom, and a sum beyond full scale clips as it would on a plain sound card.
constexpr ALCint kOutputLimiter = ALC_FALSE;

}  // namespace

bool OpenAlOpen() {
    if (openAlContext) return true;
    if (!openAlDevice) {
        openAlDevice = alcOpenDevice(nullptr);
        if (!openAlDevice) return false;
    }
    const ALCint attributes[] = {ALC_FREQUENCY, kOutputRate_hz, ALC_REFRESH, kRefresh_hz,
                                 ALC_OUTPUT_LIMITER_SOFT, kOutputLimiter, 0};
    openAlContext = alcCreateContext(openAlDevice, attributes);
    if (!openAlContext || !alcMakeContextCurrent(openAlContext)) {
        if (openAlContext) alcDestroyContext(openAlContext);
        openAlContext = nullptr;
        alcCloseDevice(openAlDevice);
        openAlDevice = nullptr;
        return false;
    }
    return true;
}

bool OpenAlIsOpen() { return openAlContext != nullptr; }

int OpenAlOutputRate() {
    if (!openAlContext) return 0;
    ALCint rate_hz = 0;
    alcGetIntegerv(openAlDevice, ALC_FREQUENCY, 1, &rate_hz);
    return rate_hz;
}

void OpenAlClose() {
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
