#pragma once
// What a key-down event means to the desktop host: a keystroke for the BIOS
// buffer, one of the host's own keys (Alt+Enter and F11: full screen; F12: a
// picture of the screen), or nothing (a modifier pressed alone).
#include <SDL.h>

#include <cstdint>

namespace vexil::host {

enum class KeyMeaning { Nothing, Keystroke, ToggleFullscreen, SaveScreenPicture };

struct KeyAction {
    KeyMeaning meaning = KeyMeaning::Nothing;
    // Scan code in the high byte, character (or 0) in the low byte, as the
    // BIOS forms them; the intro never looks at the value.
    std::uint16_t keystroke = 0;
};

// Auto-repeated key-downs make keystrokes too, as the BIOS's typematic does;
// a repeated host key does nothing, so holding F11 does not flicker.
KeyAction classifyKeyDown(const SDL_Keysym& key, bool repeat);

}  // namespace vexil::host
