// --record: the video file a run makes, read back as a player would.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "host/pc/vga_palette.h"
#include "host/pictures/screen_upscale.h"
#include "host/vm/virtual_machine.h"
#include "media_probe.h"
#include "test_support.h"

namespace {

using vexil::testing::decodeRgbPictures;
using vexil::testing::probeMedia;
using vexil::testing::readFile;
using vexil::testing::runVexil;
using vexil::testing::tempPath;

using vexil::kRefreshSeconds;

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

// A folder of its own for each test, so that leftovers show.
std::string freshFolder(const std::string& name) {
    const std::string folder = tempPath(name);
    mkdir(folder.c_str(), 0755);
    return folder;
}

double rms(const std::vector<float>& samples, double fromSeconds, double toSeconds, int rate, int channels) {
    const auto first = static_cast<std::size_t>(fromSeconds * rate) * channels;
    const auto last = std::min(samples.size(), static_cast<std::size_t>(toSeconds * rate) * channels);
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0.0;
}

TEST(Recording, OneVideoStreamAtTheRefreshRateAndSoundOfTheSameLength) {
    // The second key ends the run at refresh 560: refreshes 0..559 are on
    // screen. The fade begins after the 80 closing frames and takes 63 ticks
    // (242 refreshes), so the song is over well before the end.
    constexpr int kEndingKey = 100, kLastKey = 560;
    const std::string file = tempPath("streams.mp4");
    const auto r = runVexil("--record=" + file + " --record-size=640x400 --keys=" + std::to_string(kEndingKey) + "," +
                            std::to_string(kLastKey));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no progress bar when stderr is not a terminal";
    const auto facts = probeMedia(file);
    ASSERT_TRUE(facts.opened);
    ASSERT_EQ(facts.video.size(), 1u);
    ASSERT_EQ(facts.audio.size(), 1u);
    const auto& video = facts.video[0];
    EXPECT_EQ(video.codec, "h264");
    EXPECT_EQ(video.width, 640);
    EXPECT_EQ(video.height, 400);
    // 25,175,000 / (800 x 449) Hz, exactly.
    EXPECT_EQ(av_cmp_q(video.frameRate, AVRational{25'175'000, 800 * 449}), 0)
        << video.frameRate.num << "/" << video.frameRate.den;
    EXPECT_EQ(video.packets, kLastKey);
    EXPECT_NEAR(video.seconds, kLastKey * kRefreshSeconds, 1e-3);
    EXPECT_EQ(facts.audio[0].codec, "aac");
    // As played: the encoder's priming samples are cut off by the decoder.
    const auto sound = vexil::testing::decodeSound(file);
    ASSERT_EQ(sound.sampleRate, 48000);
    ASSERT_EQ(sound.channels, 2);
    const double seconds = static_cast<double>(sound.samples.size() / 2) / sound.sampleRate;
    EXPECT_NEAR(seconds, video.seconds, kRefreshSeconds);
    // The song plays while the pages run and is gone once the fade is over.
    const double playing = rms(sound.samples, 1.0, kEndingKey * kRefreshSeconds, 48000, 2);
    const double faded = rms(sound.samples, (kEndingKey + 80 + 320) * kRefreshSeconds, seconds, 48000, 2);
    EXPECT_GT(playing, 0.003);
    EXPECT_LT(faded, playing / 10) << "at least 20 dB down";
}

TEST(Recording, TheDefaultSizeIs1600By1200AndMkvByTheName) {
    const std::string file = tempPath("default-size.mkv");
    // A key typed ahead ends the running phase after its first frame (65),
    // and the second is there when the farewell reads it (145).
    const auto r = runVexil("--record=" + file + " --keys=0,0");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto facts = probeMedia(file);
    ASSERT_EQ(facts.video.size(), 1u);
    EXPECT_EQ(facts.video[0].width, 1600);
    EXPECT_EQ(facts.video[0].height, 1200);
    EXPECT_EQ(facts.video[0].packets, 145);
    EXPECT_EQ(readFile(file).substr(0, 4), "\x1A\x45\xDF\xA3") << "a Matroska file";
}

// Each picture of a lossless recording is the dumped screen of the same
// refresh, every screen pixel a block of 2 x 3 pixels in its palette colour.
TEST(Recording, LosslessPicturesAreTheDumpedScreensUpscaled) {
    constexpr std::size_t kRecord = 4 + 768 + 64000;
    constexpr int kScaleX = 2, kScaleY = 3, kWidth = 320 * kScaleX, kHeight = 200 * kScaleY;
    // Refreshes 66..89 are running frames and 90..169 closing ones, dumped as
    // presented (records 0..103). The end screen is written straight after
    // the last closing frame, in the same refresh, so 169 shows it on the
    // display; the dump has it once the farewell waits (record 104), and it
    // stays up to the end of the run.
    struct Shown {
        std::int64_t refresh;
        std::size_t record;
    };
    const Shown shown[] = {{66, 0}, {89, 23}, {130, 64}, {168, 102}, {169, 104}, {199, 104}};
    for (const std::string extension : {"mkv", "mp4"}) {
        SCOPED_TRACE(extension);
        const std::string file = tempPath("lossless." + extension);
        const std::string dump = tempPath("lossless-" + extension + ".dump");
        const std::string wav = tempPath("lossless-" + extension + ".wav");
        const auto r = runVexil("--record=" + file + " --record-lossless --record-size=640x600 --keys=89,200 --dump=" +
                                dump + " --dump-from=66 --wav=" + wav);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The sound is the run's to the sample: what the WAV of the same run holds.
        const auto sound = vexil::testing::decodeSound(file);
        const std::string pcm = readFile(wav).substr(44);
        ASSERT_EQ(sound.samples.size(), pcm.size() / 2);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < sound.samples.size(); ++i) {
            const auto want = static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[2 * i]) |
                                                        static_cast<std::uint8_t>(pcm[2 * i + 1]) << 8);
            differing += sound.samples[i] != want / 32768.0f;
        }
        EXPECT_EQ(differing, 0u);
        const std::string records = readFile(dump);
        ASSERT_EQ(records.size(), 105 * kRecord);
        std::set<std::int64_t> wanted{200};
        for (const Shown& s : shown) wanted.insert(s.refresh);
        const auto pictures = decodeRgbPictures(file, wanted);
        for (const Shown& s : shown) {
            SCOPED_TRACE(s.refresh);
            const auto* palette = reinterpret_cast<const std::uint8_t*>(records.data() + s.record * kRecord + 4);
            const auto* screen = palette + 768;
            ASSERT_EQ(pictures.count(s.refresh), 1u);
            const auto& picture = pictures.at(s.refresh);
            ASSERT_EQ(picture.size(), static_cast<std::size_t>(kWidth) * kHeight * 3);
            int wrong = 0;
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const std::uint8_t reg = screen[(y / kScaleY) * 320 + x / kScaleX];
                    for (int c = 0; c < 3; ++c) {
                        const std::uint8_t want = vexil::host::widenComponent(palette[reg * 3 + c]);
                        wrong += picture[(static_cast<std::size_t>(y) * kWidth + x) * 3 + c] != want;
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
        }
        EXPECT_EQ(pictures.count(200), 0u) << "the second key ends the run with refresh 200";
    }
}

