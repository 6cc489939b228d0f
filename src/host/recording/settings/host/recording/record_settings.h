#pragma once
// What --record is asked for. Plain data, so that the command line can fill
// it in a vexil built without the recorder.
#include <optional>
#include <string>

#include "host/pictures/frame_rate.h"
#include "host/pictures/picture_look.h"
#include "host/pictures/picture_size.h"

namespace vexil::host {

struct RecordSettings {
    std::string path;  // .mp4 or .mkv
    PictureSize size;
    FrameRate rate;  // pictures a second: the refresh rate unless --record-fps
    bool lossless = false;
    PictureFilter filter = PictureFilter::None;  // the pictures' look
    bool replace = false;  // an existing file may be replaced
    // The sound's gain in dB over the song as written; none: unchanged, to
    // the sample, unless normalised.
    std::optional<double> gainDb;
    // --record-for=web without a gain of its own: the whole run's sound is
    // measured first and brought to what video sites play at.
    bool normalise = false;
    bool forWeb = false;  // --record-for=web
    bool captions = false;  // the typed pages as the video's subtitle track
};

// What --record-for=web fills in when not given.
inline constexpr const char* kWebRecordingName = "vexil-web.mp4";
inline constexpr FrameRate kWebRecordingRate{60, 1};
inline constexpr PictureSize kWebRecordingSize{1920, 1080};

}  // namespace vexil::host
