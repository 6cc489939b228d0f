/*
 * Both calls return a view of one static stream holding only end-of-text.
 */
#include "text/intro_texts.h"

#include <array>

namespace vexil {

namespace {
constexpr std::array<std::uint8_t, 1> kEmpty{TextControl::kEndOfText};
}

TextStream introPages() { return kEmpty; }
TextStream endScreenText() { return kEmpty; }

}  // namespace vexil
