/*
 * Encodes a run's pictures, sound and optional captions and muxes them into one file. The
 * constructor adds a stream with its encoder for each of them, then opens the path and writes the
 * header, so the set of streams is fixed before the first packet. From then on pictures, samples
 * and cues are encoded as they come, and their packets meet in State::write, which puts them on
 * their stream's clock and hands them to the interleaving muxer. finish drains the encoders and
 * only then writes the trailer. Sound and captions share one packet object, while the video's
 * packets come ready made from SegmentedVideo.
 */
#include "media_writer.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include "encoder_plan.h"
#include "ffmpeg_support.h"
#include "segmented_video.h"

namespace vexil::host {

namespace {

// hardware_concurrency may return 0 when the count is unknown; the planner then gets 1.
int cores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

VideoCodec codecFor(const MediaFormat& format) {
    const ContainerInfo& info = containerInfo(format.container);
    return format.lossless ? info.losslessVideo : info.video;
}

}  // namespace

// Owns the libav objects. It is a complete member before the constructor's body runs, so when a
// step there throws, this destructor still frees whatever had been made by then.
struct MediaWriter::State {
    MediaFormat format;
    AVFormatContext* file = nullptr;
    bool finished = false;

    std::unique_ptr<SegmentedVideo> video;
    AVStream* videoStream = nullptr;

    CodecContextPtr audio;
    AVStream* audioStream = nullptr;
    FramePtr sound;
    // Sample frames per encoder call. 1024 stands only when the opened encoder reports no frame
    // size of its own.
    int soundFrameSize = 1024;
    std::vector<std::int16_t> pendingSamples;  // interleaved, less than one codec frame
    // Timestamp of the next sound frame, counted in samples per channel, not in interleaved
    // values.
    std::int64_t nextSample = 0;
    PacketPtr packet{av_packet_alloc()};

    CodecContextPtr subtitles;
    AVStream* subtitleStream = nullptr;
    // The subtitle encoder writes into plain memory instead of filling a packet; writeCaption
    // copies the result from here.
    std::vector<std::uint8_t> subtitleBuffer = std::vector<std::uint8_t>(64 * 1024);

    ~State() {
        video.reset();  // its workers stop before the file goes
        if (file) {
            // avformat_free_context does not close the output, so it is closed first. After finish
            // the pointer is already null and this is skipped. No trailer is written here: a
            // writer dropped without finish leaves an incomplete file.
            if (file->pb) avio_closep(&file->pb);
            avformat_free_context(file);
        }
    }

    void openVideo() {
        VideoSettings settings;
        settings.size = format.size;
        settings.lossless = format.lossless;
        settings.filter = format.filter;
        settings.matroska = format.container == Container::Matroska;
        // Such containers keep the codec's parameter sets once, in the header, so the encoder must
        // put them in its extradata and not in the stream.
        settings.globalHeader = (file->oformat->flags & AVFMT_GLOBALHEADER) != 0;
        // At the refresh rate framePeriod keeps its default of 0/1, which PictureEncoder reads as
        // one refresh. Any other rate is inverted: 30/1 pictures a second gives a period of 1/30
        // s.
        if (!(format.rate == kRefreshRate)) {
            av_reduce(&settings.framePeriod.num, &settings.framePeriod.den, format.rate.den, format.rate.num, INT32_MAX);
        }
        // Segments side by side, each encoder with about three threads of its
        // own: that keeps the cores busier than one encoder with all of them
        // (about twice as fast on 15 cores), as far as memory allows.
        const EncoderPlan plan = planEncoders(format.size, codecFor(format), cores());
        settings.threads = plan.threads;
        settings.lookAhead = plan.lookAhead;
        video = std::make_unique<SegmentedVideo>(settings, plan.workers);

        videoStream = checkMade(avformat_new_stream(file, nullptr));
        // The header is written before any picture arrives, so the codec's description has to be
        // available from the segmented video at this point.
        check(avcodec_parameters_copy(videoStream->codecpar, &video->parameters()), "cannot describe the video stream");
        // Only a request: avformat_write_header may choose another time base. That is why write
        // reads it back from the stream each time.
        videoStream->time_base = video->timeBase();
        videoStream->avg_frame_rate = av_inv_q(video->timeBase());
        videoStream->r_frame_rate = videoStream->avg_frame_rate;
        videoStream->sample_aspect_ratio = video->parameters().sample_aspect_ratio;
    }

