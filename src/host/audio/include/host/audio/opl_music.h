#pragma once
// The intro's music kit on this machine: libadplug's HSC replay driving an
// emulated OPL2 chip, the song advanced once per PC timer tick of sample
// time.
//
// Threads. The four MusicPlayer operations (and setCardPresent) are called
// from the intro's thread; render() is called from the audio thread (an
// audio callback), or from the same thread as the intro (the virtual
// machine). The operations only leave a request in a small mailbox and
// return at once; render() picks the request up at the start of each call
// and again after each tick, with a try-lock that never waits. No lock is
// held while samples are made, so the audio thread never waits for the
// intro, and the intro waits at most for one request to be taken over.
// Everything the chip and the replay hold belongs to the audio thread.
//
// Timing. The song advances exactly once per tick of 1,193,182 / 65,536 Hz
// of sample time, counted from the first frame this object ever rendered
// (a free-running timer, as the PC's is): tick k falls after frame
// ceil(k x rate x 65,536 / 1,193,182). A request made between two render()
// calls takes effect at the first frame of the next call; the song's first
// row plays at the first tick after that.
//
// States: idle (at construction and after stop), playing (after start),
// fading (after fadeOut while playing, until stop or start).
//   start    from any state: a playing song is stopped first; the module
//            is copied, so the caller's bytes may change afterwards; the
//            song plays from position 0, row 0, and loops for ever.
//   fadeOut  only while playing: each tick from then on turns the volume
//            down one more OPL level step (0.75 dB), 63 ticks to the
//            quietest level, where it stays while the song plays on.
//   stop     only while playing or fading: every channel is keyed off with
//            the fastest release, and 10 ms later the chip is reset, so
//            the output is 0 from then on whatever the emulator; idle.
//            While idle, stop does nothing.
//   detect   found or not found, as the host decides (setCardPresent).
//
// Output: interleaved stereo, 16-bit signed, at the rate given (see
// emulatorRateFor for how each emulator gets there). The OPL2 has one
// output, so both sides carry the same signal (Nuked's, once resampled,
// exactly; its two sides at the chip's rate differ by its timing alone).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "host/audio/music_state.h"
#include "host/audio/opl_emulator.h"
#include "host/audio/opl_fade_filter.h"
#include "host/audio/resampler.h"
#include "host/audio/tick_clock.h"
#include "machine/music_player.h"

class ChscPlayer;

namespace vexil::host {

// The output rate the hosts use.
inline constexpr unsigned kMusicSampleRate = 48'000;
// The rate the emulator runs at for an output rate: its native rate, if it
// has one (see the emulators' table).
unsigned emulatorRateFor(OplEmulator emulator, unsigned outputRate);

class OplMusic final : public MusicPlayer {
public:
    struct Config {
        OplEmulator emulator = kDefaultOplEmulator;
        unsigned sampleRate = kMusicSampleRate;
        bool cardPresent = true;  // what detect() reports
    };

    // What render() has done so far; any thread may look.
    struct Progress {
        std::uint64_t frames = 0;     // frames rendered since construction
        std::uint64_t ticks = 0;      // timer ticks since construction
        std::uint64_t songTicks = 0;  // ticks the current song has advanced
        MusicState state = MusicState::Idle;
        unsigned order = 0;  // song position that plays next
        unsigned row = 0;    // row that plays next
        int fadeStep = 0;    // 0 (the song's own levels) .. 63 (quietest)
    };

    explicit OplMusic(Config config);
    ~OplMusic() override;
    OplMusic(const OplMusic&) = delete;
    OplMusic& operator=(const OplMusic&) = delete;

    // Intro thread.
    bool detect() override;
    void start(MusicModule module, bool playInTick, bool chainTick) override;
    void fadeOut() override;
    void stop() override;
    // Host: whether detect() finds a card (e.g. whether audio output opened).
    void setCardPresent(bool present) { cardPresent_.store(present, std::memory_order_relaxed); }

    // Audio thread: fills frames x 2 samples (left, right, left, ...).
    void render(std::int16_t* interleavedStereo, std::size_t frames);

    Progress progress() const;
    unsigned sampleRate() const { return sampleRate_; }
    OplEmulator emulator() const { return emulatorKind_; }

private:
    struct Mailbox;

    void takeRequests();
    void tick();
    void publish();
    void renderChip(std::int16_t* out, std::size_t frames);
    void applyGain(std::int16_t* out, std::size_t frames) const;

    const OplEmulator emulatorKind_;
    const unsigned sampleRate_;
    std::atomic<bool> cardPresent_;

    // Intro side: the state the caller sees, and its requests.
    MusicStateMachine callerState_;
    std::mutex mailboxLock_;
    std::unique_ptr<Mailbox> mailbox_;  // guarded by mailboxLock_
    std::atomic<bool> requestWaiting_{false};

    // Audio side.
    std::unique_ptr<Copl> chip_;
    OplFadeFilter filter_;
    std::unique_ptr<ChscPlayer> player_;
    std::unique_ptr<Resampler> resampler_;  // when the chip runs at another rate
    const float gain_;
    TickClock clock_;
    MusicState state_ = MusicState::Idle;
    std::uint64_t frames_ = 0;
    std::uint64_t ticks_ = 0;
    std::uint64_t songTicks_ = 0;
    static constexpr std::uint64_t kNoReset = UINT64_MAX;
    std::uint64_t resetAtFrame_ = kNoReset;  // the chip's reset after a stop

    // Published by the audio side.
    std::atomic<std::uint64_t> publishedFrames_{0};
    std::atomic<std::uint64_t> publishedTicks_{0};
    std::atomic<std::uint64_t> publishedSongTicks_{0};
    std::atomic<MusicState> publishedState_{MusicState::Idle};
    std::atomic<unsigned> publishedOrder_{0};
    std::atomic<unsigned> publishedRow_{0};
    std::atomic<int> publishedFadeStep_{0};
};

}  // namespace vexil::host
