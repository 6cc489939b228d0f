#pragma once
// The SDL audio output the music is heard on: 16-bit interleaved stereo at
// 48 kHz (or what the device grants), about 4,096 frames a buffer (85 ms).
// Measured beside 2,048 frames in the same seconds, the whole process takes
// 0.93 of the CPU (8,192 frames: 0.88); the price is that mute, volume and
// pause, which act on the next buffer rendered, are heard up to two buffers
// late, about 0.17 s (0.34 s with 8,192). The samples are the same in
// any size of buffer. The song is rendered in the device's callback, on
// sample time, so neither the intro's pacing nor the display can stall it.
#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexil::host {

// What the output plays; render is called on the audio thread.
class SampleRenderer {
public:
    virtual ~SampleRenderer() = default;
    virtual void render(std::int16_t* interleavedStereo, std::size_t frames) = 0;
};

struct SoundStats {
    bool open = false;
    int sampleRate = 0;
    int bufferFrames = 0;
    std::uint64_t callbacks = 0;
    // Callbacks that came half a buffer later than the device's pace: the
    // output ran dry in between.
    std::uint64_t underruns = 0;
};

class SoundOutput {
public:
    static constexpr int kWantedRate = 48000;
    static constexpr int kWantedFrames = 4096;

    SoundOutput() = default;
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;
    ~SoundOutput() { close(); }

    // Opens the device paused; false (with failure() telling why) when there is
    // no audio output.
    bool open();
    // Starts playing what `renderer` renders; the renderer must outlive close().
    void play(SampleRenderer& renderer);
    void close();

    bool isOpen() const { return device_ != 0; }
    int sampleRate() const { return rate_; }
    const std::string& failure() const { return failure_; }
    SoundStats stats() const;

private:
    static void callback(void* self, Uint8* stream, int bytes);
    void fill(std::int16_t* samples, std::size_t frames);

    SDL_AudioDeviceID device_ = 0;
    bool subsystemUp_ = false;
    int rate_ = 0;
    int frames_ = 0;
    std::string failure_;
    std::atomic<SampleRenderer*> renderer_{nullptr};
    std::atomic<std::uint64_t> callbacks_{0};
    std::atomic<std::uint64_t> underruns_{0};
    std::uint64_t lastCallMs_ = 0;  // audio thread only
};

}  // namespace vexil::host
