#include "host/audio/opl_emulator.h"

#include <adplug/emuopl.h>
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vexil::host {

namespace {

// MAME's emulator, asked for stereo, gives its second chip on the right, so
// it renders mono and each sample is doubled in place, from the end back.
//
// Its output also sits off centre while notes sound (one loop of the song:
// a mean of 3 % of full scale, none in silence), which costs that much
// headroom on one side and shifts every recording's peak; a one-pole
// high-pass at 5 Hz, far under the song's lowest note, takes it out.
class MonoOnBothSides final : public Copl {
public:
    explicit MonoOnBothSides(int rate)
        : chip_(rate, true, false), pole_(static_cast<float>(std::exp(-2.0 * std::numbers::pi * 5.0 / rate))) {
        currType = chip_.gettype();
    }
    void write(int reg, int val) override { chip_.write(reg, val); }
    void setchip(int n) override {
        Copl::setchip(n);
        chip_.setchip(n);
    }
    void init() override {
        chip_.init();
        lastIn_ = lastOut_ = 0.0f;
    }
    void update(short* buf, int samples) override {
        chip_.update(buf, samples);
        for (int i = 0; i < samples; ++i) {
            const float in = buf[i];
            lastOut_ = in - lastIn_ + pole_ * lastOut_;
            lastIn_ = in;
            buf[i] = static_cast<short>(std::clamp(std::lround(lastOut_), -32768L, 32767L));
        }
        for (int i = samples - 1; i >= 0; --i) buf[2 * i] = buf[2 * i + 1] = buf[i];
    }

private:
    CEmuopl chip_;
    float pole_;
    float lastIn_ = 0.0f;
    float lastOut_ = 0.0f;
};

// Ken's emulator scales its output about twice as high as the other three
// (one loop of the song: 5.7 dB more RMS, 5.8 LU more), so its samples are
// trimmed to their loudness; what the song writes to the chip is unchanged.
//
// Nuked runs at the chip's rate: its own resampling is a straight line
// between chip samples, whose images of a 7.4 kHz tone lie only 29 dB down at
// 48 kHz, against 55 dB at the chip's rate. The others make their samples at
// the output rate as cleanly as at the chip's (55 to 82 dB down either way).
constexpr std::array<OplEmulatorInfo, 4> kEmulators = {{
    {OplEmulator::Nuked, "nuked", kOplChipRate, 1.0f,
     [](int rate) -> std::unique_ptr<Copl> { return std::make_unique<CNemuopl>(rate); }},
    {OplEmulator::Dosbox, "dosbox", 0, 1.0f,
     [](int rate) -> std::unique_ptr<Copl> { return std::make_unique<CWemuopl>(rate, true, true); }},
    {OplEmulator::Mame, "mame", 0, 1.0f,
     [](int rate) -> std::unique_ptr<Copl> { return std::make_unique<MonoOnBothSides>(rate); }},
    {OplEmulator::Ken, "ken", 0, 0.515f,
     [](int rate) -> std::unique_ptr<Copl> { return std::make_unique<CKemuopl>(rate, true, true); }},
}};
static_assert(kEmulators[0].emulator == kDefaultOplEmulator, "the default comes first");

}  // namespace

std::span<const OplEmulatorInfo> oplEmulators() { return kEmulators; }

const OplEmulatorInfo& oplEmulatorInfo(OplEmulator emulator) {
    for (const OplEmulatorInfo& info : kEmulators) {
        if (info.emulator == emulator) return info;
    }
    return kEmulators[0];
}

std::string_view oplEmulatorName(OplEmulator emulator) { return oplEmulatorInfo(emulator).name; }

std::optional<OplEmulator> oplEmulatorNamed(std::string_view name) {
    for (const OplEmulatorInfo& info : kEmulators) {
        if (info.name == name) return info.emulator;
    }
    return std::nullopt;
}

std::string oplEmulatorNames() {
    std::string names;
    for (const OplEmulatorInfo& info : kEmulators) {
        if (!names.empty()) names += ", ";
        names += info.name;
    }
    return names;
}

std::unique_ptr<Copl> makeOplEmulator(OplEmulator emulator, unsigned sampleRate) {
    return oplEmulatorInfo(emulator).make(static_cast<int>(sampleRate));
}

}  // namespace vexil::host