    void openAudio() {
        const ContainerInfo& info = containerInfo(format.container);
        const SoundEncoding& encoding = format.lossless ? info.losslessSound : info.sound;
        const AVCodec* codec = findEncoder(std::string(encoding.encoder).c_str());
        audio.reset(checkMade(avcodec_alloc_context3(codec)));
        AVCodecContext& c = *audio;
        c.sample_rate = format.sampleRate;
        c.sample_fmt = av_get_sample_fmt(std::string(encoding.sampleFormat).c_str());
        av_channel_layout_default(&c.ch_layout, format.channels);
        // One tick is one sample, which lets nextSample serve directly as the timestamp.
        c.time_base = AVRational{1, format.sampleRate};
        if (!format.lossless) c.bit_rate = format.aacBitRate;
        if (file->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(&c, codec, nullptr), std::string("cannot open the ") + codec->name + " encoder");
        // Known only once the encoder is open. Zero means that it takes frames of any length.
        if (c.frame_size > 0) soundFrameSize = c.frame_size;

        audioStream = checkMade(avformat_new_stream(file, nullptr));
        audioStream->time_base = c.time_base;
        check(avcodec_parameters_from_context(audioStream->codecpar, &c), "cannot describe the audio stream");

        sound.reset(checkMade(av_frame_alloc()));
        sound->format = c.sample_fmt;
        sound->sample_rate = c.sample_rate;
        // The buffer is sized for a full codec frame from the format, layout and count set here;
        // encodeSoundFrame may later lower the count but must not exceed it.
        sound->nb_samples = soundFrameSize;
        check(av_channel_layout_copy(&sound->ch_layout, &c.ch_layout), "cannot describe the sound");
        check(av_frame_get_buffer(sound.get(), 0), "cannot make a sound buffer");
    }

    // The subtitle encoders take their cues as ASS events and style them by
    // the header's one style; the players draw them in their own.
    void openSubtitles() {
        const AVCodec* codec = findEncoder(std::string(containerInfo(format.container).captions).c_str());
        subtitles.reset(checkMade(avcodec_alloc_context3(codec)));
        AVCodecContext& c = *subtitles;
        // Cue times are in milliseconds, as writeCaption passes them.
        c.time_base = AVRational{1, 1000};
        static constexpr char kAssHeader[] =
            "[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 384\r\nPlayResY: 288\r\n\r\n"
            "[V4+ Styles]\r\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
            "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
            "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\r\n"
            "Style: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\r\n\r\n"
            "[Events]\r\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";
        // The codec context frees this header itself, so it must come from libav's allocator. The
        // copy includes the terminating zero, but the size given below leaves it out.
        c.subtitle_header = static_cast<std::uint8_t*>(checkMade(av_mallocz(sizeof kAssHeader)));
        std::copy_n(kAssHeader, sizeof kAssHeader, reinterpret_cast<char*>(c.subtitle_header));
        c.subtitle_header_size = sizeof kAssHeader - 1;
        if (file->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(&c, codec, nullptr), std::string("cannot open the ") + codec->name + " encoder");
        subtitleStream = checkMade(avformat_new_stream(file, nullptr));
        subtitleStream->time_base = c.time_base;
        check(avcodec_parameters_from_context(subtitleStream->codecpar, &c), "cannot describe the subtitle stream");
    }

