/*
 * Turns decibels into a whole-number gain and lays it on the samples. The volume keys settle a
 * clamped dB figure and store its gain in an atomic, which the audio thread takes as the end of
 * its next ramp. Muting sets a flag beside it and leaves the gain alone.
 */
#include "sound_level.h"

#include <algorithm>
#include <cmath>

#include "host/desktop/desktop_settings.h"

namespace vexil::host {

std::uint32_t gainFactor(double db) { return static_cast<std::uint32_t>(std::lround(65536.0 * std::pow(10.0, db / 20.0))); }

void applyGain(std::int16_t* samples, std::size_t frames, std::uint32_t from, std::uint32_t to) {
    if (from == to && to == 65536) return;  // the song's own level: the samples as they are
    const std::int64_t step = frames > 0 ? (static_cast<std::int64_t>(to) - from) / static_cast<std::int64_t>(frames) : 0;
    std::int64_t gain = from;
    for (std::size_t i = 0; i < frames; ++i) {
        // The division drops the remainder, so the last frame is set to `to` outright: from 0 to
        // 65,536 over 1,000 frames the step is 65, which has reached only 64,935 by frame 999.
        gain = i + 1 == frames ? to : gain + step;
        for (int side = 0; side < 2; ++side) {
            const std::int64_t v = (samples[i * 2 + side] * gain + 32768) >> 16;  // rounded
            samples[i * 2 + side] = static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
        }
    }
}

SoundLevel::SoundLevel(double volumeDb) : volumeDb_(volumeDb), gain_(gainFactor(volumeDb)), applied_(gainFactor(volumeDb)) {}

void SoundLevel::setVolume(double db) {
    volumeDb_ = std::clamp(db, kMinVolumeDb, kMaxVolumeDb);
    gain_.store(gainFactor(volumeDb_), std::memory_order_relaxed);
    muted_.store(false, std::memory_order_relaxed);
}

double SoundLevel::louder() {
    setVolume(volumeDb_ + kStepDb);
    return volumeDb_;
}

double SoundLevel::quieter() {
    setVolume(volumeDb_ - kStepDb);
    return volumeDb_;
}

bool SoundLevel::toggleMute() {
    const bool now = !muted();
    muted_.store(now, std::memory_order_relaxed);
    return now;
}

}  // namespace vexil::host
