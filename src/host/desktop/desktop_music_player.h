#pragma once
// The music kit on a desktop: detection is whether the audio output opens,
// and the OPL music renders into the output's callback, on sample time. The
// output stays open for the whole run once opened; without one (detection
// skipped with N on a machine without sound) the song's states go on
// silently. What is heard goes through the listener's SoundLevel.
#include <memory>

#include "host/audio/music_settings.h"
#include "host/audio/opl_music.h"
#include "sound_level.h"
#include "sound_output.h"
#include "machine/music_player.h"

namespace vexil::host {

class DesktopMusicPlayer final : public MusicPlayer, private SampleRenderer {
public:
    // `audible` false: no output is opened and the song's states go on silently.
    DesktopMusicPlayer(const MusicSettings& settings, double volumeDb, bool audible = true)
        : settings_(settings), level_(volumeDb), audible_(audible) {}
    ~DesktopMusicPlayer() override { output_.close(); }

    bool detect() override;
    void start(MusicModule module, bool playInTick, bool chainTick) override;
    void fadeOut() override;
    void stop() override;

    // Stops the callback; from then on nothing is rendered.
    void shutDown() { output_.close(); }
    SoundStats stats() const { return output_.stats(); }
    // The display thread's handle on the volume, mute and pause.
    SoundLevel& level() { return level_; }

private:
    void openOnce();
    void render(std::int16_t* interleavedStereo, std::size_t frames) override;

    MusicSettings settings_;
    SoundLevel level_;
    bool audible_;
    SoundOutput output_;
    std::unique_ptr<OplMusic> music_;
};

}  // namespace vexil::host
