/*
 * Opens a media file, then either counts its packets or decodes one stream of it. Two small owners
 * hold the demuxer and the decoder, and a null pointer inside either one means that opening
 * failed, so callers test it before going on. Probing reads packets without decoding them, while
 * pictures and sound share one decoding loop that hands each frame to a callback. Failure to open
 * gives an empty result rather than an error. Every call opens the file afresh, so no read
 * position carries over from one to the next.
 */
#include "media_probe.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace vexil::testing {

namespace {

struct Input {
    AVFormatContext* file = nullptr;
    explicit Input(const std::string& path) {
        // The "file:" prefix makes libavformat take the rest as a plain path, even if it has a
        // colon that would otherwise look like a protocol name.
        if (avformat_open_input(&file, ("file:" + path).c_str(), nullptr, nullptr) < 0) file = nullptr;
        if (file && avformat_find_stream_info(file, nullptr) < 0) {
            // Closing also sets the pointer to null, so a file whose streams can't be read looks
            // the same to callers as one that did not open.
            avformat_close_input(&file);
        }
    }
    ~Input() {
        if (file) avformat_close_input(&file);
    }
};

// Declare it after its Input, as the callers here do, so that it is destroyed first, while the
// file is still open.
struct Decoder {
    AVCodecContext* codec = nullptr;
    Decoder(const AVStream& stream) {
        const AVCodec* c = avcodec_find_decoder(stream.codecpar->codec_id);
        codec = avcodec_alloc_context3(c);
        avcodec_parameters_to_context(codec, stream.codecpar);
        // The decoder needs the unit of the packet timestamps to correct them when it trims
        // samples, such as an encoder's priming.
        codec->pkt_timebase = stream.time_base;
        // Freeing sets codec to null, the sign of failure. An unknown codec id ends here too,
        // because opening without a decoder fails.
        if (avcodec_open2(codec, c, nullptr) < 0) avcodec_free_context(&codec);
    }
    ~Decoder() { avcodec_free_context(&codec); }
};

// Feeds every packet of the stream through the decoder, handing each frame
// to `use` until it returns false.
template <typename Use>
void decodeStream(Input& in, int streamIndex, Decoder& decoder, Use use) {
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool more = true;
    // One packet can yield no frame or several, so this takes frames until the decoder asks for
    // more input or has ended. Emptying it after each packet leaves room for the next send.
    auto drain = [&] {
        while (more && avcodec_receive_frame(decoder.codec, frame) == 0) {
            more = use(*frame);
            av_frame_unref(frame);
        }
    };
    while (more && av_read_frame(in.file, packet) >= 0) {
        if (packet->stream_index == streamIndex) {
            avcodec_send_packet(decoder.codec, packet);
            drain();
        }
        av_packet_unref(packet);
    }
    // A null packet starts the flush, which releases frames the decoder still holds for
    // reordering. Without it the last pictures could be lost. A callback that has already said
    // stop needs none of them.
    if (more) {
        avcodec_send_packet(decoder.codec, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
}

}  // namespace

MediaFacts probeMedia(const std::string& path) {
    MediaFacts facts;
    Input in(path);
    if (!in.file) return facts;
    facts.opened = true;
    std::vector<StreamFacts> streams(in.file->nb_streams);
    std::vector<std::int64_t> first(in.file->nb_streams, AV_NOPTS_VALUE);
    std::vector<std::int64_t> end(in.file->nb_streams, 0);
    for (unsigned i = 0; i < in.file->nb_streams; ++i) {
        const AVStream& s = *in.file->streams[i];
        streams[i].codec = avcodec_get_name(s.codecpar->codec_id);
        streams[i].frameRate = s.avg_frame_rate;
        streams[i].width = s.codecpar->width;
        streams[i].height = s.codecpar->height;
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(in.file, packet) >= 0) {
        const int i = packet->stream_index;
        ++streams[i].packets;
        if (packet->pts != AV_NOPTS_VALUE) {
            // Packets come in decoding order, so the first one read need not have the lowest
            // timestamp, nor the last one the highest. With timestamps 0, 120, 40, 80 and
            // durations of 40, first is 0 and end is 160; in units of 1/1000 s that makes 0.16 s.
            if (first[i] == AV_NOPTS_VALUE || packet->pts < first[i]) first[i] = packet->pts;
            end[i] = std::max(end[i], packet->pts + packet->duration);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    for (unsigned i = 0; i < in.file->nb_streams; ++i) {
        const AVStream& s = *in.file->streams[i];
        // A stream without any timestamps keeps its default length of 0.
        if (first[i] != AV_NOPTS_VALUE) streams[i].seconds = static_cast<double>(end[i] - first[i]) * av_q2d(s.time_base);
        (s.codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? facts.video : facts.audio).push_back(streams[i]);
    }
    return facts;
}

std::map<std::int64_t, std::vector<std::uint8_t>> decodeRgbPictures(const std::string& path,
                                                                   const std::set<std::int64_t>& indices) {
    std::map<std::int64_t, std::vector<std::uint8_t>> pictures;
    Input in(path);
    // An empty set has to leave here, since the callback below reads its largest element.
    if (!in.file || indices.empty()) return pictures;
    const int stream = av_find_best_stream(in.file, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return pictures;
    Decoder decoder(*in.file->streams[stream]);
    if (!decoder.codec) return pictures;
    std::int64_t index = 0;
    decodeStream(in, stream, decoder, [&](const AVFrame& frame) {
        if (indices.count(index)) {
            SwsContext* convert = sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                                 frame.width, frame.height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr,
                                                 nullptr, nullptr);
            auto& rgb = pictures[index];
            // Rows are packed with no padding, so pixel (x, y) starts at byte (y * width + x) * 3.
            rgb.assign(static_cast<std::size_t>(frame.width) * frame.height * 3, 0);
            std::uint8_t* out[4] = {rgb.data(), nullptr, nullptr, nullptr};
            const int outStride[4] = {frame.width * 3, 0, 0, 0};
            sws_scale(convert, frame.data, frame.linesize, 0, frame.height, out, outStride);
            sws_freeContext(convert);
        }
        // Stops decoding once the largest wanted index is done: for {0, 5} the sixth frame raises
        // index to 6 and ends the loop.
        return ++index <= *indices.rbegin();
    });
    return pictures;
}

Sound decodeSound(const std::string& path) {
    Sound sound;
    Input in(path);
    if (!in.file) return sound;
    const int stream = av_find_best_stream(in.file, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) return sound;
    Decoder decoder(*in.file->streams[stream]);
    if (!decoder.codec) return sound;
    sound.sampleRate = decoder.codec->sample_rate;
    sound.channels = decoder.codec->ch_layout.nb_channels;
    decodeStream(in, stream, decoder, [&](const AVFrame& frame) {
        const auto format = static_cast<AVSampleFormat>(frame.format);
        const bool planar = av_sample_fmt_is_planar(format);
        for (int i = 0; i < frame.nb_samples; ++i) {
            for (int ch = 0; ch < sound.channels; ++ch) {
                // Planar formats keep each channel in its own plane, packed ones interleave them
                // in plane 0. In stereo, sample 5 of channel 1 is data[1][5] when planar and
                // data[0][11] when packed.
                const int plane = planar ? ch : 0;
                const int at = planar ? i : i * sound.channels + ch;
                // Mapping to the packed name lets one case serve both layouts of a sample type.
                switch (av_get_packed_sample_fmt(format)) {
                    case AV_SAMPLE_FMT_FLT:
                        sound.samples.push_back(reinterpret_cast<const float*>(frame.data[plane])[at]);
                        break;
                    case AV_SAMPLE_FMT_S16:
                        // Dividing by 32768 takes -32768 to exactly -1 and 16384 to 0.5; the
                        // largest positive sample stays just below 1.
                        sound.samples.push_back(reinterpret_cast<const std::int16_t*>(frame.data[plane])[at] / 32768.0f);
                        break;
                    case AV_SAMPLE_FMT_S32:
                        sound.samples.push_back(
                            static_cast<float>(reinterpret_cast<const std::int32_t*>(frame.data[plane])[at] / 2147483648.0));
                        break;
                    default:
                        sound.samples.push_back(NAN);  // a format this reader does not know fails every comparison
                        break;
                }
            }
        }
        return true;
    });
    return sound;
}

}  // namespace vexil::testing
