// Writes the intro's song to a WAV file through libadplug's HSC player:
//   song_to_wav OUT.wav [--emulator nuked|mame|ken|woody] [--rate HZ] [--loops N] [--solo CHANNEL]
// and prints the peak sample, so the mix can be checked against full scale.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "machine/music_module.h"
#include "song_render.h"
#include "song_score.h"

namespace {

int usage() {
    std::cerr << "usage: song_to_wav OUT.wav [--emulator nuked|mame|ken|woody] [--rate HZ] [--loops N] [--solo CHANNEL]\n";
    return 2;
}

bool parseInt(const std::string& s, int lowest, int highest, int& value) {
    try {
        std::size_t used = 0;
        const int v = std::stoi(s, &used);
        if (used != s.size() || v < lowest || v > highest) return false;
        value = v;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vexil::song;
    if (argc < 2 || argv[1][0] == '-') return usage();
    const std::string out = argv[1];
    Emulator emulator = Emulator::Nuked;
    int rate = 44100, loops = 1, solo = -1;
    for (int i = 2; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string value = argv[i + 1];
        bool ok = false;
        if (option == "--emulator") ok = emulatorFromName(value, emulator);
        else if (option == "--rate") ok = parseInt(value, 8000, 96000, rate);
        else if (option == "--loops") ok = parseInt(value, 1, 20, loops);
        else if (option == "--solo") ok = parseInt(value, 0, 8, solo);
        if (!ok) {
            std::cerr << "song_to_wav: bad " << option << " '" << value << "'\n";
            return 2;
        }
    }
    const auto song = vexil::introSong();
    std::vector<std::uint8_t> module(song.begin(), song.end());
    if (solo >= 0) module = soloChannel(module, solo);
    constexpr int kTicksPerLoop = 11 * 64 * 2;
    const Rendering r = renderModule(module, emulator, rate, loops * kTicksPerLoop);
    if (r.mono.empty()) {
        std::cerr << "song_to_wav: the HSC player refused the song\n";
        return 2;
    }
    if (!writeWav(out, r.mono, rate)) {
        std::cerr << out << ": cannot write the WAV file\n";
        return 2;
    }
    std::printf("%s: %.1f s, %s, peak %d of 32767 (%.2f dBFS)\n", out.c_str(), r.mono.size() / double(rate),
                emulatorName(emulator), r.peak, 20.0 * std::log10(std::max(r.peak, 1) / 32767.0));
    return 0;
}