// --filter=crt: the pictures are the dumped screen through the CRT look, as
// a screenshot of the same size draws it, and the sound is not touched.
TEST(Recording, PicturesWithTheCrtLookAreTheDumpedScreenThroughIt) {
    constexpr int kWidth = 640, kHeight = 600;
    const std::string file = tempPath("crt.mkv");
    const std::string dump = tempPath("crt.dump");
    const std::string plain = tempPath("crt-plain.mkv");
    const std::string run = " --record-lossless --record-size=640x600 --keys=89,200";
    auto r = runVexil("--record=" + file + run + " --filter=crt --dump=" + dump + " --dump-from=130 --dump-to=130");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = runVexil("--record=" + plain + run);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string record = readFile(dump);
    ASSERT_EQ(record.size(), 4u + 768 + 64000);
    vexil::host::Palette palette{};
    std::copy_n(record.data() + 4, palette.size(), palette.begin());
    std::array<std::uint8_t, vexil::kScreenBytes> screen{};
    std::copy_n(record.data() + 4 + 768, screen.size(), screen.begin());
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(kWidth) * kHeight * 3);
    vexil::host::upscaleScreen(screen, palette, {kWidth, kHeight}, vexil::host::PixelLayout::Rgb, expected.data(),
                               kWidth * 3, vexil::host::PictureFilter::Crt);
    const auto pictures = decodeRgbPictures(file, {130});
    ASSERT_EQ(pictures.count(130), 1u);
    EXPECT_TRUE(pictures.at(130) == expected);
    EXPECT_FALSE(decodeRgbPictures(plain, {130}).at(130) == expected);
    EXPECT_TRUE(vexil::testing::decodeSound(file).samples == vexil::testing::decodeSound(plain).samples);
}

