/*
 * Carries out what classifyKeyDown makes of each key and keeps the one pause state, cause_, which
 * also records what began the pause. Keys and focus changes both go through pause() and resume(),
 * which stop and restart the machine and the sound together and then report the change.
 */
#include "host_keys.h"

#include <cstdio>

#include "key_filter.h"

namespace vexil::host {

namespace {

// The sign is always written: 3 gives "volume +3.0 dB".
std::string volumeText(double db) {
    char text[48];
    std::snprintf(text, sizeof text, "volume %+.1f dB", db);
    return text;
}

}  // namespace

HostKeys::HostKeys(DesktopMachine& machine, SoundLevel& level, bool pauseOnFocusLoss, Actions actions)
    : machine_(machine), level_(level), pauseOnFocusLoss_(pauseOnFocusLoss), actions_(std::move(actions)) {}

void HostKeys::keyDown(const SDL_Keysym& key, bool repeat) {
    const KeyAction action = classifyKeyDown(key, repeat);
    switch (action.meaning) {
        case KeyMeaning::Nothing:
            break;
        case KeyMeaning::Keystroke:
            if (paused()) {
                resume();
            } else {
                machine_.pushKeystroke(action.keystroke);
            }
            break;
        case KeyMeaning::Pause:
            if (paused()) {
                resume();
            } else {
                pause(Cause::Key);
            }
            break;
        case KeyMeaning::ToggleFullscreen:
            // This action, saveScreen and pausedChanged may be left empty; tell is called untested
            // and must be set.
            if (actions_.toggleFullscreen) actions_.toggleFullscreen();
            break;
        case KeyMeaning::SaveScreenPicture:
            if (actions_.saveScreen) actions_.saveScreen();
            break;
        case KeyMeaning::ToggleMute:
            actions_.tell(level_.toggleMute() ? "muted" : "sound on, " + volumeText(level_.volumeDb()));
            break;
        case KeyMeaning::VolumeDown:
            actions_.tell(volumeText(level_.quieter()));
            break;
        case KeyMeaning::VolumeUp:
            actions_.tell(volumeText(level_.louder()));
            break;
    }
}

void HostKeys::pause(Cause cause) {
    // The first cause stands: losing the focus during a pause made by key leaves it Cause::Key, so
    // getting the focus back does not end it. No pause begins while the machine is hurrying.
    if (paused() || machine_.hurrying()) return;
    cause_ = cause;
    machine_.pause();
    level_.hold(true);
    actions_.tell("paused; any key goes on");
    if (actions_.pausedChanged) actions_.pausedChanged(true);
}

void HostKeys::resume() {
    if (!paused()) return;
    cause_ = Cause::None;
    // The reverse of the order in pause(): there the machine stops before the sound is held.
    level_.hold(false);
    machine_.resume();
    if (actions_.pausedChanged) actions_.pausedChanged(false);
}

void HostKeys::focusLost() {
    if (pauseOnFocusLoss_) pause(Cause::Focus);
}

void HostKeys::focusGained() {
    if (cause_ == Cause::Focus) resume();
}

}  // namespace vexil::host
