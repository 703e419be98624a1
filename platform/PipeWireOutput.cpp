/*
 * Plays a render callback through a PipeWire output stream. Open starts a threaded loop, connects
 * to the server, makes a float stream with the given rate, channel count and node latency, and
 * waits until the stream is paused or streaming. In each graph cycle OnProcess fills one buffer
 * with rendered frames or with silence, as mixing_ says, and counts the cycle. setActive and
 * setCycle store the wanted value in an atomic, then post a function that applies it on the loop's
 * thread.
 */
#include "platform/PipeWireOutput.h"

#include <cerrno>  // program_invocation_short_name
#include <chrono>
#include <cstring>
#include <mutex>
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <string>

// Kept on the heap and owned by the output, so the hook and events handed to
// pw_stream_add_listener stay at one address while the stream lives.
struct PipeWireOutput::Listener {
    spa_hook hook{};
    pw_stream_events events{};
};

namespace {

// How long a server that accepted the connection may take to make our stream.
constexpr auto kConnectTimeout = std::chrono::seconds(2);

// node.latency: the cycle a stream asks the graph for, as frames over the rate.
std::string NodeLatency(int frames, int rate_hz) { return std::to_string(frames) + "/" + std::to_string(rate_hz); }

void InitPipeWire() {
    // pw_init runs once per process, however many outputs are opened.
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

}  // namespace

std::unique_ptr<PipeWireOutput> PipeWireOutput::Open(int rate_hz, int channels, int latency_frames, Render render,
                                                     void* user) {
    InitPipeWire();
    std::unique_ptr<PipeWireOutput> out(new PipeWireOutput);
    out->render_ = render;
    out->user_ = user;
    out->channels_ = channels;
    out->rate_hz_ = rate_hz;
    out->loop_ = pw_thread_loop_new("kv-audio", nullptr);
    // Each early return drops the partly built output, whose destructor releases whatever was
    // already made.
    if (!out->loop_) return nullptr;
    // The real-time client configuration: the thread that renders each cycle asks for
    // real-time scheduling (directly, or through RealtimeKit on a desktop), as low-latency
    // clients do. A cycle rendered late is a cycle of silence in the sound.
    out->context_ = pw_context_new(pw_thread_loop_get_loop(out->loop_),
                                   pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
    if (!out->context_ || pw_thread_loop_start(out->loop_) != 0) return nullptr;

    // The loop's lock is held while the stream is made and its callbacks are set; waitConnected's
    // timed wait releases it while it waits.
    pw_thread_loop_lock(out->loop_);
    out->core_ = pw_context_connect(out->context_, nullptr, 0);  // null: no server answers
    if (!out->core_) {
        // Every return path unlocks first, so that the loop is never left locked once Open
        // returns.
        pw_thread_loop_unlock(out->loop_);
        return nullptr;
    }
    // For 128 frames at 48000 Hz this gives "128/48000".
    const std::string latency = NodeLatency(latency_frames, rate_hz);
    // Named after the program, as mixers list a PulseAudio client.
    pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                                             PW_KEY_MEDIA_ROLE, "Accessibility", PW_KEY_NODE_LATENCY, latency.c_str(),
                                             PW_KEY_APP_NAME, program_invocation_short_name, nullptr);
    out->stream_ = pw_stream_new(out->core_, program_invocation_short_name, props);
    if (!out->stream_) {
        pw_thread_loop_unlock(out->loop_);
        return nullptr;
    }
    out->listener_ = std::make_unique<Listener>();
    out->listener_->events.version = PW_VERSION_STREAM_EVENTS;
    out->listener_->events.process = OnProcess;
    out->listener_->events.state_changed = [](void* data, pw_stream_state old, pw_stream_state state,
                                              const char* error) { OnStateChanged(data, old, state, error); };
    // out.get() becomes the data pointer of each callback; the lambda passes the state enums on as
    // the ints that OnStateChanged takes.
    pw_stream_add_listener(out->stream_, &out->listener_->hook, &out->listener_->events, out.get());

    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = static_cast<uint32_t>(rate_hz);
    info.channels = static_cast<uint32_t>(channels);
    // Two channels are front left and right; any other count gets a single mono position.
    if (channels == 2) {
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
    } else {
        info.position[0] = SPA_AUDIO_CHANNEL_MONO;
    }
    // The format pod lives in this stack buffer, which only has to last until pw_stream_connect.
    uint8_t podBuffer[1024];
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, podBuffer, sizeof podBuffer);
    const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    // The process call comes on the data thread, in the graph cycle itself: no hop to the
    // loop's thread between the server's wake-up and our frames.
    const int connected =
        pw_stream_connect(out->stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                          static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                       PW_STREAM_FLAG_RT_PROCESS),
                          params, 1);
    const bool ok = connected == 0 && out->waitConnected();
    pw_thread_loop_unlock(out->loop_);
    if (!ok) return nullptr;
    return out;
}