TEST(Recording, AnExistingFileIsKeptUnlessForced) {
    const std::string folder = freshFolder("existing");
    const std::string file = folder + "/keep.mp4";
    { std::ofstream(file) << "precious"; }
    const auto refused = runVexil("--record=" + file + " --record-size=320x200 --keys=0,0");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(readFile(file), "precious");
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{".", "..", "keep.mp4"}));

    const auto forced = runVexil("--record=" + file + " --record-size=320x200 --keys=0,0 --force");
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(probeMedia(file).video.at(0).packets, 145);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{".", "..", "keep.mp4"}));
}

// Each failure: exit 2, one line on stderr, and nothing left behind, neither
// under the name asked for nor under a temporary one.
TEST(Recording, FailuresLeaveNoFileBehind) {
    const std::string folder = freshFolder("failures");
    struct Case {
        std::string arguments;
        std::string file;  // must not exist afterwards
        std::string prefix = "";  // put before the command (limits for the run)
    };
    const Case cases[] = {
        {"--record=/nonexistent-dir/x.mp4 --keys=0,70", "/nonexistent-dir/x.mp4"},
        {"--record=" + folder + "/x.avi --keys=0,70", folder + "/x.avi"},
        {"--record=" + folder + " --keys=0,70", ""},
        {"--record=" + folder + "/short.mp4 --keys=0", folder + "/short.mp4"},  // the farewell's read has no key
        // A full disk, as a file size limit: writes past 64 KiB fail.
        {"--record=" + folder + "/full.mkv --record-lossless --record-size=320x200 --keys=0,400", folder + "/full.mkv",
         "trap '' XFSZ; ulimit -f 64; exec "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        vexil::testing::ProcessResult r;
        if (c.prefix.empty()) {
            r = runVexil(c.arguments);
        } else {
            const std::string err = tempPath("limited.err");
            const std::string command = "sh -c \"" + c.prefix + VEXIL_BINARY + " " + c.arguments + "\" >/dev/null 2>" + err;
            const int status = std::system(command.c_str());
            r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            r.err = readFile(err);
        }
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.rfind("vexil: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        if (!c.file.empty()) {
            EXPECT_FALSE(exists(c.file));
        }
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{".", ".."}));
    }
}

// A signal in the middle of a recording presses the close button: the intro
// hurries to its farewell and the video is completed.
TEST(Recording, ASignalMidRunGivesACompleteVideo) {
    const std::string folder = freshFolder("signal");
    const std::string out = folder + "/../signal.out";
    const pid_t pid = fork();
    if (pid == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        execl(VEXIL_BINARY, VEXIL_BINARY, ("--record=" + folder + "/run.mkv").c_str(), "--record-size=320x200",
              "--keys=200000,200001", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Under way once its temporary file stands.
    bool started = false;
    for (int i = 0; i < 600 && !started; ++i) {
        for (const std::string& name : namesIn(folder)) started = started || name.ends_with(".part");
        if (!started) usleep(50000);
    }
    usleep(500000);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(started);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(out), "Call Quenmordale BBS [031]555-0147\nSysop:Drimsa\nCoded by: Vesko Corvane\n");
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{".", "..", "run.mkv"}));
    const auto media = probeMedia(folder + "/run.mkv");
    ASSERT_TRUE(media.opened);
    ASSERT_EQ(media.video.size(), 1u);
    EXPECT_GT(media.video[0].packets, 0);
    ASSERT_EQ(media.audio.size(), 1u);
    EXPECT_NEAR(media.audio[0].seconds, media.video[0].seconds, 0.05);
}

