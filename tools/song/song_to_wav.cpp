// Writes the intro's song to a WAV file through the intro's music kit:
//   song_to_wav OUT.wav [--opl NAME] [--loops N] [--solo CHANNEL] [--force]
// and prints the peak sample, so the mix can be checked against full scale.
// An existing file is replaced only with --force, as vexil's outputs are.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#include "host/audio/wav_file.h"
#include "song_render.h"

namespace {

int usage() {
    std::cerr << "usage: song_to_wav OUT.wav [--opl NAME] [--loops N] [--solo CHANNEL] [--force]\n"
              << "NAME: " << vexil::host::oplEmulatorNames() << "\n";
    return 2;
}

// Accepts only one or two digits, so signs and spaces fail and std::stoi cannot overflow; "07"
// gives 7, "007" is refused. value is written only on success, so a rejected argument leaves the
// default.
bool parseInt(const std::string& s, int lowest, int highest, int& value) {
    if (s.empty() || s.size() > 2 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    const int v = std::stoi(s);
    if (v < lowest || v > highest) return false;
    value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vexil;
    if (argc < 2 || argv[1][0] == '-') return usage();
    const std::string out = argv[1];
    song::OplEmulator emulator = host::kDefaultOplEmulator;
    int loops = 1, solo = -1;
    bool force = false;
    for (int i = 2; i < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--force") {
            force = true;
            --i;
            continue;
        }
        if (i + 1 >= argc) return usage();
        const std::string value = argv[i + 1];
        bool ok = false;
        if (option == "--opl") {
            const auto named = host::oplEmulatorNamed(value);
            ok = named.has_value();
            if (ok) emulator = *named;
        } else if (option == "--loops") {
            ok = parseInt(value, 1, 20, loops);
        } else if (option == "--solo") {
            ok = parseInt(value, 0, 8, solo);
        }
        if (!ok) {
            std::cerr << "song_to_wav: bad option '" << option << " " << value << "'\n";
            return 2;
        }
    }
    std::vector<std::uint8_t> module(introSong().begin(), introSong().end());
    if (solo >= 0) module = song::soloChannel(module, solo);
    song::Rendering r;
    try {
        // Opened first: a file in the way is refused before the song is rendered.
        host::WavFile wav(out, host::kMusicSampleRate, force);
        r = song::renderSong(MusicModule(module.data(), kMusicModuleBytes), emulator, loops * song::kTicksPerLoop);
        wav.write(r.stereo);
        wav.finish();
    } catch (const std::exception& e) {
        std::cerr << "song_to_wav: " << e.what() << "\n";
        return 2;
    }
    std::printf("%s: %.1f s, %s, peak %d of 32767 (%.2f dBFS)\n", out.c_str(),
                r.stereo.size() / 2.0 / host::kMusicSampleRate, std::string(host::oplEmulatorName(emulator)).c_str(),
                r.peak, 20.0 * std::log10(std::max(r.peak, 1) / 32767.0));
    return 0;
}
