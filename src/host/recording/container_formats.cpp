/*
 * Holds the table of recordable file types and answers questions from it: the row for a container,
 * the container for a file name, and the list of extensions for messages. The lookups and the
 * message all read the same rows.
 */
#include "container_formats.h"

#include <algorithm>
#include <cctype>

namespace vexil::host {

namespace {

// Lossless sound: FLAC in Matroska, Apple Lossless in MP4 (where FFmpeg
// still counts FLAC as experimental); lossless video: FFV1 in Matroska, RGB
// H.264 at qp 0 in MP4, which has no FFV1.
constexpr std::array kContainers = {
    ContainerInfo{Container::Mp4, {".mp4", ".m4v"}, "mp4", VideoCodec::H264, VideoCodec::H264Rgb,
                  {"aac", "fltp"}, {"alac", "s16p"}, "mov_text", true},
    ContainerInfo{Container::Matroska, {".mkv", ""}, "matroska", VideoCodec::H264, VideoCodec::Ffv1,
                  {"aac", "fltp"}, {"flac", "s16"}, "webvtt", false},
};

}  // namespace

std::span<const ContainerInfo> containers() { return kContainers; }

const ContainerInfo& containerInfo(Container container) {
    // The result of the search is used without a check, so each Container value must have a row in
    // the table.
    return *std::find_if(kContainers.begin(), kContainers.end(),
                         [&](const ContainerInfo& info) { return info.container == container; });
}

std::optional<Container> containerForPath(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "out.d/run" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    std::string extension = path.substr(dot);
    // The unsigned char parameter matters, as std::tolower is undefined for negative values other
    // than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const ContainerInfo& info : kContainers) {
        for (const std::string_view known : info.extensions) {
            if (!known.empty() && known == extension) return info.container;
        }
    }
    return std::nullopt;
}

std::string containerExtensions() {
    std::string names;
    for (std::size_t i = 0; i < kContainers.size(); ++i) {
        // Two rows give ".mp4 or .mkv"; with three, a comma would come between the first two.
        if (i > 0) names += i + 1 == kContainers.size() ? " or " : ", ";
        names += kContainers[i].extensions[0];
    }
    return names;
}

}  // namespace vexil::host
