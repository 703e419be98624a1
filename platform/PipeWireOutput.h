#pragma once
// A playback stream of our own on the PipeWire server, filled by a render function once
// per graph cycle on PipeWire's data thread. The server schedules such a stream with the
// short cycle it asks for (node.latency), where its PulseAudio service would give a
// PulseAudio client a buffer of several of those cycles.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;
struct spa_loop;

class PipeWireOutput {
public:
    // Fills `frames` interleaved float frames of `channels` channels. PipeWire's data thread.
    using Render = void (*)(void* user, float* out, int frames);

    // Connects a stream of 32-bit float frames at rate_hz that asks the server for cycles of
    // latency_frames. Null when no PipeWire server answers or the stream cannot be made.
    static std::unique_ptr<PipeWireOutput> Open(int rate_hz, int channels, int latency_frames, Render render,
                                                void* user);
    ~PipeWireOutput();
    PipeWireOutput(const PipeWireOutput&) = delete;
    PipeWireOutput& operator=(const PipeWireOutput&) = delete;

    // An inactive stream is not scheduled: the render function is not called and the
    // process sleeps. Deactivating drops what was rendered and not yet played, so the next
    // activation starts with fresh frames. Any thread; it returns at once, and the stream's
    // own thread carries the change out.
    void setActive(bool active);
    // While not mixing, the stream is still scheduled but plays silence without calling the
    // render function. Any thread.
    void setMixing(bool mixing) { mixing_.store(mixing, std::memory_order_relaxed); }
    // Asks the server for cycles of `frames` from now on; the graph changes its cycle at its
    // next one. Any thread; it returns at once, as setActive does.
    void setCycle(int frames);
    // Frames the server asked for in the last cycle (0 before the first): what it granted.
    int lastCycleFrames() const { return lastCycleFrames_.load(std::memory_order_relaxed); }
    // Graph cycles rendered so far.
    long cycles() const { return cycles_.load(std::memory_order_relaxed); }

private:
    PipeWireOutput() = default;
    static void OnProcess(void* data);
    // Runs `apply` on the loop's thread without waiting for it or for the loop's lock: a
    // caller may hold a lock of its own that a slow server must not hold up.
    void post(int (*apply)(spa_loop*, bool, uint32_t, const void*, size_t, void*));
    static int ApplyActive(spa_loop*, bool, uint32_t, const void*, size_t, void* self);
    static int ApplyCycle(spa_loop*, bool, uint32_t, const void*, size_t, void* self);
    static void OnStateChanged(void* data, int old, int state, const char* error);
    bool waitConnected();

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    struct Listener;
    std::unique_ptr<Listener> listener_;
    Render render_ = nullptr;
    void* user_ = nullptr;
    int channels_ = 2;
    int rate_hz_ = 48000;
    int state_ = 0;         // the stream's pw_stream_state, under the loop's lock
    std::mutex postMutex_;  // one poster at a time: the loop's queue has a single writer
    std::atomic<bool> active_{true};
    std::atomic<int> cycle_frames_{0};
    std::atomic<bool> mixing_{true};
    std::atomic<int> lastCycleFrames_{0};
    std::atomic<long> cycles_{0};
};
