/*
 * Sorts a key-down by trying the host's own keys first, then dropping lone modifiers and unknown
 * keys; what is left becomes a keystroke. The order matters, since Alt+Enter or Ctrl+M would
 * otherwise pass as plain keystrokes.
 */
#include "key_filter.h"

namespace vexil::host {

namespace {

bool isModifierAlone(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:  // AltGr on many layouts
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

bool isFullscreenToggle(const SDL_Keysym& key) {
    if (key.sym == SDLK_F11) return true;
    const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
    return enter && (key.mod & KMOD_ALT) != 0;
}

// The volume and mute keys, with Ctrl held.
KeyMeaning soundKey(const SDL_Keysym& key) {
    // KMOD_CTRL covers both Ctrl keys. Nothing here means only "not a sound key", and the caller
    // goes on classifying.
    if ((key.mod & KMOD_CTRL) == 0) return KeyMeaning::Nothing;
    switch (key.sym) {
        case SDLK_m:
            return KeyMeaning::ToggleMute;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return KeyMeaning::VolumeDown;
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
            return KeyMeaning::VolumeUp;
        default:
            return KeyMeaning::Nothing;
    }
}

}  // namespace

KeyAction classifyKeyDown(const SDL_Keysym& key, bool repeat) {
    if (isFullscreenToggle(key)) {
        // A repeat is answered here as Nothing; falling through would send a held Alt+Enter to the
        // intro.
        return {repeat ? KeyMeaning::Nothing : KeyMeaning::ToggleFullscreen, 0};
    }
    if (key.sym == SDLK_F12) return {repeat ? KeyMeaning::Nothing : KeyMeaning::SaveScreenPicture, 0};
    if (key.sym == SDLK_PAUSE) return {repeat ? KeyMeaning::Nothing : KeyMeaning::Pause, 0};
    if (const KeyMeaning sound = soundKey(key); sound != KeyMeaning::Nothing) {
        return {repeat && sound == KeyMeaning::ToggleMute ? KeyMeaning::Nothing : sound, 0};
    }
    if (isModifierAlone(key.sym)) return {};
    // Both must be unknown: a key with a scan code but no symbol still makes a keystroke, with
    // character 0.
    if (key.sym == SDLK_UNKNOWN && key.scancode == SDL_SCANCODE_UNKNOWN) return {};
    const auto scan = static_cast<std::uint16_t>(key.scancode & 0xFF);
    // SDL gives keys without a character, such as the arrows, symbols far above 0x7F; they get 0.
    const auto character = static_cast<std::uint16_t>(key.sym >= 0 && key.sym < 0x80 ? key.sym : 0);
    // The A key, SDL scan code 4 and symbol 0x61, gives 0x0461.
    return {KeyMeaning::Keystroke, static_cast<std::uint16_t>(scan << 8 | character)};
}

}  // namespace vexil::host
