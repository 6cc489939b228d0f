#pragma once
// The music kit's states as the intro sees them, the same for every host:
// idle (at first and after stop), playing (after start), fading (after
// fadeOut while playing, until stop or start).
#include <cstdint>

namespace vexil::host {

enum class MusicState : std::uint8_t { Idle, Playing, Fading };

class MusicStateMachine {
public:
    MusicState state() const { return state_; }

    // Each returns whether the call changes the song, so that a host passes
    // on only those: start always does, fadeOut only while playing, stop
    // only while playing or fading.
    bool start() {
        state_ = MusicState::Playing;
        return true;
    }
    bool fadeOut() {
        if (state_ != MusicState::Playing) return false;
        state_ = MusicState::Fading;
        return true;
    }
    bool stop() {
        if (state_ == MusicState::Idle) return false;
        state_ = MusicState::Idle;
        return true;
    }

private:
    MusicState state_ = MusicState::Idle;
};

}  // namespace vexil::host
