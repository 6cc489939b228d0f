#pragma once
// The loudness of a run's sound as video sites measure it (ITU-R BS.1770:
// integrated loudness in LUFS, true peak in dBTP), and the sound brought to
// what they play at.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/vm/headless_run.h"

namespace vexil::host {

struct Loudness {
    double integratedLufs;  // -HUGE_VAL for silence
    double truePeakDbtp;    // -HUGE_VAL for silence
};

// Video sites play at about -14 LUFS and turn louder uploads down, never
// quieter ones up; -1 dBTP leaves the room their lossy encoders need.
inline constexpr double kWebLoudnessLufs = -14.0;
inline constexpr double kWebTruePeakDbtp = -1.0;
// What is measured is the sound before encoding. AAC's own ripple lifts the
// true peak of the limited song by up to 1.5 dB (at 128 kb/s up to 1.8), so
// the peaks are held 2 dB lower and the file stays under the ceiling.
inline constexpr double kEncoderPeakMarginDb = 2.0;
// What video sites ask for in stereo; FFmpeg's AAC encoder gives about 255.
inline constexpr int kWebAacBitRate = 384'000;

// Listens to interleaved stereo.
class LoudnessMeter final : public HeadlessRunObserver {
public:
    explicit LoudnessMeter(unsigned sampleRate);
    ~LoudnessMeter() override;

    void runStarting(ScreenView) override {}
    void refreshSamples(std::uint64_t refresh, std::span<const std::int16_t> interleavedStereo) override;

    Loudness result() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

Loudness measureLoudness(std::span<const std::int16_t> interleavedStereo, unsigned sampleRate);

// The whole run's sound (interleaved stereo at the music's rate), rendered
// once without writing or printing anything: 11.5 MB a minute.
std::vector<std::int16_t> renderRunSound(const HeadlessSettings& run);

// Brings the sound to targetLufs: a gain, and where that would lift a peak
// past ceilingDbtp, a limiter that turns the peaks down smoothly (starting
// 2 ms before each, recovering over 80 ms), so that the whole stays loud and
// no sample clips. Silence is left as it is.
void normalise(std::vector<std::int16_t>& interleavedStereo, unsigned sampleRate, double targetLufs,
               double ceilingDbtp);

// Multiplies the samples by a gain in dB, rounding and clamping each to 16 bits.
void applyGain(std::span<const std::int16_t> in, double gainDb, std::span<std::int16_t> out);

}  // namespace vexil::host
