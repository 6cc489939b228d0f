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

        const auto fit = testing::fitTone(out, 1000, hertz / kOut);
        EXPECT_NEAR(fit.amplitude, 10000, 50) << hertz << " Hz";  // within 0.05 dB
        EXPECT_LT(fit.residualDb, -55.0) << hertz << " Hz";
    }
}

}  // namespace
}  // namespace vexil::host
