#pragma once
// The display thread's keyboard and focus. The host's own keys act here and
// never reach the intro; every other keystroke goes into the machine's BIOS
// buffer, except the one that ends a pause, which a PC's Pause key swallowed
// too. A pause holds the intro's time and the music together.
#include <SDL.h>

#include <functional>
#include <string>

#include "desktop_machine.h"
#include "sound_level.h"

namespace vexil::host {

class HostKeys {
public:
    struct Actions {
        std::function<void()> toggleFullscreen;
        std::function<void()> saveScreen;
        // One line for the user about what a key did.
        std::function<void(const std::string&)> tell;
        // A pause began (true) or ended (false).
        std::function<void(bool)> pausedChanged;
    };

    HostKeys(DesktopMachine& machine, SoundLevel& level, bool pauseOnFocusLoss, Actions actions);

    void keyDown(const SDL_Keysym& key, bool repeat);
    // Losing the focus pauses only when asked for; getting it back ends
    // only a pause that the focus began.
    void focusLost();
    void focusGained();
    void resume();
    bool paused() const { return cause_ != Cause::None; }

private:
    enum class Cause { None, Key, Focus };
    void pause(Cause cause);

    DesktopMachine& machine_;
    SoundLevel& level_;
    bool pauseOnFocusLoss_;
    Actions actions_;
    Cause cause_ = Cause::None;
};

}  // namespace vexil::host
