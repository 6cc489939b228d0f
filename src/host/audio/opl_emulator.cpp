#include "host/audio/opl_emulator.h"

#include <adplug/emuopl.h>
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

#include <array>
#include <utility>

namespace vexil::host {

namespace {
constexpr std::array<std::pair<OplEmulator, std::string_view>, 4> kNames = {{
    {OplEmulator::Nuked, "nuked"},
    {OplEmulator::Dosbox, "dosbox"},
    {OplEmulator::Mame, "mame"},
    {OplEmulator::Ken, "ken"},
}};
// MAME's emulator, asked for stereo, gives its second chip on the right, so
// it renders mono and each sample is doubled in place, from the end back.
class MonoOnBothSides final : public Copl {
public:
    explicit MonoOnBothSides(int rate) : chip_(rate, true, false) { currType = chip_.gettype(); }
    void write(int reg, int val) override { chip_.write(reg, val); }
    void setchip(int n) override {
        Copl::setchip(n);
        chip_.setchip(n);
    }
    void init() override { chip_.init(); }
    void update(short* buf, int samples) override {
        chip_.update(buf, samples);
        for (int i = samples - 1; i >= 0; --i) buf[2 * i] = buf[2 * i + 1] = buf[i];
    }

private:
    CEmuopl chip_;
};

}  // namespace

std::string_view oplEmulatorName(OplEmulator emulator) {
    for (const auto& [e, name] : kNames) {
        if (e == emulator) return name;
    }
    return "nuked";
}

std::optional<OplEmulator> oplEmulatorNamed(std::string_view name) {
    for (const auto& [e, n] : kNames) {
        if (n == name) return e;
    }
    return std::nullopt;
}

std::unique_ptr<Copl> makeOplEmulator(OplEmulator emulator, unsigned sampleRate) {
    const int rate = static_cast<int>(sampleRate);
    switch (emulator) {
        case OplEmulator::Nuked: return std::make_unique<CNemuopl>(rate);
        case OplEmulator::Dosbox: return std::make_unique<CWemuopl>(rate, true, true);
        case OplEmulator::Mame: return std::make_unique<MonoOnBothSides>(rate);
        case OplEmulator::Ken: return std::make_unique<CKemuopl>(rate, true, true);
    }
    return std::make_unique<CNemuopl>(rate);
}

}  // namespace vexil::host
