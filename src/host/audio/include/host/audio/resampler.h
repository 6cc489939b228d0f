#pragma once
// Changes the rate of an OPL2's output with a windowed-sinc
// filter (32 taps, Kaiser window, 1024 phases): about 60 dB of stop band,
// flat to 19 kHz at 48 kHz out. Nuked's own resampling between its chip
// rate and the output rate is a straight line between two chip samples,
// which leaves images of bright notes only 29 dB down; this filter takes
// them under the chip's own noise.
//
// The two sides of the input are mixed into one (the OPL2 has one output)
// and the result goes out on both.
//
// Time is kept exactly: output frame j sits at input position
// j x inRate / outRate, in whole numbers, so nothing drifts. The output
// lags the input by 15.5 input frames (the filter's half length).
// Input is pulled only as far as the filter needs it, so a change made to
// the source between two produce() calls is heard at a fixed delay.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexil::host {

class Resampler {
public:
    static constexpr int kTaps = 32;
    static constexpr int kPhases = 1024;

    Resampler(unsigned inRate, unsigned outRate);

    // Fills frames output frames; pull(buffer, n) must write n input frames
    // of interleaved stereo into buffer.
    template <class Pull>
    void produce(std::int16_t* out, std::size_t frames, Pull&& pull) {
        while (frames > 0) {
            const std::size_t n = frames < kChunk ? frames : kChunk;
            const std::size_t wanted = inputFramesFor(n);
            if (wanted > 0) {
                pull(scratch_.data(), wanted);
                append(wanted);
            }
            filter(out, n);
            out += 2 * n;
            frames -= n;
        }
    }

private:
    static constexpr std::size_t kChunk = 512;

    std::size_t inputFramesFor(std::size_t outputFrames);
    void append(std::size_t frames);
    void filter(std::int16_t* out, std::size_t frames);

    unsigned inRate_;
    unsigned outRate_;
    std::uint64_t phaseScale_;  // kPhases x 2^32 / outRate
    std::vector<float> table_;  // (kPhases + 1) rows of kTaps
    std::vector<float> mono_;
    std::vector<std::int16_t> scratch_;
    std::int64_t bufferStart_;  // input index of mono_[0]
    std::size_t buffered_ = 0;
    std::int64_t position_ = 0;  // input index under output frame's centre
    std::uint64_t fraction_ = 0;  // and the rest, in 1/outRate of a frame
};

}  // namespace vexil::host
