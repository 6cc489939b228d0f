#pragma once
// Bytes typed one at a time: 0 newline, 1 end of page, 255 end of text (back
// to the first byte), any other byte a character.
#include <cstdint>
#include <span>

namespace vexil {

using TextStream = std::span<const std::uint8_t>;

namespace TextControl {
inline constexpr std::uint8_t kNewline = 0;
inline constexpr std::uint8_t kEndOfPage = 1;
inline constexpr std::uint8_t kEndOfText = 255;
}  // namespace TextControl

}  // namespace vexil
