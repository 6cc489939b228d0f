#pragma once
// The intro's music kit on a web page: the calls go to the page's
// AudioWorklet, where libadplug's HSC replay and the OPL emulator render the
// song ahead into a ring buffer, one tick per 1/18.2 s of sample time. The
// sound card is always there: where the browser gives no sound, the show
// plays silently, as `vexil N` plays it on a PC without a card, and the page
// says why.
#include "host/audio/music_state.h"
#include "machine/music_player.h"
#include "web_machine.h"

namespace vexil::web {

class WebMusicPlayer final : public MusicPlayer {
public:
    explicit WebMusicPlayer(WebMachine& machine) : machine_(machine) {}

    bool detect() override {
        machine_.openAudio();
        return true;
    }
    void start(MusicModule module, bool playInTick, bool chainTick) override;
    void fadeOut() override;
    void stop() override;

private:
    WebMachine& machine_;
    host::MusicStateMachine state_;
};

}  // namespace vexil::web
