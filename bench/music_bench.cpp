// CPU time per second of music: our player (fade filter, tick scheduling,
// request mailbox, resampling for Nuked, 1024-frame audio buffers) against
// libadplug's bare replay of the same module with the same emulator, and
// against Debian's adplay writing the song to disk.
#include <adplug/emuopl.h>
#include <adplug/hsc.h>
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/module_provider.h"
#include "host/audio/opl_music.h"
#include "machine/music_module.h"
#include "host/audio/resampler.h"
#include "music_signal.h"

namespace {

using namespace vexil;
using host::OplEmulator;

constexpr unsigned kRate = host::kMusicSampleRate;
constexpr std::size_t kBufferFrames = 1024;

MusicModule benchSong() { return introSong(); }

// The argument is a row of the OPL table, so a new emulator is benchmarked too.
OplEmulator emulatorOf(const benchmark::State& state) {
    return host::oplEmulators()[static_cast<std::size_t>(state.range(0))].emulator;
}

void nameEmulators(benchmark::internal::Benchmark* b) {
    b->ArgName("opl");
    for (std::size_t row = 0; row < host::oplEmulators().size(); ++row) b->Arg(static_cast<std::int64_t>(row));
    b->Unit(benchmark::kMillisecond);
}

void label(benchmark::State& state, unsigned rate) {
    state.SetLabel(std::string(host::oplEmulatorName(emulatorOf(state))) + " " + std::to_string(rate) + " Hz");
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

constexpr unsigned kSecondsPerRound = 4;

// Our player from the song's start, as an audio callback drives it.
double ourRound(OplEmulator emulator, unsigned rate) {
    host::OplMusic music({emulator, rate, true});
    music.start(benchSong(), true, true);
    std::vector<std::int16_t> buffer(2 * kBufferFrames);
    const double begin = threadCpuSeconds();
    const std::size_t frames = static_cast<std::size_t>(kSecondsPerRound) * rate;
    for (std::size_t done = 0; done < frames; done += kBufferFrames) {
        music.render(buffer.data(), std::min(kBufferFrames, frames - done));
        benchmark::DoNotOptimize(buffer.data());
    }
    return threadCpuSeconds() - begin;
}

// libadplug alone: the emulator as libadplug builds it (MAME's in mono, the
// others in stereo, as our player asks for them) at the output rate, the
// replay called at its own refresh of 18.2 Hz as adplay does, no filter.
std::unique_ptr<Copl> bareEmulator(OplEmulator e, unsigned rate) {
    const int r = static_cast<int>(rate);
    switch (e) {
        case OplEmulator::Nuked: return std::make_unique<CNemuopl>(r);
        case OplEmulator::Dosbox: return std::make_unique<CWemuopl>(r, true, true);
        case OplEmulator::Mame: return std::make_unique<CEmuopl>(r, true, false);
        case OplEmulator::Ken: return std::make_unique<CKemuopl>(r, true, true);
    }
    return nullptr;
}

double bareRound(OplEmulator emulator, unsigned rate) {
    auto chip = bareEmulator(emulator, rate);
    auto player = std::make_unique<ChscPlayer>(chip.get());
    const MusicModule song = benchSong();
    const host::ModuleProvider provider(song.data(), song.size());
    player->load("song.hsc", provider);
    std::vector<std::int16_t> buffer(2 * kBufferFrames);
    const double framesPerTick = rate / player->getrefresh();
    double untilTick = 0;
    const double begin = threadCpuSeconds();
    for (std::size_t left = static_cast<std::size_t>(kSecondsPerRound) * rate; left > 0;) {
        if (untilTick <= 0) {
            player->update();
            untilTick += framesPerTick;
        }
        const auto n = std::min<std::size_t>({left, kBufferFrames, static_cast<std::size_t>(untilTick) + 1});
        chip->update(buffer.data(), static_cast<int>(n));
        benchmark::DoNotOptimize(buffer.data());
        untilTick -= static_cast<double>(n);
        left -= n;
    }
    return threadCpuSeconds() - begin;
}

// Ours and the bare replay in turns, so that whatever else the machine does
// weighs on both alike. Counters: per cent of one core for one second of
// music, and ours over bare. (One at a time: Ken's emulator is global.)
void BM_OurPlayerBesideBare(benchmark::State& state) {
    const OplEmulator emulator = emulatorOf(state);
    double ours = 0, bare = 0;
    for (auto _ : state) {
        ours += ourRound(emulator, kRate);
        bare += bareRound(emulator, kRate);
    }
    const double seconds = static_cast<double>(state.iterations()) * kSecondsPerRound;
    state.counters["ours_%core"] = 100 * ours / seconds;
    state.counters["bare_%core"] = 100 * bare / seconds;
    state.counters["ours/bare"] = ours / bare;
    label(state, kRate);
}
BENCHMARK(BM_OurPlayerBesideBare)->Apply(nameEmulators)->MinTime(2.0);

// Our player at the chip's own rate (no resampling for any emulator),
// for the choice of how to reach the output rate.
void BM_OurPlayerAtChipRate(benchmark::State& state) {
    double ours = 0;
    for (auto _ : state) ours += ourRound(emulatorOf(state), host::kOplChipRate);
    state.counters["ours_%core"] = 100 * ours / (static_cast<double>(state.iterations()) * kSecondsPerRound);
    label(state, host::kOplChipRate);
}
BENCHMARK(BM_OurPlayerAtChipRate)->Apply(nameEmulators);

// How to bring Nuked to 48 kHz: what is left of a pure 7.4 kHz tone besides
// the tone (images, noise), and how far off its pitch is, for libadplug's
// own resampling (a straight line between chip samples), ours, and the
// chip's rate with none.
void BM_NukedToneImages(benchmark::State& state) {
    const bool atChipRate = state.range(0) == 2;
    const unsigned chipRate = state.range(0) == 0 ? kRate : host::kOplChipRate;
    const unsigned outRate = atChipRate ? host::kOplChipRate : kRate;
    // One additive channel: a sine carrier at x4, the modulator silent;
    // F-number 611, block 6.
    const double hertz = 611.0 * 64 * 4 * host::kOplChipRate / (1 << 20);
    double images = 0, cents = 0;
    for (auto _ : state) {
        CNemuopl chip(static_cast<int>(chipRate));
        const std::pair<int, int> writes[] = {{0x01, 0x20}, {0x20, 0x04}, {0x23, 0x04}, {0x40, 0x3F}, {0x43, 0x00},
                                              {0x60, 0xF0}, {0x63, 0xF0}, {0xC0, 0x01}, {0xA0, 611 & 0xFF},
                                              {0xB0, 0x20 | (6 << 2) | (611 >> 8)}};
        for (const auto& [reg, val] : writes) chip.write(reg, val);
        std::vector<std::int16_t> out(2 * outRate / 2);
        if (state.range(0) == 1) {
            host::Resampler resampler(chipRate, outRate);
            resampler.produce(out.data(), out.size() / 2, [&](std::int16_t* in, std::size_t n) { chip.update(in, static_cast<int>(n)); });
        } else {
            chip.update(out.data(), static_cast<int>(out.size() / 2));
        }
        // The best fit near the note's pitch: images are what is left, and
        // where the best fit lies tells how true the pitch is.
        images = 1e9;
        for (int step = -150; step <= 150; ++step) {
            const double tried = hertz * (1 + step * 1e-5);
            const double rest = testing::fitTone(out, outRate / 10, tried / outRate).residualDb;
            if (rest < images) {
                images = rest;
                cents = 1200 * std::log2(tried / hertz);
            }
        }
    }
    state.counters["images_dB"] = images;
    state.counters["pitch_cents"] = cents;
    static const char* const kHow[] = {"libadplug's resampling to 48 kHz", "ours to 48 kHz", "at 49716 Hz"};
    state.SetLabel(kHow[state.range(0)]);
}
BENCHMARK(BM_NukedToneImages)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// adplay's name for each emulator (its -e option).
const char* adplayName(OplEmulator e) {
    switch (e) {
        case OplEmulator::Nuked: return "nuked";
        case OplEmulator::Dosbox: return "woody";
        case OplEmulator::Mame: return "satoh";
        case OplEmulator::Ken: return "ken";
    }
    return "";
}

// Debian's adplay playing the song once through to a WAV file; the time is
// the child's CPU time divided by the seconds of sound it wrote.
void BM_AdplayToDisk(benchmark::State& state) {
    if (std::system("command -v adplay >/dev/null 2>&1") != 0) {
        state.SkipWithError("adplay is not installed (apt-get install adplay)");
        return;
    }
    const std::string dir = "/tmp/vexil-music-bench-" + std::to_string(getpid());
    const std::string hsc = dir + ".hsc";
    const std::string wav = dir + ".wav";
    {
        const MusicModule song = benchSong();
        std::ofstream(hsc, std::ios::binary).write(reinterpret_cast<const char*>(song.data()), song.size());
    }
    const std::string command = std::string("adplay -q -o -O disk -d ") + wav + " -f " + std::to_string(kRate) +
                                " --16bit --stereo -e " + adplayName(emulatorOf(state)) + " " + hsc + " >/dev/null 2>&1";
    for (auto _ : state) {
        const double before = childCpuSeconds();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("adplay failed");
            break;
        }
        std::ifstream in(wav, std::ios::binary | std::ios::ate);
        const double seconds = static_cast<double>(static_cast<std::uint64_t>(in.tellg()) - 44) / (4.0 * kRate);
        state.SetIterationTime((childCpuSeconds() - before) / seconds);
    }
    std::remove(hsc.c_str());
    std::remove(wav.c_str());
    label(state, kRate);
}
BENCHMARK(BM_AdplayToDisk)->Apply(nameEmulators)->UseManualTime()->Iterations(3);

}  // namespace
