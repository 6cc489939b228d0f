#pragma once
// Where the virtual machine's rendered sound goes, refresh by refresh: a WAV
// file, a video capture.
#include <cstdint>
#include <span>

namespace vexil::host {

class SampleSink {
public:
    virtual ~SampleSink() = default;
    // The frames of sample time that fall in refresh R (interleaved stereo,
    // left first): those from the end of refresh R-1 up to the end of R.
    // Called for every refresh in order, also when it holds no frame.
    virtual void refreshSamples(std::uint64_t refresh, std::span<const std::int16_t> interleavedStereo) = 0;
};

}  // namespace vexil::host
