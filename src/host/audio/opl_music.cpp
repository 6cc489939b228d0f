#include "host/audio/opl_music.h"

#include <adplug/hsc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "host/audio/module_provider.h"

namespace vexil::host {

// The requests the intro has made since render() last looked. Later ones
// override earlier ones: a start includes a stop, a stop cancels a pending
// start and fade.
struct OplMusic::Mailbox {
    bool start = false;
    bool fade = false;
    bool stop = false;
    std::array<std::uint8_t, kMusicModuleBytes> module{};
};

unsigned emulatorRateFor(OplEmulator emulator, unsigned outputRate) {
    const unsigned native = oplEmulatorInfo(emulator).nativeRate;
    return native != 0 ? native : outputRate;
}

OplMusic::OplMusic(Config config)
    : emulatorKind_(config.emulator),
      sampleRate_(config.sampleRate),
      cardPresent_(config.cardPresent),
      mailbox_(std::make_unique<Mailbox>()),
      chip_(makeOplEmulator(config.emulator, emulatorRateFor(config.emulator, config.sampleRate))),
      filter_(*chip_),
      player_(std::make_unique<ChscPlayer>(&filter_)),
      gain_(oplEmulatorInfo(config.emulator).gain),
      clock_(config.sampleRate) {
    const unsigned chipRate = emulatorRateFor(config.emulator, config.sampleRate);
    if (chipRate != config.sampleRate) resampler_ = std::make_unique<Resampler>(chipRate, config.sampleRate);
    filter_.init();
}

OplMusic::~OplMusic() = default;

bool OplMusic::detect() { return cardPresent_.load(std::memory_order_relaxed); }

void OplMusic::start(MusicModule module, bool, bool) {
    // The replay always runs inside the tick and the tick has nothing to
    // chain to here, so both flags are met by construction.
    const std::lock_guard lock(mailboxLock_);
    std::memcpy(mailbox_->module.data(), module.data(), module.size());
    mailbox_->start = true;
    mailbox_->fade = false;
    mailbox_->stop = false;
    callerState_.start();
    requestWaiting_.store(true, std::memory_order_release);
}

void OplMusic::fadeOut() {
    const std::lock_guard lock(mailboxLock_);
    if (!callerState_.fadeOut()) return;
    mailbox_->fade = true;
    requestWaiting_.store(true, std::memory_order_release);
}

void OplMusic::stop() {
    const std::lock_guard lock(mailboxLock_);
    if (!callerState_.stop()) return;
    mailbox_->start = false;
    mailbox_->fade = false;
    mailbox_->stop = true;
    requestWaiting_.store(true, std::memory_order_release);
}

void OplMusic::takeRequests() {
    if (!requestWaiting_.load(std::memory_order_acquire)) return;
    const std::unique_lock lock(mailboxLock_, std::try_to_lock);
    if (!lock.owns_lock()) return;  // the intro is writing one: next time
    Mailbox& m = *mailbox_;
    if (m.stop || m.start) {
        if (state_ != MusicState::Idle) {
            filter_.silence();
            // Ken's emulator takes a release rate only at key-on, so its
            // notes would ring on: once the chip's own fastest release is
            // over, the chip is reset, and every emulator is silent.
            resetAtFrame_ = frames_ + sampleRate_ / 100;
        }
        state_ = MusicState::Idle;
    }
    if (m.start) {
        filter_.setFadeStep(0);
        const ModuleProvider provider(m.module.data(), m.module.size());
        // load() copies the module and rewinds to position 0, row 0: the
        // chip is reset and the first nine instruments are set.
        resetAtFrame_ = kNoReset;  // load() resets the chip itself
        if (player_->load("song.hsc", provider)) {
            state_ = MusicState::Playing;
            songTicks_ = 0;
        }
    }
    if (m.fade && state_ == MusicState::Playing) state_ = MusicState::Fading;
    m.start = m.fade = m.stop = false;
    requestWaiting_.store(false, std::memory_order_relaxed);
    publish();
}

void OplMusic::tick() {
    ++ticks_;
    if (state_ == MusicState::Idle) return;
    if (state_ == MusicState::Fading) filter_.setFadeStep(filter_.fadeStep() + 1);
    // update() reports the song's end once it has looped; it loops on all
    // the same, through the order list's end mark back to position 0.
    player_->update();
    ++songTicks_;
}

void OplMusic::render(std::int16_t* out, std::size_t frames) {
    takeRequests();
    while (frames > 0) {
        std::uint64_t n = std::min<std::uint64_t>(frames, clock_.framesToTick());
        if (resetAtFrame_ != kNoReset) n = std::min(n, resetAtFrame_ - frames_);
        renderChip(out, static_cast<std::size_t>(n));
        out += 2 * n;
        frames -= n;
        frames_ += n;
        if (frames_ == resetAtFrame_) {
            filter_.init();
            resetAtFrame_ = kNoReset;
        }
        if (clock_.advance(n)) {
            tick();
            takeRequests();
        }
    }
    publish();
}

void OplMusic::renderChip(std::int16_t* out, std::size_t frames) {
    if (!resampler_) {
        filter_.update(out, static_cast<int>(frames));
    } else {
        resampler_->produce(out, frames,
                            [this](std::int16_t* in, std::size_t n) { filter_.update(in, static_cast<int>(n)); });
    }
    if (gain_ != 1.0f) applyGain(out, frames);
}

void OplMusic::applyGain(std::int16_t* out, std::size_t frames) const {
    for (std::size_t i = 0; i < 2 * frames; ++i) {
        const long scaled = std::lround(static_cast<float>(out[i]) * gain_);
        out[i] = static_cast<std::int16_t>(std::clamp<long>(scaled, INT16_MIN, INT16_MAX));
    }
}

void OplMusic::publish() {
    publishedFrames_.store(frames_, std::memory_order_relaxed);
    publishedTicks_.store(ticks_, std::memory_order_relaxed);
    publishedSongTicks_.store(songTicks_, std::memory_order_relaxed);
    publishedState_.store(state_, std::memory_order_relaxed);
    publishedOrder_.store(player_->getorder(), std::memory_order_relaxed);
    publishedRow_.store(player_->getrow(), std::memory_order_relaxed);
    publishedFadeStep_.store(filter_.fadeStep(), std::memory_order_relaxed);
}

OplMusic::Progress OplMusic::progress() const {
    Progress p;
    p.frames = publishedFrames_.load(std::memory_order_relaxed);
    p.ticks = publishedTicks_.load(std::memory_order_relaxed);
    p.songTicks = publishedSongTicks_.load(std::memory_order_relaxed);
    p.state = publishedState_.load(std::memory_order_relaxed);
    p.order = publishedOrder_.load(std::memory_order_relaxed);
    p.row = publishedRow_.load(std::memory_order_relaxed);
    p.fadeStep = publishedFadeStep_.load(std::memory_order_relaxed);
    return p;
}

}  // namespace vexil::host
