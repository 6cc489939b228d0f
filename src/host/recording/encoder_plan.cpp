#include "encoder_plan.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace vexil::host {

namespace {

// What one encoder of a segment holds, measured as the peak resident memory
// of recordings (ru_maxrss) at 1600x1200 and 7680x4800, rounded up: bytes
// per picture pixel, and a part that does not grow with the picture (the
// segment's 256 screens among it).
struct Footprint {
    double perPixel;
    double fixedMiB;
};

Footprint footprint(VideoCodec codec, bool lookAhead, int threads) {
    switch (codec) {
        case VideoCodec::H264:
            return lookAhead ? Footprint{42.0 + 8.0 * threads, 30} : Footprint{15.0 + 7.0 * threads, 30};
        case VideoCodec::H264Rgb:  // lossless: the lookahead makes little difference, threads much
            // (1,637 MiB for a 7680x4800 recording of two segments, 10 to spare)
            return lookAhead ? Footprint{27.0 + 15.0 * threads, 70} : Footprint{26.0 + 15.0 * threads, 70};
        case VideoCodec::Ffv1:
            // Threads and settings make no difference. Most of it is the
            // packet buffer FFmpeg's FFV1 encoder asks for, room for the
            // worst case (148 bytes a pixel, up to 2 GiB), which libavcodec
            // zeroes and so makes resident: measured 1,263 MiB for one
            // 3200x2400 encoder, 1,688 MiB for five at 1600x1200.
            return {166.0, 30};
    }
    return {100.0, 200};
}

// The rest of the process: libraries, the machine, the muxer.
constexpr double kBaseMiB = 100;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kMostWorkers = 8;
constexpr int kMostThreads = 3;  // x264 keeps about three busy on one of these pictures

}  // namespace

EncoderPlan planEncoders(PictureSize size, VideoCodec codec, int cores) {
    const double pixels = static_cast<double>(size.width) * size.height;
    const PictureSize standard;
    const bool small = pixels <= static_cast<double>(standard.width) * standard.height && codec == VideoCodec::H264;
    const double budget = (small ? kSmallPeakMiB : kLargePeakMiB) - kBaseMiB;
    cores = std::max(1, cores);
    const int mostWorkers = std::clamp((cores + 2) / 3, 1, kMostWorkers);

    EncoderPlan best;
    int bestBusy = 0;
    double leanest = 1e300;
    for (const bool lookAhead : {true, false}) {
        if (!lookAhead && codec == VideoCodec::Ffv1) continue;
        for (int threads = kMostThreads; threads >= 1; --threads) {
            const Footprint f = footprint(codec, lookAhead, threads);
            const double perEncoder = f.fixedMiB + f.perPixel * pixels / kMiB;
            leanest = std::min(leanest, perEncoder);
            const int workers = std::min(mostWorkers, static_cast<int>(std::floor(budget / perEncoder)));
            if (workers < 1) continue;
            // Cores kept busy; a tie goes to the look-ahead (smaller files),
            // then to fewer encoders (less memory).
            const int busy = std::min(cores, workers * std::max(1, std::min(threads, cores / workers)));
            if (busy > bestBusy) {
                bestBusy = busy;
                best.workers = workers;
                best.threads = std::max(1, std::min(threads, cores / workers));
                best.lookAhead = lookAhead;
                best.peakMiB = kBaseMiB + workers * perEncoder;
            }
        }
    }
    if (bestBusy == 0) {
        throw std::runtime_error("a " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                                 " picture needs about " + std::to_string(static_cast<long>(leanest + kBaseMiB)) +
                                 " MiB to encode this way, more than the " +
                                 std::to_string(static_cast<long>(kLargePeakMiB)) +
                                 " MiB a recording may take (a smaller --record-size fits" +
                                 (codec == VideoCodec::Ffv1 ? std::string(", or lossless .mp4") : std::string()) + ")");
    }
    return best;
}

}  // namespace vexil::host
