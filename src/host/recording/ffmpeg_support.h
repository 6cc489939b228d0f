/*
 * Failed calls leave by exception, through check for return codes and checkMade for null
 * allocations, while the unique_ptr aliases free whatever had been built by then.
 */
#pragma once
// Small pieces shared by the code that talks to FFmpeg's libraries: owners
// for their objects and errors turned into exceptions.
#include <memory>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

namespace vexil::host {

inline std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

inline const AVCodec* findEncoder(const char* name) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) throw std::runtime_error(std::string("this FFmpeg has no ") + name + " encoder");
    return codec;
}

// Zero and positive codes pass. AVERROR(EAGAIN) and AVERROR_EOF are negative too, so a caller that
// expects them must test for them before calling this.
inline void check(int code, const std::string& what) {
    if (code < 0) throw std::runtime_error(what + ": " + avError(code));
}

template <typename T>
T* checkMade(T* made) {
    if (!made) throw std::runtime_error("out of memory");
    return made;
}

struct CodecContextDeleter {
    // FFmpeg's free functions take the address of a pointer and null it. Here that is only the
    // deleter's own copy.
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

}  // namespace vexil::host
