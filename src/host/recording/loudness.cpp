/*
 * Measures the loudness and true peak of 16-bit stereo sound with libebur128, and adjusts sound to
 * a target loudness. A meter can listen to a run as it happens or be fed a finished buffer in one
 * go. Normalising repeats a cycle of gain, limiting and measuring, starting from the untouched
 * samples each time. A run can also be rendered silently just to collect its sound.
 */
#include "loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "host/audio/opl_music.h"

namespace vexil::host {

struct LoudnessMeter::State {
    ebur128_state* meter = nullptr;
    ~State() {
        if (meter) ebur128_destroy(&meter);
    }
};

LoudnessMeter::LoudnessMeter(unsigned sampleRate) : state_(std::make_unique<State>()) {
    state_->meter = ebur128_init(2, sampleRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (!state_->meter) throw std::runtime_error("cannot set up the loudness meter");
}

// Defined here because unique_ptr needs the complete State to destroy it, and the header only
// declares that type.
LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::refreshSamples(std::uint64_t, std::span<const std::int16_t> interleavedStereo) {
    if (interleavedStereo.empty()) return;
    // libebur128 counts frames, not samples, so the interleaved length is halved.
    if (ebur128_add_frames_short(state_->meter, interleavedStereo.data(), interleavedStereo.size() / 2) != EBUR128_SUCCESS) {
        throw std::runtime_error("the loudness meter failed");
    }
}

Loudness LoudnessMeter::result() const {
    double integrated = -HUGE_VAL;
    if (ebur128_loudness_global(state_->meter, &integrated) != EBUR128_SUCCESS) integrated = -HUGE_VAL;
    // The louder channel's true peak, as a linear factor of full scale.
    double peak = 0;
    for (unsigned channel = 0; channel < 2; ++channel) {
        double p = 0;
        if (ebur128_true_peak(state_->meter, channel, &p) == EBUR128_SUCCESS) peak = std::max(peak, p);
    }
    // Zero has no logarithm, so a peak of 0 is reported as -HUGE_VAL. A peak of 0.5 gives about -6
    // dB.
    return {integrated, peak > 0 ? 20 * std::log10(peak) : -HUGE_VAL};
}

Loudness measureLoudness(std::span<const std::int16_t> interleavedStereo, unsigned sampleRate) {
    LoudnessMeter meter(sampleRate);
    meter.refreshSamples(0, interleavedStereo);
    return meter.result();
}

namespace {

class SoundCollector final : public HeadlessRunObserver {
public:
    void runStarting(ScreenView) override {}
    void refreshSamples(std::uint64_t, std::span<const std::int16_t> interleavedStereo) override {
        samples.insert(samples.end(), interleavedStereo.begin(), interleavedStereo.end());
    }
    std::vector<std::int16_t> samples;
};

// The gain, then each stereo frame turned down just enough to stay under the
// peak: the frame's need, spread backwards into a 2 ms fall before it and
// forwards into a slow rise after it, so that the limiter never steps.
std::vector<std::int16_t> gainAndLimit(std::span<const std::int16_t> in, unsigned sampleRate, double gainDb,
                                       double peakDbfs) {
    const double gain = std::pow(10.0, gainDb / 20);
    const double peak = 32767 * std::pow(10.0, peakDbfs / 20);
    const std::size_t frames = in.size() / 2;
    std::vector<double> envelope(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        // The louder channel sets the gain for both, so limiting does not shift the stereo
        // balance. With a peak of 30,000, a frame reaching 40,000 gets an envelope of 0.75.
        const double loudest = gain * std::max(std::abs(double(in[2 * f])), std::abs(double(in[2 * f + 1])));
        envelope[f] = loudest > peak ? peak / loudest : 1.0;
    }
    // Each frame closes this fraction of the remaining gap to 1, so about 37% of a reduction is
    // left after 80 ms.
    const double release = 1 - std::exp(-1.0 / (0.080 * sampleRate));
    for (std::size_t f = 1; f < frames; ++f) {
        envelope[f] = std::min(envelope[f], envelope[f - 1] + (1 - envelope[f - 1]) * release);
    }
    const double fall = 1.0 / (0.002 * sampleRate);
    // Running backwards lets the gain start to fall before a peak arrives. At 48,000 Hz the step
    // is 1/96 a frame, so a fall to 0.75 takes 24 frames. Both passes only ever lower the
    // envelope, so each frame's own limit still holds. The loop condition also covers zero frames.
    for (std::size_t f = frames; f-- > 1;) envelope[f - 1] = std::min(envelope[f - 1], envelope[f] + fall);
    std::vector<std::int16_t> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        out[i] = static_cast<std::int16_t>(std::clamp(std::lround(in[i] * gain * envelope[i / 2]), -32768L, 32767L));
    }
    return out;
}

}  // namespace

std::vector<std::int16_t> renderRunSound(const HeadlessSettings& run) {
    // The same run with the same keys and emulator, but no file written and
    // nothing printed.
    HeadlessSettings quiet = run;
    // The key script is taken from the original settings and marked as given, so the silent run
    // uses those same keys.
    quiet.machine.keys = keyScriptFor(run);
    quiet.keysGiven = true;
    quiet.machine.tracePath.clear();
    quiet.machine.dumpPath.clear();
    quiet.machine.screenshotPath.clear();
    quiet.wavPath.clear();
    quiet.captionsPath.clear();
    quiet.printFarewell = false;
    SoundCollector collector;
    runHeadless(quiet, &collector);
    // samples is a member, not a local variable, so without std::move the whole buffer would be
    // copied.
    return std::move(collector.samples);
}

void normalise(std::vector<std::int16_t>& sound, unsigned sampleRate, double targetLufs, double ceilingDbtp) {
    const Loudness before = measureLoudness(sound, sampleRate);
    // Silence measures as minus infinity, from which no finite gain can be worked out.
    if (!std::isfinite(before.integratedLufs)) return;
    // Limiting takes a little loudness off and the peaks between samples lie
    // a little above the samples: a few rounds of measuring settle both.
    double gainDb = targetLufs - before.integratedLufs;
    double peakDbfs = ceilingDbtp;
    std::vector<std::int16_t> out;
    for (int round = 0; round < 4; ++round) {
        // Starts from the original sound each round, so limiting and rounding do not pile up.
        // Whatever the last round gives is kept, even if four rounds did not meet both bounds.
        out = gainAndLimit(sound, sampleRate, gainDb, peakDbfs);
        const Loudness after = measureLoudness(out, sampleRate);
        const double loudnessOff = targetLufs - after.integratedLufs;
        const double peakOver = after.truePeakDbtp - ceilingDbtp;
        if (std::abs(loudnessOff) < 0.1 && peakOver <= 0) break;
        // If a 6 dB gain ends 0.6 LU too quiet, the next round uses 6.6 dB. A true peak 0.3 dB
        // over a ceiling of -1 lowers the limit to -1.35, the extra 0.05 helping it settle below.
        gainDb += loudnessOff;
        if (peakOver > 0) peakDbfs -= peakOver + 0.05;
    }
    sound = std::move(out);
}

// out must be at least as long as in. Clamping follows rounding: 20,000 raised by 6 dB would be
// about 39,905 and becomes 32,767.
void applyGain(std::span<const std::int16_t> in, double gainDb, std::span<std::int16_t> out) {
    const double factor = std::pow(10.0, gainDb / 20);
    for (std::size_t i = 0; i < in.size(); ++i) {
        out[i] = static_cast<std::int16_t>(std::clamp(std::lround(in[i] * factor), -32768L, 32767L));
    }
}

}  // namespace vexil::host