bool PipeWireOutput::waitConnected() {
    const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
    // Each timed wait lasts at most a second and ends early when OnStateChanged signals. Since the
    // deadline is checked only after a wait, failure can come up to a second past it.
    while (state_ != PW_STREAM_STATE_PAUSED && state_ != PW_STREAM_STATE_STREAMING) {
        if (state_ == PW_STREAM_STATE_ERROR || std::chrono::steady_clock::now() >= deadline) return false;
        pw_thread_loop_timed_wait(loop_, 1);
    }
    return true;
}

PipeWireOutput::~PipeWireOutput() {
    if (loop_) pw_thread_loop_stop(loop_);
    // The loop's thread has ended: nothing else touches these now.
    if (stream_) pw_stream_destroy(stream_);
    if (core_) pw_core_disconnect(core_);
    if (context_) pw_context_destroy(context_);
    if (loop_) pw_thread_loop_destroy(loop_);
}

void PipeWireOutput::post(int (*apply)(spa_loop*, bool, uint32_t, const void*, size_t, void*)) {
    // Posts from several threads go one at a time. Nothing is copied into the call: the apply
    // function reads the latest stored value when it runs, so two quick calls both apply the later
    // value.
    std::lock_guard lock(postMutex_);
    pw_loop_invoke(pw_thread_loop_get_loop(loop_), apply, 0, nullptr, 0, false, this);
}

void PipeWireOutput::setActive(bool active) {
    // Stored before posting, so that the posted function reads the new value.
    active_.store(active);
    post(ApplyActive);
}

void PipeWireOutput::setCycle(int frames) {
    cycle_frames_.store(frames);
    post(ApplyCycle);
}

// On the loop's thread, which holds the loop's lock while it runs what was posted.
int PipeWireOutput::ApplyActive(spa_loop*, bool, uint32_t, const void*, size_t, void* data) {
    auto* self = static_cast<PipeWireOutput*>(data);
    const bool active = self->active_.load();
    pw_stream_set_active(self->stream_, active);
    // On deactivation the stream is flushed without draining, so what it still holds is dropped
    // rather than played when it resumes.
    if (!active) pw_stream_flush(self->stream_, false);
    return 0;
}

int PipeWireOutput::ApplyCycle(spa_loop*, bool, uint32_t, const void*, size_t, void* data) {
    auto* self = static_cast<PipeWireOutput*>(data);
    // A new cycle is asked for by updating the node.latency property that Open set.
    const std::string latency = NodeLatency(self->cycle_frames_.load(), self->rate_hz_);
    const spa_dict_item item = SPA_DICT_ITEM_INIT(PW_KEY_NODE_LATENCY, latency.c_str());
    const spa_dict props = SPA_DICT_INIT(&item, 1);
    pw_stream_update_properties(self->stream_, &props);
    return 0;
}

void PipeWireOutput::OnStateChanged(void* data, int /*old*/, int state, const char* /*error*/) {
    auto* self = static_cast<PipeWireOutput*>(data);
    // Written on the loop's thread and read by waitConnected, which waits on this signal.
    self->state_ = state;
    pw_thread_loop_signal(self->loop_, false);
}

void PipeWireOutput::OnProcess(void* data) {
    auto* self = static_cast<PipeWireOutput*>(data);
    pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream_);
    // With no free buffer the cycle is skipped and not counted.
    if (!buffer) return;
    spa_data& d = buffer->buffer->datas[0];
    if (d.data) {
        const uint32_t stride = sizeof(float) * static_cast<uint32_t>(self->channels_);
        // Frames fit the buffer's capacity, cut to what the server requested: 8192 bytes of stereo
        // floats (stride 8) give 1024 frames, and a request of 128 makes it 128.
        uint32_t frames = d.maxsize / stride;
        if (buffer->requested > 0 && buffer->requested < frames) frames = static_cast<uint32_t>(buffer->requested);
        // While not mixing, the cycle is filled with zeros without calling render, so the stream
        // keeps running.
        if (self->mixing_.load(std::memory_order_relaxed))
            self->render_(self->user_, static_cast<float*>(d.data), static_cast<int>(frames));
        else
            std::memset(d.data, 0, frames * stride);
        self->lastCycleFrames_.store(static_cast<int>(frames), std::memory_order_relaxed);
        d.chunk->offset = 0;
        d.chunk->stride = static_cast<int32_t>(stride);
        d.chunk->size = frames * stride;
    }
    // The buffer is returned even when it has no mapped data, so the stream does not run out of
    // buffers.
    pw_stream_queue_buffer(self->stream_, buffer);
    self->cycles_.fetch_add(1, std::memory_order_relaxed);
}
