#pragma once
// The video encoded in segments side by side. A single H.264 encoder cannot
// keep many cores busy on pictures this large, so the run is cut into
// segments of kSegmentPictures refreshes, each beginning with a key frame and
// encoded by an encoder of its own on a worker thread. All encoders share
// their settings and so their parameter sets, and the segments' packets,
// joined in order, are one stream.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "picture_encoder.h"

namespace vexil::host {

class SegmentedVideo {
public:
    static constexpr std::size_t kSegmentPictures = 256;  // 3.65 s

    // `workers` encoders at a time, each with settings.threads threads. Throws
    // std::runtime_error when the encoder cannot open.
    SegmentedVideo(const VideoSettings& settings, int workers);
    ~SegmentedVideo();
    SegmentedVideo(const SegmentedVideo&) = delete;
    SegmentedVideo& operator=(const SegmentedVideo&) = delete;

    // What every segment's encoder makes, for the stream's header.
    const AVCodecParameters& parameters() const { return *parameters_; }
    AVRational timeBase() const { return timeBase_; }

    // The screen of the next refresh. Waits while every worker has a segment
    // that is not finished; throws std::runtime_error when an encoder failed.
    void add(ScreenPixels screen, const Palette& palette);
    // Packets of the segments finished so far, in stream order; waits for
    // none.
    std::vector<PacketPtr> takeFinishedPackets();
    // No more pictures: waits for every segment and returns the rest, calling
    // `whileWaiting` about ten times a second.
    std::vector<PacketPtr> finish(const std::function<void()>& whileWaiting);

    std::uint64_t picturesAdded() const { return added_; }
    std::uint64_t picturesEncoded() const { return encoded_.load(); }

private:
    struct Snapshot {
        std::array<std::uint8_t, kScreenBytes> screen;
        Palette palette;
    };
    struct Segment {
        std::int64_t first = 0;          // refresh of its first picture
        std::vector<Snapshot> pictures;  // room for all reserved, so they never move
        bool closed = false;             // no more pictures will come
        bool taken = false;              // a worker encodes it
        bool done = false;               // all its packets are there
        std::vector<PacketPtr> packets;
        std::unique_ptr<PictureEncoder> encoder;
    };

    void stopAndJoin();
    void work();
    void encodeSegment(Segment& segment, std::unique_lock<std::mutex>& lock);
    std::vector<PacketPtr> takeFinishedLocked();
    void throwIfFailed();

    VideoSettings settings_;
    std::unique_ptr<PictureEncoder> firstEncoder_;  // made early for its parameters
    std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)> parameters_;
    AVRational timeBase_{};
    int workers_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Segment>> segments_;  // in stream order, until their packets are taken
    Segment* filling_ = nullptr;
    bool stopping_ = false;
    std::string failure_;
    std::uint64_t added_ = 0;
    std::atomic<std::uint64_t> encoded_{0};
    std::vector<std::thread> threads_;
};

}  // namespace vexil::host
