#pragma once
// What the listener hears of the music on the desktop: a volume in dB from
// the song's own level (-60 .. +12, 3 dB a key), mute, and the hold of a
// pause. It is a gain on the samples after the emulator, so what the song
// writes to the chip never changes. A change of gain is spread over one
// buffer, so that it never clicks; a hold lets that buffer fade out and then
// renders nothing more, so the song stands still until the hold ends.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vexil::host {

// The gain of so many dB as a factor in 1/65,536ths; 0 dB is exactly 65,536.
std::uint32_t gainFactor(double db);

// Multiplies interleaved samples by a gain moving from `from` to `to` (both
// in 1/65,536ths) across the block, frame by frame, clipping to 16 bits.
void applyGain(std::int16_t* interleavedStereo, std::size_t frames, std::uint32_t from, std::uint32_t to);

class SoundLevel {
public:
    static constexpr double kStepDb = 3.0;

    explicit SoundLevel(double volumeDb);

    // --- the display thread ---
    // Each returns the volume now; both unmute, as a desktop's volume keys do.
    double louder();
    double quieter();
    bool toggleMute();
    void hold(bool held) { held_.store(held, std::memory_order_relaxed); }
    double volumeDb() const { return volumeDb_; }
    bool muted() const { return muted_.load(std::memory_order_relaxed); }

    // --- the audio thread ---
    // Fills `frames` with what `renderMusic(samples, frames)` makes, at the level.
    template <typename RenderMusic>
    void render(std::int16_t* interleavedStereo, std::size_t frames, RenderMusic&& renderMusic) {
        const bool held = held_.load(std::memory_order_relaxed);
        const std::uint32_t target = held || muted() ? 0 : gain_.load(std::memory_order_relaxed);
        if (held && applied_ == 0) {
            std::memset(interleavedStereo, 0, frames * 2 * sizeof(std::int16_t));
            return;
        }
        renderMusic(interleavedStereo, frames);
        applyGain(interleavedStereo, frames, applied_, target);
        applied_ = target;
    }

private:
    void setVolume(double db);

    double volumeDb_;  // display thread
    std::atomic<std::uint32_t> gain_;
    std::atomic<bool> muted_{false};
    std::atomic<bool> held_{false};
    std::uint32_t applied_;  // audio thread: the gain the last buffer ended at
};

}  // namespace vexil::host