    // Encodes one cue lasting from fromMs to toMs and writes it as a packet. toMs must be the
    // later of the two, since the duration is stored unsigned; addCaption sees to that.
    void writeCaption(std::int64_t fromMs, std::int64_t toMs, const std::string& text) {
        // ASS: "ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text", a line break as \N.
        std::string event = "0,0,Default,,0,0,0,,";
        for (const char ch : text) event += ch == '\n' ? std::string("\\N") : std::string(1, ch);
        AVSubtitleRect rect{};
        rect.type = SUBTITLE_ASS;
        // The rectangle only points into the string, so event has to outlive the encode call and
        // must not be changed after this.
        rect.ass = event.data();
        AVSubtitleRect* rects[] = {&rect};
        AVSubtitle cue{};
        cue.num_rects = 1;
        cue.rects = rects;
        // A cue's pts is in microseconds, unlike the packet's: 1500 ms becomes 1,500,000 here and
        // stays 1500 below.
        cue.pts = av_rescale_q(fromMs, AVRational{1, 1000}, AV_TIME_BASE_Q);
        // Counted from the cue's pts, not from the start of the file.
        cue.end_display_time = static_cast<std::uint32_t>(toMs - fromMs);
        const int size = avcodec_encode_subtitle(subtitles.get(), subtitleBuffer.data(),
                                                 static_cast<int>(subtitleBuffer.size()), &cue);
        check(size, "cannot encode a caption");
        // av_new_packet resets the fields without freeing an old payload, so the shared packet is
        // emptied first.
        av_packet_unref(packet.get());
        check(av_new_packet(packet.get(), size), "cannot encode a caption");
        std::copy_n(subtitleBuffer.data(), size, packet->data);
        packet->pts = packet->dts = fromMs;
        packet->duration = toMs - fromMs;
        write(*packet, subtitles->time_base, *subtitleStream);
    }

    // Converts the timestamps from the encoder's time base to the stream's: sample 1024 at 1/48000
    // becomes 21 in a stream that counts milliseconds. The muxer takes over the payload and leaves
    // the packet blank, so the caller can use it again.
    void write(AVPacket& p, AVRational from, AVStream& stream) {
        av_packet_rescale_ts(&p, from, stream.time_base);
        p.stream_index = stream.index;
        check(av_interleaved_write_frame(file, &p), "cannot write");
    }

    void writeVideo(std::vector<PacketPtr> packets) {
        for (auto& p : packets) write(*p, video->timeBase(), *videoStream);
    }

