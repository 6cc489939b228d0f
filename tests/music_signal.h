#pragma once
// Measures on rendered interleaved stereo, for the music tests.
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "host/audio/opl_music.h"

namespace vexil::testing {

// Root mean square of both channels, in sample units.
inline double rmsOf(std::span<const std::int16_t> samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (const std::int16_t s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

inline int peakOf(std::span<const std::int16_t> samples) {
    int peak = 0;
    for (const std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

inline double decibels(double ratio) { return 20 * std::log10(ratio); }

// Renders frames in buffers of at most bufferFrames, as an audio callback would.
inline std::vector<std::int16_t> renderFrames(host::OplMusic& music, std::size_t frames,
                                              std::size_t bufferFrames = 1024) {
    std::vector<std::int16_t> out(2 * frames);
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(bufferFrames, frames - done);
        music.render(out.data() + 2 * done, n);
        done += n;
    }
    return out;
}

inline std::vector<std::int16_t> renderSeconds(host::OplMusic& music, double seconds) {
    return renderFrames(music, static_cast<std::size_t>(seconds * music.sampleRate()));
}

// Renders until the engine has counted `ticks` timer ticks in all.
inline std::vector<std::int16_t> renderUntilTick(host::OplMusic& music, std::uint64_t ticks) {
    std::vector<std::int16_t> out;
    std::int16_t frame[2];
    while (music.progress().ticks < ticks) {
        music.render(frame, 1);
        out.insert(out.end(), frame, frame + 2);
    }
    return out;
}

}  // namespace vexil::testing
