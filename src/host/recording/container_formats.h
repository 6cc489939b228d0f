#pragma once
// The files --record writes, one row each: the names they are known by, the
// muxer, the video and sound encoders in the lossy and the lossless case and
// the captions' encoder. A new kind of file is one row (and a value of
// Container); the name check, its message and the encoders follow from it.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "encoder_plan.h"

namespace vexil::host {

enum class Container { Mp4, Matroska };

// A sound encoder of FFmpeg's and the sample format it is fed, by FFmpeg's
// names for both.
struct SoundEncoding {
    std::string_view encoder;
    std::string_view sampleFormat;
};

struct ContainerInfo {
    Container container;
    // Lower case, with the dot; the first is the one a message names, and an
    // empty one is no name.
    std::array<std::string_view, 2> extensions;
    std::string_view muxer;
    VideoCodec video;
    VideoCodec losslessVideo;
    SoundEncoding sound;
    SoundEncoding losslessSound;
    std::string_view captions;  // the subtitle track's encoder
    // The index at the front, so that a player over the network can begin
    // before the whole file has come.
    bool indexFirst;
};

std::span<const ContainerInfo> containers();
const ContainerInfo& containerInfo(Container container);
// By a file's name, its extension in any case; none for a name the table
// does not know.
std::optional<Container> containerForPath(const std::string& path);
// ".mp4 or .mkv"
std::string containerExtensions();

}  // namespace vexil::host
