#pragma once
// The "SAPI 4" text-to-speech interfaces that the speech output and the voice selection use:
// plain C++ interfaces with exactly the calls they need, the result codes and the mode
// record. The real engine is espeak-ng (platform/EspeakEngine); tests use a fake that
// records every call. Texts are Windows-1250 byte strings.

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline bool Failed(HRESULT hr) { return hr < 0; }

constexpr int CHARSET_TEXT = 0;

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0, Data3 = 0;
    uint8_t Data4[8] = {};
    friend bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

// The mode record of one voice; only the two fields the system reads.
struct TTSMODEINFO {
    GUID gModeID;
    char szModeName[262] = {};
};

class ITTSNotifySink {
public:
    virtual ~ITTSNotifySink() = default;
    virtual HRESULT AttribChanged(uint32_t attribute) = 0;
    virtual HRESULT AudioStart(uint64_t timeStamp) = 0;
    virtual HRESULT AudioStop(uint64_t timeStamp) = 0;
    virtual HRESULT Visual(uint64_t timeStamp, char ipaPhoneme, char enginePhoneme, uint32_t hints,
                           const void* mouth) = 0;
};

class ITTSAttributes {
public:
    virtual ~ITTSAttributes() = default;
    virtual HRESULT SpeedGet(uint32_t* speed) = 0;
    virtual HRESULT SpeedSet(uint32_t speed) = 0;
    virtual HRESULT PitchGet(uint16_t* pitch) = 0;
    virtual HRESULT PitchSet(uint16_t pitch) = 0;
    virtual HRESULT VolumeGet(uint32_t* volume) = 0;
    virtual HRESULT VolumeSet(uint32_t volume) = 0;
};

class ITTSCentral {
public:
    virtual ~ITTSCentral() = default;
    // `size` counts the terminating NUL. Flags 0: plain text, tags not interpreted.
    virtual HRESULT TextData(int characterSet, uint32_t flags, const char* data, std::size_t size) = 0;
    // A control tag such as "\Spd=200\", NUL-terminated.
    virtual HRESULT Inject(const char* tag) = 0;
    virtual HRESULT AudioReset() = 0;
    virtual HRESULT Register(std::shared_ptr<ITTSNotifySink> sink, uint32_t* key) = 0;
    virtual HRESULT UnRegister(uint32_t key) = 0;
    // QueryInterface for ITTSAttributes.
    virtual HRESULT QueryAttributes(std::shared_ptr<ITTSAttributes>* attributes) = 0;
};

// The multimedia audio destination the voices speak to.
class IAudioMultiMediaDevice {
public:
    virtual ~IAudioMultiMediaDevice() = default;
};

class ITTSEnum {
public:
    virtual ~ITTSEnum() = default;
    virtual HRESULT Reset() = 0;
    // S_FALSE with fewer fetched at the end of the list.
    virtual HRESULT Next(uint32_t count, TTSMODEINFO* modes, uint32_t* fetched) = 0;
    virtual HRESULT Select(const GUID& modeId, std::shared_ptr<ITTSCentral>* central,
                           std::shared_ptr<IAudioMultiMediaDevice> destination) = 0;
};

// The two creations of PrepareSpeech. The engine layer installs the real ones; tests
// install a fake engine. Unset creators fail.
struct InProcessVoiceFactory {
    std::function<HRESULT(std::shared_ptr<IAudioMultiMediaDevice>*)> createAudioDestination;
    std::function<HRESULT(std::shared_ptr<ITTSEnum>*)> createEnumerator;
};
extern InProcessVoiceFactory inProcessVoiceFactory;
