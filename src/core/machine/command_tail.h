#pragma once
// What DOS keeps of the command line after the program's name: a length byte,
// that many characters and the CR that closes every tail (not counted).
#include <array>
#include <cstdint>

namespace vexil {

struct CommandTail {
    static constexpr int kMaxLength = 126;  // 127 bytes with the closing CR
    std::uint8_t length = 0;
    std::array<std::uint8_t, 128> text{0x0D};  // characters, then CR
};

}  // namespace vexil
