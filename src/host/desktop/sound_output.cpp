/*
 * Opens an SDL audio device, hands it a renderer and answers its callback with that renderer's
 * samples, or with silence while there is none. open() must succeed before play() does anything,
 * and close() undoes both. The callback runs on SDL's audio thread and shares the renderer pointer
 * and the counters with the other threads through atomics.
 */
#include "sound_output.h"

#include <cstring>

#include "host/system/quiet_stderr.h"

namespace vexil::host {

bool SoundOutput::open() {
    if (device_ != 0) return true;
    QuietStderr quiet;
    if (!subsystemUp_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure_ = SDL_GetError();
            return false;
        }
        subsystemUp_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = kWantedRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kWantedFrames;
    want.callback = &SoundOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the rate and the buffer size may differ from what was asked; SDL converts the rest, so
    // fill() can count on 16-bit stereo, 4 bytes a frame.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        // Copied before the shutdown, whose own calls could replace SDL's error text.
        failure_ = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp_ = false;
        return false;
    }
    rate_ = have.freq;
    frames_ = have.samples;
    return true;
}

void SoundOutput::play(SampleRenderer& renderer) {
    if (device_ == 0) return;
    // Stored before the device is unpaused, so the first callback already finds it.
    renderer_.store(&renderer, std::memory_order_release);
    SDL_PauseAudioDevice(device_, 0);
}

void SoundOutput::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a running callback to end
        device_ = 0;
    }
    renderer_.store(nullptr, std::memory_order_release);
    if (subsystemUp_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp_ = false;
    }
}

SoundStats SoundOutput::stats() const {
    SoundStats s;
    s.open = rate_ != 0;
    s.sampleRate = rate_;
    s.bufferFrames = frames_;
    s.callbacks = callbacks_.load();
    s.underruns = underruns_.load();
    return s;
}

void SoundOutput::callback(void* self, Uint8* stream, int bytes) {
    auto* out = static_cast<SoundOutput*>(self);
    out->fill(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / (2 * sizeof(std::int16_t)));
}

void SoundOutput::fill(std::int16_t* samples, std::size_t frames) {
    // The device asks for a buffer about once a buffer's time; when half a
    // buffer more than that goes by, what it still held has run out.
    const std::uint64_t now = SDL_GetTicks64();
    if (callbacks_.load(std::memory_order_relaxed) > 0 && rate_ > 0) {
        // At 4,096 frames and 48,000 Hz this is 85 ms, so a gap of 128 ms or more counts; the
        // first callback has no earlier one to measure from.
        const std::uint64_t bufferMs = static_cast<std::uint64_t>(frames_) * 1000 / static_cast<std::uint64_t>(rate_);
        if (now - lastCallMs_ > bufferMs * 3 / 2) underruns_.fetch_add(1, std::memory_order_relaxed);
    }
    lastCallMs_ = now;
    callbacks_.fetch_add(1, std::memory_order_relaxed);
    if (SampleRenderer* renderer = renderer_.load(std::memory_order_acquire)) {
        renderer->render(samples, frames);
    } else {
        std::memset(samples, 0, frames * 2 * sizeof(std::int16_t));
    }
}

}  // namespace vexil::host
