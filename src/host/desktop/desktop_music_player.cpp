#include "host/desktop/desktop_music_player.h"

namespace vexil::host {

void DesktopMusicPlayer::openOnce() {
    if (tried_) return;
    tried_ = true;
    const bool found = output_.open();
    engine_ = factory_(found ? output_.sampleRate() : SoundOutput::kWantedRate, found);
    if (found && engine_.renderer) output_.play(*engine_.renderer);
}

bool DesktopMusicPlayer::detect() {
    openOnce();
    return output_.isOpen();
}

void DesktopMusicPlayer::start(MusicModule module, bool playInTick, bool chainTick) {
    openOnce();
    if (engine_.player) engine_.player->start(module, playInTick, chainTick);
}

void DesktopMusicPlayer::fadeOut() {
    if (engine_.player) engine_.player->fadeOut();
}

void DesktopMusicPlayer::stop() {
    if (engine_.player) engine_.player->stop();
}

}  // namespace vexil::host
