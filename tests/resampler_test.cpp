// Nuked's samples at the chip's rate brought to the output rate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "host/audio/opl_music.h"
#include "host/audio/resampler.h"
#include "music_signal.h"

namespace vexil::host {
namespace {

struct ToneFit {
    double amplitude;
    double residualDb;  // what is not the tone, against the tone
};

// Least squares of a sin + b cos + c at a known frequency.
ToneFit fitTone(const std::vector<std::int16_t>& stereo, std::size_t from, double cyclesPerFrame) {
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

// A pure tone keeps its pitch and level, with no images of it left above the
// noise of 16-bit samples and the filter's phase steps; the input is pulled
// exactly as far as the filter reaches, frame for frame.
TEST(Resampler, KeepsAToneItsPitchAndLevelAndPullsExactlyWhatItNeeds) {
    constexpr unsigned kIn = kOplChipRate;
    constexpr unsigned kOut = kMusicSampleRate;
    for (const double hertz : {440.0, 7416.0, 15000.0}) {
        Resampler resampler(kIn, kOut);
        std::uint64_t pulled = 0;
        const auto pull = [&](std::int16_t* in, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) {
                const double t = static_cast<double>(pulled + i) / kIn;
                in[2 * i] = in[2 * i + 1] = static_cast<std::int16_t>(std::lround(10000 * std::sin(2 * std::numbers::pi * hertz * t)));
            }
            pulled += n;
        };
        std::vector<std::int16_t> out(2 * kOut / 2);
        for (std::size_t done = 0; done < kOut / 2; done += 700) {
            const std::size_t n = std::min<std::size_t>(700, kOut / 2 - done);
            resampler.produce(out.data() + 2 * done, n, pull);
        }
        const std::uint64_t frames = kOut / 2;
        EXPECT_EQ(pulled, (frames - 1) * kIn / kOut + Resampler::kTaps / 2 + 1) << hertz << " Hz";

        const ToneFit fit = fitTone(out, 1000, hertz / kOut);
        EXPECT_NEAR(fit.amplitude, 10000, 50) << hertz << " Hz";  // within 0.05 dB
        EXPECT_LT(fit.residualDb, -55.0) << hertz << " Hz";
    }
}

}  // namespace
}  // namespace vexil::host
