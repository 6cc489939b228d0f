#pragma once
// Reads a recording back through libavformat and libavcodec, as a player
// would: its streams, their lengths, and decoded pictures and sound.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

namespace vexil::testing {

struct StreamFacts {
    std::string codec;
    AVRational frameRate{0, 1};  // as the file states it (video)
    int width = 0;
    int height = 0;
    std::int64_t packets = 0;
    double seconds = 0;          // from the first timestamp to the end of the last packet
};

struct MediaFacts {
    bool opened = false;
    std::vector<StreamFacts> video;
    std::vector<StreamFacts> audio;
};

MediaFacts probeMedia(const std::string& path);

// The pictures at these indices (in display order) as r, g, b bytes, row by
// row; an index with no picture is missing from the map.
std::map<std::int64_t, std::vector<std::uint8_t>> decodeRgbPictures(const std::string& path,
                                                                   const std::set<std::int64_t>& indices);

struct Sound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, from -1 to 1
};

// The whole sound track as a player hears it (the encoder's priming cut).
Sound decodeSound(const std::string& path);

}  // namespace vexil::testing
