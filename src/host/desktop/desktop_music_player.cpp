/*
 * Opens the sound output at the first detect() or start() and passes the song's calls to one
 * OplMusic, which the output's callback renders through level_. Without an output the same object
 * still takes those calls.
 */
#include "desktop_music_player.h"

namespace vexil::host {

void DesktopMusicPlayer::openOnce() {
    if (music_) return;
    const bool found = audible_ && output_.open();
    // The music is made at the rate the opened output reports; kMusicSampleRate stands in when
    // there is none.
    const unsigned rate = found ? static_cast<unsigned>(output_.sampleRate()) : kMusicSampleRate;
    music_ = std::make_unique<OplMusic>(OplMusic::Config{settings_.emulator, rate, found});
    if (found) output_.play(*this);
}

bool DesktopMusicPlayer::detect() {
    openOnce();
    return output_.isOpen();
}

void DesktopMusicPlayer::start(MusicModule module, bool playInTick, bool chainTick) {
    openOnce();
    music_->start(module, playInTick, chainTick);
}

// Does nothing before the first detect() or start().
void DesktopMusicPlayer::fadeOut() {
    if (music_) music_->fadeOut();
}

void DesktopMusicPlayer::stop() {
    if (music_) music_->stop();
}

// The audio thread. The output starts playing only once music_ is set.
void DesktopMusicPlayer::render(std::int16_t* interleavedStereo, std::size_t frames) {
    level_.render(interleavedStereo, frames, [this](std::int16_t* out, std::size_t n) { music_->render(out, n); });
}

}  // namespace vexil::host
