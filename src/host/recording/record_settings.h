#pragma once
// What --record is asked for. Plain data, so that the command line can fill
// it in a vexil built without the recorder.
#include <string>

#include "host/pictures/picture_size.h"

namespace vexil::host {

struct RecordSettings {
    std::string path;  // .mp4 or .mkv
    PictureSize size;
    bool lossless = false;
    bool replace = false;  // an existing file may be replaced
};

}  // namespace vexil::host
