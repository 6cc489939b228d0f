#pragma once
// Measures on rendered interleaved stereo, for the music tests.
#include <cmath>
#include <numbers>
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

struct ToneFit {
    double amplitude;
    double residualDb;  // what is not the tone, against the tone
};

// Least squares of a sin + b cos + c at a known frequency (in cycles per
// frame), over the left side of the frames from `from` to the end.
inline ToneFit fitTone(const std::vector<std::int16_t>& stereo, std::size_t from, double cyclesPerFrame) {
    double m[3][3] = {}, v[3] = {};
    const std::size_t frames = stereo.size() / 2;
    for (std::size_t j = from; j < frames; ++j) {
        const double w = 2 * std::numbers::pi * cyclesPerFrame * static_cast<double>(j);
        const double basis[3] = {std::sin(w), std::cos(w), 1.0};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m[r][c] += basis[r] * basis[c];
            v[r] += basis[r] * stereo[2 * j];
        }
    }
    // Gaussian elimination on the 3 x 3 normal equations.
    for (int p = 0; p < 3; ++p) {
        for (int r = p + 1; r < 3; ++r) {
            const double f = m[r][p] / m[p][p];
            for (int c = p; c < 3; ++c) m[r][c] -= f * m[p][c];
            v[r] -= f * v[p];
        }
    }
    double x[3];
    for (int r = 2; r >= 0; --r) {
        double s = v[r];
        for (int c = r + 1; c < 3; ++c) s -= m[r][c] * x[c];
        x[r] = s / m[r][r];
    }
    double tone = 0, rest = 0;
    for (std::size_t j = from; j < frames; ++j) {
        const double w = 2 * std::numbers::pi * cyclesPerFrame * static_cast<double>(j);
        const double fitted = x[0] * std::sin(w) + x[1] * std::cos(w) + x[2];
        tone += fitted * fitted;
        rest += (stereo[2 * j] - fitted) * (stereo[2 * j] - fitted);
    }
    return {std::hypot(x[0], x[1]), 10 * std::log10(rest / tone)};
}

}  // namespace vexil::testing