// On a terminal (a pseudo-terminal of script(1)'s here) the progress line
// stays within 80 columns, sends escape codes only where TERM allows them and
// ends before the farewell is printed.
TEST(Recording, OnATerminalTheProgressLineFitsAndEndsBeforeTheFarewell) {
    for (const std::string term : {"dumb", "xterm"}) {
        SCOPED_TRACE(term);
        const std::string file = tempPath("terminal-" + term + ".mkv");
        const std::string typescript = tempPath("terminal-" + term + ".out");
        std::remove(file.c_str());
        const std::string command = "TERM=" + term + " script -qec '" + VEXIL_BINARY + " --record=" + file +
                                    " --record-size=320x200 --keys=0,0' /dev/null >" + typescript + " </dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string shown = readFile(typescript);
        const std::size_t bar = shown.find("recording [");
        const std::size_t farewell = shown.find("Call Quenmordale");
        ASSERT_NE(bar, std::string::npos) << shown;
        ASSERT_NE(farewell, std::string::npos) << shown;
        EXPECT_LT(bar, farewell);
        EXPECT_EQ(shown.substr(farewell - 2, 2), "\r\n") << "the farewell starts a line of its own";
        std::string withoutErase = shown;
        for (std::size_t at; (at = withoutErase.find("\033[K")) != std::string::npos;) withoutErase.erase(at, 3);
        EXPECT_EQ(withoutErase.find('\033'), std::string::npos) << "only erase-to-end-of-line";
        if (term == "dumb") {
            EXPECT_EQ(shown.find('\033'), std::string::npos);
        }
        std::size_t start = 0;
        while (start < withoutErase.size()) {
            const std::size_t end = std::min(withoutErase.find_first_of("\r\n", start), withoutErase.size());
            EXPECT_LT(end - start, 80u) << withoutErase.substr(start, end - start);
            start = end + 1;
        }
    }
}

// For a video site: 60 pictures a second and 16:9, the run's length, and the
// sound of the recording at the refresh rate to the sample.
TEST(Recording, AtSixtyPicturesASecondTheLengthAndSoundStayTheRuns) {
    constexpr int kLastKey = 560;
    const std::string native = tempPath("native-rate.mp4");
    const std::string site = tempPath("video-site.mp4");
    const auto a = runVexil("--record=" + native + " --record-size=320x200 --keys=100," + std::to_string(kLastKey));
    ASSERT_EQ(a.exitCode, 0) << a.err;
    const auto b = runVexil("--record=" + site + " --record-fps=60 --record-size=1920x1080 --keys=100," +
                            std::to_string(kLastKey));
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(b.out, a.out) << "the same farewell";
    const auto facts = probeMedia(site);
    ASSERT_EQ(facts.video.size(), 1u);
    const auto& video = facts.video[0];
    EXPECT_EQ(video.width, 1920);
    EXPECT_EQ(video.height, 1080);
    EXPECT_EQ(av_cmp_q(video.frameRate, AVRational{60, 1}), 0) << video.frameRate.num << "/" << video.frameRate.den;
    // The run lasts 560 refreshes, 7.990 s: pictures at 0 .. 479/60 s.
    EXPECT_EQ(video.packets, 480);
    EXPECT_NEAR(video.seconds, kLastKey * kRefreshSeconds, 1.0 / 60);
    EXPECT_LE(kLastKey * kRefreshSeconds, video.seconds) << "the last picture stands to the run's end";

    const auto want = vexil::testing::decodeSound(native);
    const auto got = vexil::testing::decodeSound(site);
    ASSERT_EQ(got.samples.size(), want.samples.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < got.samples.size(); ++i) differing += got.samples[i] != want.samples[i];
    EXPECT_EQ(differing, 0u);
}

TEST(Recording, RatesAndSizesAVideoCannotHaveExitTwo) {
    for (const std::string bad : {"--record-fps=0", "--record-fps=70.1", "--record-fps=fast", "--record-size=1920x1100",
                                  "--record-size=1000x1000", "--record-size=288x162"}) {
        const std::string file = tempPath("refused.mp4");
        std::remove(file.c_str());
        const auto r = runVexil("--record=" + file + " --keys=0,0 " + bad);
        EXPECT_EQ(r.exitCode, 2) << bad;
        const std::string option = bad.substr(0, bad.find('='));
        EXPECT_EQ(r.err.rfind("vexil: bad value for " + option + ": '", 0), 0u) << r.err;
        EXPECT_FALSE(exists(file)) << bad;
    }
}

