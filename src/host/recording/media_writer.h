#pragma once
// A video file with sound written through libavformat and libavcodec: one
// picture per refresh at the intro's exact rate (or at a slower rate), and the
// run's samples.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "host/pictures/frame_rate.h"
#include "container_formats.h"
#include "host/pictures/screen_upscale.h"

namespace vexil::host {

struct MediaFormat {
    Container container = Container::Mp4;
    PictureSize size;
    FrameRate rate;  // pictures a second
    // Lossless: FFV1 and FLAC (Matroska) or RGB H.264 at qp 0 and Apple
    // Lossless (MP4); otherwise H.264 in YUV 4:2:0 with AAC.
    bool lossless = false;
    PictureFilter filter = PictureFilter::None;
    int sampleRate = 48000;
    int channels = 1;
    int aacBitRate = 128'000;  // bits a second of the lossy sound
    // A subtitle track: WebVTT in Matroska, mov_text (3GPP timed text) in MP4.
    bool captions = false;
};

class MediaWriter {
public:
    // Opens `path` for writing (it is replaced). Throws std::runtime_error
    // when the file cannot be made or an encoder cannot open.
    MediaWriter(const std::string& path, const MediaFormat& format);
    ~MediaWriter();
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    // The screen shown for the next picture.
    void addPicture(ScreenPixels screen, const Palette& palette);
    // Interleaved 16-bit samples, channels of them per sample frame.
    void addSamples(std::span<const std::int16_t> samples);
    // A cue of the subtitle track, in the order they start; lines by "\n".
    void addCaption(double fromSeconds, double toSeconds, const std::string& text);
    // Flushes the encoders and completes the file, calling `whileWaiting`
    // now and then; throws std::runtime_error when a write failed (a full
    // disk, say).
    void finish(const std::function<void()>& whileWaiting);

    std::uint64_t picturesWritten() const;
    // Of those, the pictures the encoders are through with.
    std::uint64_t picturesEncoded() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vexil::host
