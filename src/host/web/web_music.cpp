#include "web_music.h"

#include "web_host.h"

namespace vexil::web {

namespace {
enum Call : std::int32_t { kStart = 0, kFade = 1, kStop = 2 };
}

// The replay always runs inside the worklet's tick and has nothing to chain
// to, so both flags are met by construction.
void WebMusicPlayer::start(MusicModule module, bool, bool) {
    if (state_.start()) vexil_web_music(kStart, module.data(), static_cast<std::int32_t>(module.size()));
}

void WebMusicPlayer::fadeOut() {
    if (state_.fadeOut()) vexil_web_music(kFade, nullptr, 0);
}

void WebMusicPlayer::stop() {
    if (state_.stop()) vexil_web_music(kStop, nullptr, 0);
}

}  // namespace vexil::web
