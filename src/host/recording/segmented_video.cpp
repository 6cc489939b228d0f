/*
 * Cuts a run of pictures into segments that worker threads encode in parallel, and hands the
 * packets back in stream order. add() copies each picture into the segment being filled, while a
 * worker may already be encoding that segment's earlier ones. One mutex guards the segments and
 * flags, and one condition variable serves the waits of both sides. An exception in a worker is
 * kept as text and thrown from the caller's next add(), takeFinishedPackets() or finish().
 * finish() comes after the last add().
 */
#include "segmented_video.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace vexil::host {

SegmentedVideo::SegmentedVideo(const VideoSettings& settings, int workers)
    : settings_(settings),
      parameters_(checkMade(avcodec_parameters_alloc()), [](AVCodecParameters* p) { avcodec_parameters_free(&p); }),
      workers_(std::max(1, workers)) {
    // Set before any encoder is made, since they are all built from this copy of the settings.
    settings_.keyInterval = static_cast<int>(kSegmentPictures);
    firstEncoder_ = std::make_unique<PictureEncoder>(settings_);
    check(avcodec_parameters_from_context(parameters_.get(), &firstEncoder_->context()),
          "cannot describe the video stream");
    // Copied now, because a worker later moves firstEncoder_ into the first segment and destroys
    // it there.
    timeBase_ = firstEncoder_->context().time_base;
    try {
        for (int i = 0; i < workers_; ++i) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error& e) {
        // The ones that did start must be stopped and joined here: the
        // destructor does not run for an object that was never made.
        stopAndJoin();
        throw std::runtime_error(std::string("cannot start the video encoders' threads: ") + e.what());
    }
}

SegmentedVideo::~SegmentedVideo() { stopAndJoin(); }

// Abandons unfinished segments: a worker leaves at its next wait, after the encoder call it is in.
// The flag is set under the mutex so that a worker about to sleep cannot miss it.
void SegmentedVideo::stopAndJoin() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (auto& t : threads_) t.join();
    threads_.clear();
}

// Call with the mutex held. The failure is never cleared, so later calls throw as well.
void SegmentedVideo::throwIfFailed() {
    if (!failure_.empty()) throw std::runtime_error(failure_);
}

void SegmentedVideo::add(ScreenPixels screen, const Palette& palette) {
    std::unique_lock lock(mutex_);
    throwIfFailed();
    if (!filling_ || filling_->pictures.size() == kSegmentPictures) {
        // Without this the segment's worker would wait for another picture instead of flushing.
        if (filling_) filling_->closed = true;
        changed_.notify_all();
        // At most one unfinished segment per worker, so the pictures held stay
        // within workers x kSegmentPictures.
        changed_.wait(lock, [&] {
            const auto open = std::count_if(segments_.begin(), segments_.end(), [](const auto& s) { return !s->done; });
            return open < workers_ || !failure_.empty();
        });
        throwIfFailed();
        auto segment = std::make_unique<Segment>();
        segment->first = static_cast<std::int64_t>(added_);
        segment->pictures.reserve(kSegmentPictures);
        filling_ = segment.get();
        segments_.push_back(std::move(segment));
    }
    Snapshot& snapshot = filling_->pictures.emplace_back();
    std::memcpy(snapshot.screen.data(), screen.data(), kScreenBytes);
    snapshot.palette = palette;
    ++added_;
    lock.unlock();
    // Workers and the caller wait on the same variable for different things, so waking just one
    // could wake the wrong one.
    changed_.notify_all();
}

// Stops at the first unfinished segment: if 1 is done but 0 is not, nothing is returned until 0 is
// done, and then both come in order.
std::vector<PacketPtr> SegmentedVideo::takeFinishedLocked() {
    std::vector<PacketPtr> packets;
    while (!segments_.empty() && segments_.front()->done) {
        auto& done = segments_.front()->packets;
        std::move(done.begin(), done.end(), std::back_inserter(packets));
        segments_.pop_front();
    }
    return packets;
}

