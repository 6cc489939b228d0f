/*
 * Turns screens into compressed video packets with one libavcodec encoder. The constructor picks
 * and opens the codec, then makes a single reusable frame and exactly one converter, to RGB for
 * lossless video or to YUV otherwise. encode draws a screen into that frame, sends it off and
 * collects whatever packets are ready, which may be none or those of earlier pictures. flush ends
 * the stream and collects the rest, so no picture can follow it.
 */
#include "picture_encoder.h"

#include "screen_yuv.h"
#include "machine/pc_timing.h"

namespace vexil::host {

// With the clocks given in the header, 359,200 / 25,175,000 s comes down to 1796/125875, about
// 70.09 pictures a second.
AVRational refreshPeriod() {
    AVRational period;
    av_reduce(&period.num, &period.den, kRefreshNumerator, kRefreshDenominator, INT32_MAX);
    return period;
}

PictureEncoder::PictureEncoder(const VideoSettings& settings) : settings_(settings) {
    const AVCodec* codec = !settings.lossless ? findEncoder("libx264")
                           : settings.matroska ? findEncoder("ffv1")
                                               : findEncoder("libx264rgb");
    codec_.reset(checkMade(avcodec_alloc_context3(codec)));
    AVCodecContext& c = *codec_;
    c.width = settings.size.width;
    c.height = settings.size.height;
    // Timestamps count in this unit, so consecutive pictures are one apart whatever the rate.
    c.time_base = settings.framePeriod.num > 0 ? settings.framePeriod : refreshPeriod();
    c.framerate = av_inv_q(c.time_base);
    // Square screen pixels were shown on a 4:3 tube, whatever the block's
    // shape; a framed picture is drawn at 4:3 in square pixels already.
    if (settings.size.wholeBlocks()) {
        // Equal scales give pixels of 5:6; a scaleX of 5 with a scaleY of 6 gives 30/30, which is
        // square.
        av_reduce(&c.sample_aspect_ratio.num, &c.sample_aspect_ratio.den, 5 * settings.size.scaleY(),
                  6 * settings.size.scaleX(), 1 << 16);
    } else {
        c.sample_aspect_ratio = AVRational{1, 1};
    }
    c.thread_count = settings.threads;
    c.gop_size = settings.keyInterval;
    AVDictionary* options = nullptr;
    // x264's own lookahead (ten pictures at this preset, and as many again
    // queued for its threads) holds more memory than it gains on screens
    // that change this little.
    const char* x264Params = settings.lookAhead ? "rc-lookahead=4:sync-lookahead=0"
                                                : "rc-lookahead=0:sync-lookahead=0:bframes=0";
    if (settings.lossless) {
        // Must match the PixelLayout::Bgr0 that encode asks the scaler for: one plane, four bytes
        // a pixel.
        c.pix_fmt = AV_PIX_FMT_BGR0;
        c.colorspace = AVCOL_SPC_RGB;
        c.color_range = AVCOL_RANGE_JPEG;
        if (settings.matroska) {
            av_dict_set(&options, "level", "3", 0);
            // Adds a checksum to each FFV1 slice, by which a decoder can detect damage.
            av_dict_set(&options, "slicecrc", "1", 0);
        } else {
            av_dict_set(&options, "preset", "veryfast", 0);
            av_dict_set(&options, "qp", "0", 0);
            av_dict_set(&options, "x264-params", x264Params, 0);
        }
    } else {
        c.pix_fmt = AV_PIX_FMT_YUV420P;
        // These fields only label the stream. The samples ScreenToYuv makes have to follow the
        // same matrix and limited range, or players show shifted colours.
        c.colorspace = AVCOL_SPC_BT709;
        c.color_primaries = AVCOL_PRI_BT709;
        c.color_trc = AVCOL_TRC_BT709;
        c.color_range = AVCOL_RANGE_MPEG;
        av_dict_set(&options, "preset", "veryfast", 0);
        // Constant quality, so no bit rate is set.
        av_dict_set(&options, "crf", "18", 0);
        av_dict_set(&options, "x264-params", x264Params, 0);
    }
    if (settings.globalHeader) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = avcodec_open2(&c, codec, &options);
    // Freed before the check, which may throw.
    av_dict_free(&options);
    check(opened, std::string("cannot open the ") + codec->name + " encoder");

    picture_.reset(checkMade(av_frame_alloc()));
    picture_->format = c.pix_fmt;
    picture_->width = c.width;
    picture_->height = c.height;
    check(av_frame_get_buffer(picture_.get(), 0), "cannot make a picture buffer");
    if (settings.lossless) {
        toRgb_ = std::make_unique<ScreenScaler>(settings.size, settings.filter);
    } else {
        toYuv_ = std::make_unique<ScreenToYuv>(settings.size, settings.filter);
    }
}

PictureEncoder::~PictureEncoder() = default;

void PictureEncoder::encode(ScreenPixels screen, const Palette& palette, std::int64_t pts,
                            std::vector<PacketPtr>& packets) {
    AVFrame& frame = *picture_;
    // The encoder may keep references to earlier pictures, for its lookahead or B-frames. Drawing
    // into a shared buffer would alter them, so a shared one is replaced first.
    check(av_frame_make_writable(&frame), "cannot encode");
    if (toYuv_) {
        toYuv_->convert(screen, palette, frame);
    } else {
        // Rows may be padded for alignment, so the scaler needs the line size and cannot derive it
        // from the width.
        toRgb_->draw(screen, palette, PixelLayout::Bgr0, frame.data[0], frame.linesize[0]);
    }
    frame.pts = pts;
    check(avcodec_send_frame(codec_.get(), &frame), "cannot encode");
    receive(packets);
}

void PictureEncoder::flush(std::vector<PacketPtr>& packets) {
    check(avcodec_send_frame(codec_.get(), nullptr), "cannot encode");
    receive(packets);
}

// Appends packets until the encoder wants more input or has ended. Each turn allocates a new
// packet because the caller keeps those that were filled.
void PictureEncoder::receive(std::vector<PacketPtr>& packets) {
    for (;;) {
        PacketPtr packet(checkMade(av_packet_alloc()));
        const int got = avcodec_receive_packet(codec_.get(), packet.get());
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
        check(got, "cannot encode");
        packets.push_back(std::move(packet));
    }
}

}  // namespace vexil::host
