#pragma once
// The BIOS keyboard buffer: 15 keystrokes in the order typed; further ones are
// dropped until a read makes room.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vexil::host {

class KeyBuffer {
public:
    static constexpr std::size_t kCapacity = 15;

    // False when the buffer was full and the keystroke was dropped.
    bool push(std::uint16_t key) {
        if (count_ == kCapacity) return false;
        keys_[(head_ + count_) % kCapacity] = key;
        ++count_;
        return true;
    }
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    std::uint16_t pop() {
        const std::uint16_t key = keys_[head_];
        head_ = (head_ + 1) % kCapacity;
        --count_;
        return key;
    }

private:
    std::array<std::uint16_t, kCapacity> keys_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace vexil::host