std::vector<PacketPtr> SegmentedVideo::takeFinishedPackets() {
    std::lock_guard lock(mutex_);
    throwIfFailed();
    return takeFinishedLocked();
}

std::vector<PacketPtr> SegmentedVideo::finish(const std::function<void()>& whileWaiting) {
    std::unique_lock lock(mutex_);
    if (filling_) filling_->closed = true;
    filling_ = nullptr;
    changed_.notify_all();
    // Also true at once when no picture was ever added, so finish() then returns an empty list
    // without calling whileWaiting.
    const auto over = [&] {
        return !failure_.empty() ||
               std::all_of(segments_.begin(), segments_.end(), [](const auto& s) { return s->done; });
    };
    while (!changed_.wait_for(lock, std::chrono::milliseconds(100), over)) {
        // Released so that the workers can go on while the callback runs.
        lock.unlock();
        whileWaiting();
        lock.lock();
    }
    throwIfFailed();
    return takeFinishedLocked();
}

void SegmentedVideo::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        Segment* next = nullptr;
        changed_.wait(lock, [&] {
            const auto free = std::find_if(segments_.begin(), segments_.end(), [](const auto& s) { return !s->taken; });
            next = free == segments_.end() ? nullptr : free->get();
            return stopping_ || next;
        });
        if (stopping_) return;
        // Marked under the same lock that found it, so no two workers get one segment.
        next->taken = true;
        if (next->first == 0) next->encoder = std::move(firstEncoder_);
        try {
            encodeSegment(*next, lock);
        } catch (const std::exception& e) {
            // The exception may come from encoding, which runs unlocked, but failure_ and the
            // segment need the mutex.
            if (!lock.owns_lock()) lock.lock();
            if (failure_.empty()) failure_ = e.what();
            next->done = true;
        }
        // The lock has been held since done was set, so the caller cannot yet have removed and
        // destroyed this segment.
        next->pictures = {};
        changed_.notify_all();
    }
}

// Called and left with the lock held; encodes without it.
void SegmentedVideo::encodeSegment(Segment& segment, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    if (!segment.encoder) {
        segment.encoder = std::make_unique<PictureEncoder>(settings_);
        // Joined segments must agree on the stream's parameter sets.
        const AVCodecContext& mine = segment.encoder->context();
        // Compared byte for byte, because the stream's one header describes the first encoder.
        if (mine.extradata_size != parameters_->extradata_size ||
            (mine.extradata_size > 0 && std::memcmp(mine.extradata, parameters_->extradata, mine.extradata_size) != 0)) {
            throw std::runtime_error("the video encoders disagree on the stream's parameters");
        }
    }
    std::vector<PacketPtr> packets;
    for (std::size_t i = 0;; ++i) {
        lock.lock();
        changed_.wait(lock, [&] { return stopping_ || i < segment.pictures.size() || segment.closed; });
        if (stopping_) return;
        // Closing alone does not end the loop: a segment closed with 3 pictures still encodes 0, 1
        // and 2, and is over at i = 3.
        const bool over = i == segment.pictures.size();
        // Usable after unlocking, since add() only appends within the reserved room and this
        // worker alone clears the pictures.
        const Snapshot* picture = over ? nullptr : &segment.pictures[i];
        lock.unlock();
        if (over) break;
        // Numbered across the whole run: picture 5 of the segment starting at 512 is 517.
        segment.encoder->encode(picture->screen, picture->palette, segment.first + static_cast<std::int64_t>(i), packets);
        ++encoded_;
    }
    // Draws out the packets the encoder still holds back; the encoder is then freed before the
    // lock is taken.
    segment.encoder->flush(packets);
    segment.encoder.reset();
    lock.lock();
    segment.packets = std::move(packets);
    segment.done = true;
}

}  // namespace vexil::host
