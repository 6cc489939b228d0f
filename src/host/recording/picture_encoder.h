#pragma once
// One video encoder: screens in, packets out, timestamps counted in refreshes.
#include <memory>
#include <vector>

#include "host/pictures/screen_upscale.h"
#include "ffmpeg_support.h"

namespace vexil::host {

class ScreenToYuv;

struct VideoSettings {
    PictureSize size;
    // FFV1 (for Matroska) or RGB H.264 at qp 0 (for MP4); otherwise H.264 in
    // YUV 4:2:0.
    bool lossless = false;
    PictureFilter filter = PictureFilter::None;  // the CRT look, or the screen as it is
    bool matroska = false;
    bool globalHeader = false;  // parameter sets in the file's header (MP4, Matroska)
    int threads = 0;            // 0: as many as the encoder likes
    // H.264: B-frames and a lookahead of a few pictures; without, the
    // encoder holds far fewer pictures (see EncoderPlan).
    bool lookAhead = true;
    int keyInterval = 250;
    AVRational framePeriod{0, 1};  // seconds a picture; {0, 1}: one refresh
};

// One refresh: 800 x 449 pixel clocks of 1 / 25,175,000 s.
AVRational refreshPeriod();

class PictureEncoder {
public:
    // Throws std::runtime_error when the encoder is missing or cannot open.
    explicit PictureEncoder(const VideoSettings& settings);
    ~PictureEncoder();
    PictureEncoder(const PictureEncoder&) = delete;
    PictureEncoder& operator=(const PictureEncoder&) = delete;

    const AVCodecContext& context() const { return *codec_; }

    // The screen of refresh `pts`; packets that come out are appended.
    void encode(ScreenPixels screen, const Palette& palette, std::int64_t pts, std::vector<PacketPtr>& packets);
    // The packets still held back.
    void flush(std::vector<PacketPtr>& packets);

private:
    void receive(std::vector<PacketPtr>& packets);

    VideoSettings settings_;
    CodecContextPtr codec_;
    FramePtr picture_;
    std::unique_ptr<ScreenToYuv> toYuv_;
    std::unique_ptr<ScreenScaler> toRgb_;
};

}  // namespace vexil::host
