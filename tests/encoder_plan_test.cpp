// The recording's encoders are planned within the memory bound at every
// size a recording may have; the bench measures what the plans really take.
#include <gtest/gtest.h>

#include <stdexcept>

#include "encoder_plan.h"

namespace {

using vexil::host::EncoderPlan;
using vexil::host::PictureSize;
using vexil::host::planEncoders;
using vexil::host::VideoCodec;

TEST(EncoderPlan, TheDefaultRecordingKeepsEveryCoreBusyUnderItsBound) {
    for (const int cores : {1, 2, 4, 8, 15, 16, 64, 256}) {
        const EncoderPlan plan = planEncoders(PictureSize{}, VideoCodec::H264, cores);
        EXPECT_LT(plan.peakMiB, vexil::host::kSmallPeakMiB) << cores;
        // Up to 16 cores the look-ahead encoders fit all that can be kept
        // busy; beyond, leaner ones let more work side by side.
        if (cores <= 16) {
            EXPECT_TRUE(plan.lookAhead) << cores;
        }
        EXPECT_LE(plan.workers * plan.threads, cores) << cores;
    }
    // On 15 cores as many encoders and threads as before the bound.
    const EncoderPlan fifteen = planEncoders(PictureSize{}, VideoCodec::H264, 15);
    EXPECT_EQ(fifteen.workers, 5);
    EXPECT_EQ(fifteen.threads, 3);
}

TEST(EncoderPlan, EverySizeStaysUnderTheLargeBoundOrIsRefused) {
    for (const VideoCodec codec : {VideoCodec::H264, VideoCodec::H264Rgb, VideoCodec::Ffv1}) {
        for (int sx = 1; sx <= vexil::host::kMaxPictureScale; ++sx) {
            for (int sy = 1; sy <= vexil::host::kMaxPictureScale; ++sy) {
                const PictureSize size{320 * sx, 200 * sy};
                for (const int cores : {1, 15, 64}) {
                    try {
                        const EncoderPlan plan = planEncoders(size, codec, cores);
                        EXPECT_LT(plan.peakMiB, vexil::host::kLargePeakMiB) << size.width << "x" << size.height;
                        EXPECT_GE(plan.workers, 1);
                        EXPECT_GE(plan.threads, 1);
                    } catch (const std::runtime_error&) {
                        // Only a lossless picture may be too large to encode at all.
                        EXPECT_NE(codec, VideoCodec::H264) << size.width << "x" << size.height;
                    }
                }
            }
        }
    }
    // Lossless at the default size is planned, and FFV1 at the largest is not.
    EXPECT_NO_THROW(planEncoders(PictureSize{}, VideoCodec::Ffv1, 15));
    EXPECT_NO_THROW(planEncoders(PictureSize{}, VideoCodec::H264Rgb, 15));
    EXPECT_THROW(planEncoders(PictureSize{7680, 4800}, VideoCodec::Ffv1, 15), std::runtime_error);
}

// FFV1's encoder makes its worst-case packet buffer resident, 148 bytes a
// pixel: the largest pictures measured under the bound are planned, the
// next ones up are refused, on any number of cores.
TEST(EncoderPlan, LosslessMatroskaIsPlannedUpToAboutElevenMillionPixels) {
    for (const int cores : {1, 15, 64}) {
        for (const PictureSize fits : {PictureSize{3840, 2880}, PictureSize{4448, 2502}, PictureSize{3840, 2800}}) {
            const EncoderPlan plan = planEncoders(fits, VideoCodec::Ffv1, cores);
            EXPECT_EQ(plan.workers, 1) << fits.width << "x" << fits.height;
            EXPECT_LT(plan.peakMiB, vexil::host::kLargePeakMiB);
        }
        for (const PictureSize tooLarge : {PictureSize{4480, 2520}, PictureSize{5120, 3200}, PictureSize{6400, 4000}}) {
            EXPECT_THROW(planEncoders(tooLarge, VideoCodec::Ffv1, cores), std::runtime_error)
                << tooLarge.width << "x" << tooLarge.height;
        }
    }
}

TEST(EncoderPlan, LargerPicturesGetFewerOrLeanerEncoders) {
    const EncoderPlan standard = planEncoders(PictureSize{}, VideoCodec::H264, 15);
    const EncoderPlan largest = planEncoders(PictureSize{7680, 4800}, VideoCodec::H264, 15);
    EXPECT_LT(largest.workers * largest.threads, standard.workers * standard.threads);
    EXPECT_FALSE(largest.lookAhead);
}

}  // namespace
