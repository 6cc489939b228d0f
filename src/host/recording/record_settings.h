#pragma once
// What --record is asked for. Plain data, so that the command line can fill
// it in a vexil built without the recorder.
#include <string>

#include "host/pictures/frame_rate.h"
#include "host/pictures/picture_size.h"

namespace vexil::host {

struct RecordSettings {
    std::string path;  // .mp4 or .mkv
    PictureSize size;
    FrameRate rate;  // pictures a second: the refresh rate unless --record-fps
    bool lossless = false;
    bool replace = false;  // an existing file may be replaced
};

}  // namespace vexil::host
