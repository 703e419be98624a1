// Records a PipeWire sink's monitor for the desktop benchmark, one graph cycle at a time:
// for every cycle it writes a header (uint32 frames, int64 CLOCK_MONOTONIC nanoseconds of
// the cycle's start as the graph's driver stamped it, int64 CLOCK_MONOTONIC nanoseconds when
// this process got the cycle) and then the frames (mono int16 at 48 kHz) to standard output,
// at once, from the cycle itself. A PulseAudio recorder could not tell the cycles apart (its
// server hands over at least 256 frames at a time, whatever cycle the graph runs), nor when
// each began.
//     monitor_record SINK CYCLE_FRAMES
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

pw_stream* stream = nullptr;

void WriteAll(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(STDOUT_FILENO, p, size);
        if (n <= 0) std::exit(0);  // the reader has gone
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

void OnProcess(void*) {
    pw_buffer* buffer = pw_stream_dequeue_buffer(stream);
    if (!buffer) return;
    const spa_data& d = buffer->buffer->datas[0];
    if (d.data) {
        const uint32_t offset = std::min(d.chunk->offset, d.maxsize);
        const uint32_t bytes = std::min(d.chunk->size, d.maxsize - offset);
        pw_time time{};
        pw_stream_get_time_n(stream, &time, sizeof time);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t got_ns = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
        const uint32_t frames = bytes / 2;
        std::vector<char> out(20 + bytes);
        std::memcpy(out.data(), &frames, 4);
        std::memcpy(out.data() + 4, &time.now, 8);
        std::memcpy(out.data() + 12, &got_ns, 8);
        std::memcpy(out.data() + 20, static_cast<const char*>(d.data) + offset, bytes);
        WriteAll(out.data(), out.size());
    }
    pw_stream_queue_buffer(stream, buffer);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: monitor_record SINK CYCLE_FRAMES\n");
        return 2;
    }
    pw_init(&argc, &argv);
    pw_main_loop* loop = pw_main_loop_new(nullptr);
    const std::string latency = std::string(argv[2]) + "/48000";
    pw_properties* props =
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_STREAM_CAPTURE_SINK,
                          "true", PW_KEY_TARGET_OBJECT, argv[1], PW_KEY_NODE_LATENCY, latency.c_str(), nullptr);
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.process = OnProcess;
    stream = pw_stream_new_simple(pw_main_loop_get_loop(loop), "kv-monitor", props, &events, nullptr);
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_S16;
    info.rate = 48000;
    info.channels = 1;
    info.position[0] = SPA_AUDIO_CHANNEL_MONO;
    uint8_t podBuffer[1024];
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, podBuffer, sizeof podBuffer);
    const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    pw_stream_connect(stream, PW_DIRECTION_INPUT, PW_ID_ANY,
                      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                   PW_STREAM_FLAG_RT_PROCESS),
                      params, 1);
    pw_main_loop_run(loop);
    return 0;
}
