#pragma once
// The hand-over of the visible screen from the intro's thread to the thread
// that shows it: the intro publishes VideoMemory and the palette at every
// refresh; the display takes the latest one whenever it draws.
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "host/pc/vga_palette.h"
#include "machine/video_memory.h"

namespace vexil::host {

struct ScreenPicture {
    std::array<std::uint8_t, kScreenBytes> pixels{};
    Palette palette{};
    bool operator==(const ScreenPicture& other) const {
        return std::memcmp(pixels.data(), other.pixels.data(), pixels.size()) == 0 && palette == other.palette;
    }
};

class ScreenMailbox {
public:
    void publish(const VideoMemory& video, const Palette& palette) {
        std::lock_guard lock(mutex_);
        std::memcpy(latest_.pixels.data(), video.pixels.data(), kScreenBytes);
        latest_.palette = palette;
        ++serial_;
    }

    // Publishes only when the screen differs from the latest picture.
    bool publishIfChanged(const VideoMemory& video, const Palette& palette) {
        std::lock_guard lock(mutex_);
        if (latest_.palette == palette &&
            std::memcmp(latest_.pixels.data(), video.pixels.data(), kScreenBytes) == 0) {
            return false;
        }
        std::memcpy(latest_.pixels.data(), video.pixels.data(), kScreenBytes);
        latest_.palette = palette;
        ++serial_;
        return true;
    }

    // Copies the latest picture into `out` when it is newer than `seenSerial`.
    bool takeIfNewer(std::uint64_t& seenSerial, ScreenPicture& out) {
        std::lock_guard lock(mutex_);
        if (serial_ == seenSerial) return false;
        out = latest_;
        seenSerial = serial_;
        return true;
    }

private:
    std::mutex mutex_;
    ScreenPicture latest_;
    std::uint64_t serial_ = 0;
};

}  // namespace vexil::host
