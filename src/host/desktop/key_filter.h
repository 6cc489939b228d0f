#pragma once
// What a key-down event means to the desktop host: a keystroke for the BIOS
// buffer, one of the host's own keys, or nothing (a modifier pressed alone).
// The host's keys: Alt+Enter and F11 full screen, F12 a picture of the
// screen, Pause, and with Ctrl held M (mute), minus and plus or equals (the
// volume, on the main keys or the keypad). Every plain keystroke, and every
// other one with Ctrl, stays the intro's.
#include <SDL.h>

#include <cstdint>

namespace vexil::host {

enum class KeyMeaning {
    Nothing,
    Keystroke,
    ToggleFullscreen,
    SaveScreenPicture,
    Pause,
    ToggleMute,
    VolumeDown,
    VolumeUp,
};

struct KeyAction {
    KeyMeaning meaning = KeyMeaning::Nothing;
    // Scan code in the high byte, character (or 0) in the low byte, as the
    // BIOS forms them; the intro never looks at the value.
    std::uint16_t keystroke = 0;
};

// Auto-repeated key-downs make keystrokes too, as the BIOS's typematic does;
// a repeated host key does nothing, so holding F11 does not flicker, except
// the volume keys, which go on stepping while held.
KeyAction classifyKeyDown(const SDL_Keysym& key, bool repeat);

}  // namespace vexil::host
