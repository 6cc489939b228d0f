// The intro's calls made while another thread renders, as an audio callback
// does. Built a second time with ThreadSanitizer (tests/tsan), which fails
// the run on any data race between the two.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "host/audio/opl_music.h"
#include "music_fixture.h"
#include "music_signal.h"

namespace vexil::host {
namespace {

TEST(OplMusicThreads, TheIntroCallsWhileTheAudioThreadRenders) {
    using namespace std::chrono_literals;
    OplMusic music({OplEmulator::Nuked, kMusicSampleRate, true});
    const auto song = testing::heldNoteSong();
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> mostSongTicks{0};

    std::thread audio([&] {
        std::vector<std::int16_t> buffer(2 * 256);
        while (!done.load()) {
            music.render(buffer.data(), 256);
            const auto p = music.progress();
            if (p.songTicks > mostSongTicks.load()) mostSongTicks.store(p.songTicks);
            std::this_thread::sleep_for(200us);
        }
    });

    for (int round = 0; round < 40; ++round) {
        EXPECT_TRUE(music.detect());
        music.start(song.module(), true, true);
        std::this_thread::sleep_for(2ms);
        if (round % 3 == 0) music.start(song.module(), true, true);  // straight over the first
        music.fadeOut();
        std::this_thread::sleep_for(1ms);
        if (round % 2 == 0) music.stop();
        music.setCardPresent(true);
    }
    // Let the song play a few ticks, then the last stop.
    music.start(song.module(), true, true);
    std::this_thread::sleep_for(300ms);
    music.stop();
    for (int i = 0; i < 5000 && music.progress().state != MusicState::Idle; ++i) std::this_thread::sleep_for(1ms);
    done.store(true);
    audio.join();

    EXPECT_GT(mostSongTicks.load(), 0u) << "the song never advanced";
    EXPECT_EQ(music.progress().state, MusicState::Idle);
    testing::renderFrames(music, 1024);
    EXPECT_EQ(testing::peakOf(testing::renderFrames(music, 1024)), 0);
}

}  // namespace
}  // namespace vexil::host
