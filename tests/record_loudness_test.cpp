// The recording's sound level: the web preset measured as a video site
// measures it (FFmpeg's ebur128 filter over the file), and a gain of one's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "loudness.h"
#include "media_probe.h"
#include "test_support.h"

extern "C" {
#include <libavutil/rational.h>
}

namespace {

using vexil::testing::runVexil;
using vexil::testing::tempPath;

struct FileLoudness {
    double integratedLufs = 0;
    double truePeakDbtp = 0;
};

// The summary ffmpeg's ebur128 filter prints at the end of the file.
FileLoudness ebur128Of(const std::string& path) {
    const std::string command =
        "ffmpeg -nostdin -nostats -hide_banner -i '" + path + "' -vn -af ebur128=peak=true -f null - 2>&1";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    const std::string summary = text.substr(std::min(text.rfind("Summary:"), text.size()));
    std::smatch integrated, peak;
    EXPECT_TRUE(std::regex_search(summary, integrated, std::regex(R"(I:\s+(-?[0-9.]+) LUFS)"))) << text.substr(0, 2000);
    EXPECT_TRUE(std::regex_search(summary, peak, std::regex(R"(Peak:\s+(-?[0-9.]+) dBFS)"))) << summary;
    if (integrated.empty() || peak.empty()) return {};
    return {std::stod(integrated[1]), std::stod(peak[1])};
}

// Each emulator plays the song at its own level and peaks, so the gain is the
// run's own, not one figure for the song.
TEST(RecordLoudness, TheWebPresetLandsWithinOneLuOfMinus14AndUnderMinus1Dbtp) {
    for (const std::string opl : {"nuked", "mame"}) {
        SCOPED_TRACE(opl);
        const std::string exact = tempPath("exact-" + opl + ".mp4");
        const std::string web = tempPath("web-" + opl + ".mp4");
        const std::string run = " --opl=" + opl + " --keys=700,1000 --force";
        const auto a = runVexil("--record=" + exact + run);
        ASSERT_EQ(a.exitCode, 0) << a.err;
        const auto b = runVexil("--record-for=web --record=" + web + run);
        ASSERT_EQ(b.exitCode, 0) << b.err;
        EXPECT_EQ(b.out, a.out) << "the same farewell, printed once";

        const auto facts = vexil::testing::probeMedia(web);
        ASSERT_EQ(facts.video.size(), 1u);
        EXPECT_EQ(facts.video[0].width, 1920);
        EXPECT_EQ(facts.video[0].height, 1080);
        EXPECT_EQ(av_cmp_q(facts.video[0].frameRate, AVRational{60, 1}), 0);
        const std::string captions = web.substr(0, web.size() - 4) + ".vtt";
        EXPECT_EQ(vexil::testing::readFile(captions).rfind("WEBVTT\n", 0), 0u) << "captions beside the video";

        const FileLoudness plain = ebur128Of(exact);
        EXPECT_LT(plain.integratedLufs, -17.0) << "the song as written is quieter than video sites play";
        const FileLoudness loud = ebur128Of(web);
        EXPECT_NEAR(loud.integratedLufs, vexil::host::kWebLoudnessLufs, 1.0);
        EXPECT_LT(loud.truePeakDbtp, vexil::host::kWebTruePeakDbtp);
    }
}

// --record-gain scales every sample, rounded to 16 bits; the lossless sound
// shows it sample for sample.
TEST(RecordLoudness, ARecordGainScalesEverySample) {
    const std::string plainFile = tempPath("gain-0.mkv");
    const std::string quietFile = tempPath("gain-minus-6.mkv");
    const std::string run = " --record-lossless --record-size=320x200 --keys=300,400 --force";
    ASSERT_EQ(runVexil("--record=" + plainFile + run).exitCode, 0);
    const auto r = runVexil("--record=" + quietFile + " --record-gain=-6" + run);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto plain = vexil::testing::decodeSound(plainFile);
    const auto quiet = vexil::testing::decodeSound(quietFile);
    ASSERT_EQ(quiet.samples.size(), plain.samples.size());
    const double factor = std::pow(10.0, -6.0 / 20);
    std::size_t differing = 0, sounding = 0;
    for (std::size_t i = 0; i < plain.samples.size(); ++i) {
        const double want = std::round(plain.samples[i] * 32768.0 * factor);
        differing += std::lround(quiet.samples[i] * 32768.0) != std::lround(want);
        sounding += plain.samples[i] != 0;
    }
    EXPECT_GT(sounding, plain.samples.size() / 2);
    EXPECT_EQ(differing, 0u);
}

// A quiet tone with one loud burst: the gain alone would clip the burst, so
// the limiter turns it down and the rest reaches the target.
TEST(RecordLoudness, NormalisingReachesTheTargetUnderTheCeilingAndLeavesSilenceAlone) {
    constexpr unsigned kRate = 48000;
    std::vector<std::int16_t> sound(2 * 10 * kRate);
    for (std::size_t f = 0; f < sound.size() / 2; ++f) {
        const double level = f >= 5 * kRate && f < 5 * kRate + 480 ? 0.9 : 0.05;  // 10 ms at -1 dBFS
        sound[2 * f] = sound[2 * f + 1] =
            static_cast<std::int16_t>(std::lround(level * 32767 * std::sin(2 * M_PI * 440 * f / kRate)));
    }
    const auto before = vexil::host::measureLoudness(sound, kRate);
    ASSERT_LT(before.integratedLufs, -24);
    vexil::host::normalise(sound, kRate, -14, -1.5);
    const auto after = vexil::host::measureLoudness(sound, kRate);
    EXPECT_NEAR(after.integratedLufs, -14, 0.2);
    EXPECT_LE(after.truePeakDbtp, -1.5);

    std::vector<std::int16_t> silence(2 * kRate);
    vexil::host::normalise(silence, kRate, -14, -1.5);
    EXPECT_EQ(std::count(silence.begin(), silence.end(), 0), static_cast<long>(silence.size()));
}

TEST(RecordLoudness, AGainRoundsAndClampsToSixteenBits) {
    const std::vector<std::int16_t> in = {0, 1000, -1000, 30000, -30000, 32767, -32768};
    std::vector<std::int16_t> out(in.size());
    vexil::host::applyGain(in, 20 * std::log10(2.0), out);  // twice as loud
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 2000, -2000, 32767, -32768, 32767, -32768}));
    vexil::host::applyGain(in, -20 * std::log10(2.0), out);  // half as loud
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 500, -500, 15000, -15000, 16384, -16384}));
}

// The meter itself against a tone of known loudness: BS.1770's weighting
// leaves 1 kHz as it is.
TEST(RecordLoudness, TheMeterReadsAToneOfKnownLevel) {
    constexpr unsigned kRate = 48000;
    vexil::host::LoudnessMeter meter(kRate);
    std::vector<std::int16_t> tone(2 * kRate);  // one second of stereo
    for (int second = 0; second < 5; ++second) {
        for (unsigned i = 0; i < kRate; ++i) {
            const auto v = static_cast<std::int16_t>(std::lround(0.5 * 32767 * std::sin(2 * M_PI * 1000 * i / kRate)));
            tone[2 * i] = tone[2 * i + 1] = v;
        }
        meter.refreshSamples(0, tone);
    }
    const auto level = meter.result();
    // Half of full scale: -6.02 dB peak; a sine's loudness is its RMS, 3 dB
    // under its peak, plus 3 dB for two channels: about -6.0 LUFS.
    EXPECT_NEAR(level.truePeakDbtp, -6.02, 0.1);
    EXPECT_NEAR(level.integratedLufs, -6.0, 0.3);
}

}  // namespace
