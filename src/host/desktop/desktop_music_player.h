#pragma once
// The music kit on a desktop: detection is whether the audio output opens,
// and the song engine renders into the output's callback. The output stays
// open for the whole run once opened; without one (detection skipped with N
// on a machine without sound) the song's states go on silently.
#include <functional>
#include <memory>

#include "host/desktop/sound_output.h"
#include "machine/music_player.h"

namespace vexil::host {

// The song engine: the kit's four operations, and samples at a given rate.
// start/fadeOut/stop come from the intro's thread and render from the audio
// thread, so the engine keeps them apart itself.
struct SongEngine {
    std::unique_ptr<MusicPlayer> player;
    SampleRenderer* renderer = nullptr;  // owned by player
};
using SongEngineFactory = std::function<SongEngine(int sampleRate, bool outputFound)>;

class DesktopMusicPlayer final : public MusicPlayer {
public:
    explicit DesktopMusicPlayer(SongEngineFactory factory) : factory_(std::move(factory)) {}
    ~DesktopMusicPlayer() override { output_.close(); }

    bool detect() override;
    void start(MusicModule module, bool playInTick, bool chainTick) override;
    void fadeOut() override;
    void stop() override;

    // Stops the callback before the engine goes.
    void shutDown() { output_.close(); }
    SoundStats stats() const { return output_.stats(); }
    const std::string& outputFailure() const { return output_.failure(); }

private:
    void openOnce();

    SongEngineFactory factory_;
    SoundOutput output_;
    SongEngine engine_;
    bool tried_ = false;
};

}  // namespace vexil::host
