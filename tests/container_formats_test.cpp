// The table of the files --record writes: every name finds its row, in any
// case; a name it does not know finds none; every encoder and sample format a
// row names is one this FFmpeg has.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/samplefmt.h>
}

#include "container_formats.h"

namespace {

using vexil::host::Container;
using vexil::host::containerForPath;

TEST(ContainerFormats, AFilesNameChoosesItsRow) {
    const std::pair<const char*, std::optional<Container>> cases[] = {
        {"run.mp4", Container::Mp4},     {"RUN.MP4", Container::Mp4},   {"a.b/run.m4v", Container::Mp4},
        {"run.mkv", Container::Matroska}, {"run.Mkv", Container::Matroska}, {"run.webm", std::nullopt},
        {"run", std::nullopt},           {"a.mkv/run", std::nullopt},    {"run.mp4.txt", std::nullopt},
    };
    for (const auto& [path, container] : cases) EXPECT_EQ(containerForPath(path), container) << path;
    EXPECT_EQ(vexil::host::containerExtensions(), ".mp4 or .mkv");
}

TEST(ContainerFormats, EveryRowNamesEncodersThisFfmpegHas) {
    for (const vexil::host::ContainerInfo& info : vexil::host::containers()) {
        EXPECT_EQ(&vexil::host::containerInfo(info.container), &info);
        for (const auto& sound : {info.sound, info.losslessSound}) {
            EXPECT_NE(avcodec_find_encoder_by_name(std::string(sound.encoder).c_str()), nullptr) << sound.encoder;
            EXPECT_NE(av_get_sample_fmt(std::string(sound.sampleFormat).c_str()), AV_SAMPLE_FMT_NONE)
                << sound.sampleFormat;
        }
        EXPECT_NE(avcodec_find_encoder_by_name(std::string(info.captions).c_str()), nullptr) << info.captions;
        EXPECT_NE(av_guess_format(std::string(info.muxer).c_str(), nullptr, nullptr), nullptr) << info.muxer;
        for (const std::string_view name : info.extensions) {
            if (!name.empty()) {
                EXPECT_EQ(containerForPath("x" + std::string(name)), info.container) << name;
            }
        }
    }
}

}  // namespace
