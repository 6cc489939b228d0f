#pragma once
// How a recording's video is encoded within a bound on memory: how many
// segments side by side, with how many threads each, and whether the H.264
// encoders look ahead. What one encoder holds grows with the picture (x264
// keeps a dozen or more pictures of its own in flight, FFV1 a large buffer),
// so the plan comes from the picture's size: the most cores kept busy that
// the memory allows.
#include <cstdint>

#include "host/pictures/picture_size.h"

namespace vexil::host {

enum class VideoCodec { H264, H264Rgb, Ffv1 };

struct EncoderPlan {
    int workers = 1;           // segments encoded side by side
    int threads = 1;           // each encoder's threads
    bool lookAhead = true;     // H.264: B-frames and a short lookahead; off, no pictures wait in the encoder
    double peakMiB = 0;        // the process's estimated peak
};

// Peaks the plan keeps under: pictures up to the default size, and every other.
inline constexpr double kSmallPeakMiB = 950;
inline constexpr double kLargePeakMiB = 1900;

// Throws std::runtime_error when even one lean encoder would not fit.
EncoderPlan planEncoders(PictureSize size, VideoCodec codec, int cores);

}  // namespace vexil::host
