#include "host/desktop/song_engine.h"

#include <atomic>
#include <cstring>

namespace vexil::host {

namespace {

// Until the FM engine is wired in: the kit's states, and silence.
class SilentSong final : public MusicPlayer, public SampleRenderer {
public:
    bool detect() override { return true; }
    void start(MusicModule, bool, bool) override { playing_ = true; }
    void fadeOut() override {}
    void stop() override { playing_ = false; }
    void render(std::int16_t* out, std::size_t frames) override { std::memset(out, 0, frames * 4); }

private:
    std::atomic<bool> playing_{false};
};

}  // namespace

SongEngine makeSongEngine(int, bool) {
    auto song = std::make_unique<SilentSong>();
    SampleRenderer* renderer = song.get();
    return {std::move(song), renderer};
}

}  // namespace vexil::host