// A 16:9 picture: the 4:3 screen in the middle, upscaled 4.5 x 5.4 times, and
// black bars beside it; at 60 pictures a second picture k shows the refresh
// standing at k / 60 s.
TEST(Recording, SixteenByNinePicturesHoldTheScreenCentredAndSharp) {
    constexpr std::size_t kRecord = 4 + 768 + 64000;
    constexpr int kWidth = 1920, kHeight = 1080, kLeft = 240, kArea = 1440;
    const std::string file = tempPath("sixteen-nine.mkv");
    const std::string dump = tempPath("sixteen-nine.dump");
    // Refreshes 66..89 run the pages, each dumped as presented (records 0..23).
    const auto r = runVexil("--record=" + file + " --record-lossless --record-fps=60 --record-size=1920x1080 " +
                            "--keys=89,120 --dump=" + dump + " --dump-from=66 --dump-to=89");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string records = readFile(dump);
    ASSERT_EQ(records.size(), 24 * kRecord);
    const auto screenOf = [&](std::int64_t refresh) {
        return reinterpret_cast<const std::uint8_t*>(records.data() + (refresh - 66) * kRecord + 4);
    };
    // Counts the picture's pixels that cannot come from this screen: outside
    // the picture not black; inside one screen pixel not its colour; across
    // several not between their colours.
    const auto wrongPixels = [&](const std::vector<std::uint8_t>& picture, const std::uint8_t* palette) {
        const std::uint8_t* screen = palette + 768;
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            const int top = y * 200 / kHeight, bottom = ((y + 1) * 200 - 1) / kHeight;
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* got = &picture[(static_cast<std::size_t>(y) * kWidth + x) * 3];
                if (x < kLeft || x >= kLeft + kArea) {
                    wrong += got[0] != 0 || got[1] != 0 || got[2] != 0;
                    continue;
                }
                const int left = (x - kLeft) * 320 / kArea, right = ((x - kLeft + 1) * 320 - 1) / kArea;
                for (int c = 0; c < 3; ++c) {
                    int low = 255, high = 0;
                    for (int sy = top; sy <= bottom; ++sy) {
                        for (int sx = left; sx <= right; ++sx) {
                            const int v = vexil::host::widenComponent(palette[screen[sy * 320 + sx] * 3 + c]);
                            low = std::min(low, v);
                            high = std::max(high, v);
                        }
                    }
                    wrong += got[c] < low || got[c] > high;
                }
            }
        }
        return wrong;
    };
    // Picture k at k / 60 s: refresh floor(k x 70.086 / 60).
    const std::map<std::int64_t, std::int64_t> shows{{57, 66}, {60, 70}, {63, 73}, {76, 88}};
    std::set<std::int64_t> wanted;
    for (const auto& [k, refresh] : shows) wanted.insert(k);
    const auto pictures = decodeRgbPictures(file, wanted);
    for (const auto& [k, refresh] : shows) {
        SCOPED_TRACE("picture " + std::to_string(k));
        ASSERT_EQ(pictures.count(k), 1u);
        const auto& picture = pictures.at(k);
        ASSERT_EQ(picture.size(), static_cast<std::size_t>(kWidth) * kHeight * 3);
        EXPECT_EQ(wrongPixels(picture, screenOf(refresh)), 0);
        EXPECT_GT(wrongPixels(picture, screenOf(refresh + 1)), 0) << "the stars have moved by the next refresh";
        // The picture's first and last columns hold the screen's edges.
        std::size_t lit = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (const int x : {kLeft, kLeft + kArea - 1}) {
                const std::uint8_t* p = &picture[(static_cast<std::size_t>(y) * kWidth + x) * 3];
                lit += p[0] + p[1] + p[2] > 0;
            }
        }
        EXPECT_GT(lit, 100u) << "the plasma band reaches both edges of the picture";
    }
}

}  // namespace
