#pragma once
// The two console messages, each ended by the '$' that DOS's string output
// stops at.
#include <array>
#include <cstddef>

namespace vexil {

inline constexpr std::size_t kNoCardMessageBytes = 159;
inline constexpr std::size_t kFarewellMessageBytes = 1490;

extern const std::array<char, kNoCardMessageBytes> NoCardMessage;
extern const std::array<char, kFarewellMessageBytes> FarewellMessage;

}  // namespace vexil