    // Hands one frame (or, with none, the end) to the sound encoder and
    // writes what comes out.
    void encodeSound(AVFrame* frame) {
        check(avcodec_send_frame(audio.get(), frame), "cannot encode the sound");
        // Drains the encoder until it asks for more input or reports its end. Because nothing is
        // left waiting, the next avcodec_send_frame is not refused for a full output queue.
        for (;;) {
            const int got = avcodec_receive_packet(audio.get(), packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            check(got, "cannot encode the sound");
            write(*packet, audio->time_base, *audioStream);
        }
    }

    // Moves the first `samples` sample frames from pendingSamples into the encoder's layout and
    // encodes them. The queue must hold at least that many, and the count may not exceed
    // soundFrameSize.
    void encodeSoundFrame(int samples) {
        // The encoder may still hold a reference to the last frame's buffer; this gives us a fresh
        // one in that case instead of overwriting it.
        check(av_frame_make_writable(sound.get()), "cannot encode the sound");
        sound->nb_samples = samples;
        const int channels = format.channels;
        switch (audio->sample_fmt) {
            case AV_SAMPLE_FMT_S16:
                std::copy_n(pendingSamples.begin(), samples * channels, reinterpret_cast<std::int16_t*>(sound->data[0]));
                break;
            // Planar formats keep each channel in its own plane. With two channels, sample 2 of
            // channel 1 is read from index 2 * 2 + 1 = 5.
            case AV_SAMPLE_FMT_S16P:
                for (int ch = 0; ch < channels; ++ch) {
                    auto* out = reinterpret_cast<std::int16_t*>(sound->data[ch]);
                    for (int i = 0; i < samples; ++i) out[i] = pendingSamples[i * channels + ch];
                }
                break;
            default:  // AV_SAMPLE_FMT_FLTP
                for (int ch = 0; ch < channels; ++ch) {
                    auto* out = reinterpret_cast<float*>(sound->data[ch]);
                    // Scales to -1.0 up to just under 1.0: -32768 gives -1.0 and 16384 gives 0.5.
                    for (int i = 0; i < samples; ++i) out[i] = pendingSamples[i * channels + ch] / 32768.0f;
                }
                break;
        }
        pendingSamples.erase(pendingSamples.begin(), pendingSamples.begin() + samples * channels);
        sound->pts = nextSample;
        nextSample += samples;
        encodeSound(sound.get());
    }
};

MediaWriter::MediaWriter(const std::string& path, const MediaFormat& format) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.format = format;
    // The member initialiser cannot report a failed allocation, so it is checked here before first
    // use.
    checkMade(s.packet.get());
    // Every segment opens encoders of its own and frees them again: large
    // blocks straight from the system, so that they go back to it instead of
    // piling up in the allocator's arenas (a fifth more at the peak).
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // Failures come back as error codes and end in one line of ours; the
    // libraries' own chatter (x264's statistics, say) stays out of stderr.
    av_log_set_level(AV_LOG_QUIET);
    const std::string muxer(containerInfo(format.container).muxer);
    // "file:" so that a colon in the name is never read as a protocol.
    const std::string url = "file:" + path;
    check(avformat_alloc_output_context2(&s.file, nullptr, muxer.c_str(), url.c_str()), "cannot set up the file");
    // The video comes in segments, well behind the sound: wait for it rather
    // than write seconds of sound ahead of it.
    s.file->max_interleave_delta = 0;
    // Streams are numbered in the order they are made: video 0, sound 1, subtitles 2. The file is
    // opened only after all encoders, so an encoder that fails to open does so before the path is
    // written to.
    s.openVideo();
    s.openAudio();
    if (format.captions) s.openSubtitles();
    check(avio_open(&s.file->pb, url.c_str(), AVIO_FLAG_WRITE), "cannot open the file");
    AVDictionary* options = nullptr;
    // The index is complete only at the end; with this flag av_write_trailer rewrites the file to
    // move it to the front, which makes finish take longer.
    if (containerInfo(format.container).indexFirst) av_dict_set(&options, "movflags", "+faststart", 0);
    // The result is kept and checked after the dictionary is freed, since check may throw.
    const int written = avformat_write_header(s.file, &options);
    av_dict_free(&options);
    check(written, "cannot write the file's header");
}

// Defined here because unique_ptr needs the complete State to delete it.
MediaWriter::~MediaWriter() = default;

void MediaWriter::addPicture(ScreenPixels screen, const Palette& palette) {
    State& s = *state_;
    s.video->add(screen, palette);
    // The packets taken here may belong to earlier pictures, and there may be none.
    s.writeVideo(s.video->takeFinishedPackets());
}

void MediaWriter::addSamples(std::span<const std::int16_t> samples) {
    State& s = *state_;
    s.pendingSamples.insert(s.pendingSamples.end(), samples.begin(), samples.end());
    // In interleaved values: 1024 samples of two channels make 2048. If 3000 values are waiting,
    // one frame is encoded and 952 stay for the next call.
    const std::size_t frameValues = static_cast<std::size_t>(s.soundFrameSize) * s.format.channels;
    while (s.pendingSamples.size() >= frameValues) s.encodeSoundFrame(s.soundFrameSize);
}

void MediaWriter::addCaption(double fromSeconds, double toSeconds, const std::string& text) {
    State& s = *state_;
    // Without a subtitle track cues are dropped silently.
    if (!s.subtitles) return;
    const auto from = static_cast<std::int64_t>(std::llround(fromSeconds * 1000));
    // Keeps each cue at least 1 ms long: 1.2001 s to 1.2003 s both round to 1200, so the cue ends
    // at 1201.
    const auto to = std::max(from + 1, static_cast<std::int64_t>(std::llround(toSeconds * 1000)));
    s.writeCaption(from, to, text);
}

void MediaWriter::finish(const std::function<void()>& whileWaiting) {
    State& s = *state_;
    if (s.finished) return;
    // Set before the work, so a second call returns at once even if the first one threw. Nothing
    // may be added after this, because the sound encoder is ended below.
    s.finished = true;
    // The encoders take a shorter last sound frame, so the sound ends where
    // the last refresh does.
    const int left = static_cast<int>(s.pendingSamples.size() / s.format.channels);
    if (left > 0) s.encodeSoundFrame(left);
    // A null frame marks the end and brings out the packets the encoder still held.
    s.encodeSound(nullptr);
    s.writeVideo(s.video->finish(whileWaiting));
    check(av_write_trailer(s.file), "cannot complete the file");
    // Closing flushes the last buffered bytes, so a write error can still surface here; the
    // destructor would ignore it.
    check(avio_closep(&s.file->pb), "cannot write the file");
}

std::uint64_t MediaWriter::picturesWritten() const { return state_->video->picturesAdded(); }

std::uint64_t MediaWriter::picturesEncoded() const { return state_->video->picturesEncoded(); }

}  // namespace vexil::host
