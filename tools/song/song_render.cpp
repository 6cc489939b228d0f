#include "song_render.h"

#include <adplug/emuopl.h>
#include <adplug/fprovide.h>
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>
#include <binstr.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "song_score.h"

namespace vexil::song {

namespace {

// Hands the player the module from memory; the player asks for it by name.
class MemoryProvider : public CFileProvider {
public:
    explicit MemoryProvider(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
    binistream* open(std::string) const override {
        auto* s = new binisstream(const_cast<std::uint8_t*>(bytes_.data()), bytes_.size());
        s->setFlag(binio::BigEndian, false);
        s->setFlag(binio::FloatIEEE);
        return s;
    }
    void close(binistream* s) const override { delete s; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Nuked always writes interleaved stereo; the others are asked for mono.
bool writesStereo(Emulator e) { return e == Emulator::Nuked; }

void putLe(std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

const char* emulatorName(Emulator e) {
    switch (e) {
        case Emulator::Nuked: return "nuked";
        case Emulator::Mame: return "mame";
        case Emulator::Ken: return "ken";
        case Emulator::Woody: return "woody";
    }
    return "?";
}

bool emulatorFromName(const std::string& name, Emulator& e) {
    for (Emulator candidate : kEmulators) {
        if (name == emulatorName(candidate)) {
            e = candidate;
            return true;
        }
    }
    return false;
}

std::unique_ptr<Copl> makeEmulator(Emulator e, int rate) {
    switch (e) {
        case Emulator::Nuked: return std::make_unique<CNemuopl>(rate);
        case Emulator::Mame: return std::make_unique<CEmuopl>(rate, true, false);
        case Emulator::Ken: return std::make_unique<CKemuopl>(rate, true, false);
        case Emulator::Woody: return std::make_unique<CWemuopl>(rate, true, false);
    }
    return nullptr;
}

std::unique_ptr<ChscPlayer> loadModule(std::span<const std::uint8_t> module, Copl& chip) {
    auto player = std::make_unique<ChscPlayer>(&chip);
    if (!player->load("song.hsc", MemoryProvider(module))) return nullptr;
    return player;
}

std::vector<std::uint8_t> soloChannel(std::span<const std::uint8_t> module, int channel) {
    std::vector<std::uint8_t> solo(module.begin(), module.end());
    for (std::size_t cell = 0; kPatternsOffset + cell * 2 + 1 < solo.size() - 1; ++cell) {
        if (static_cast<int>(cell % kChannels) == channel) continue;
        solo[kPatternsOffset + cell * 2] = 0;
        solo[kPatternsOffset + cell * 2 + 1] = 0;
    }
    return solo;
}

Rendering renderModule(std::span<const std::uint8_t> module, Emulator e, int rate, int ticks) {
    Rendering r;
    auto chip = makeEmulator(e, rate);
    auto player = loadModule(module, *chip);
    if (!player) return r;
    const int channels = writesStereo(e) ? 2 : 1;
    const double framesPerTick = rate / static_cast<double>(player->getrefresh());
    std::vector<short> buffer;
    double due = 0;
    for (int t = 0; t < ticks; ++t) {
        player->update();
        due += framesPerTick;
        const int frames = static_cast<int>(due);
        due -= frames;
        buffer.assign(static_cast<std::size_t>(frames * channels), 0);
        chip->update(buffer.data(), frames);
        for (int f = 0; f < frames; ++f) {
            for (int c = 0; c < channels; ++c) {
                r.peak = std::max(r.peak, std::abs(static_cast<int>(buffer[static_cast<std::size_t>(f * channels + c)])));
            }
            r.mono.push_back(buffer[static_cast<std::size_t>(f * channels)]);
        }
    }
    return r;
}

bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    putLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, 1, 2);  // mono
    putLe(out, static_cast<std::uint32_t>(rate), 4);
    putLe(out, static_cast<std::uint32_t>(rate * 2), 4);
    putLe(out, 2, 2);
    putLe(out, 16, 2);
    out.write("data", 4);
    putLe(out, dataBytes, 4);
    for (std::int16_t s : samples) putLe(out, static_cast<std::uint16_t>(s), 2);
    return static_cast<bool>(out.flush());
}

}  // namespace vexil::song
