#pragma once
// Sits between the song's replay and the emulator and turns the volume down
// by whole OPL level steps: the fade step (0..63) is added to the total level
// of every operator that is heard, capped at 63, the chip's quietest. The
// replay keeps writing its own levels; the filter keeps them in a shadow and
// rewrites every heard operator when the step changes, so held notes fade
// too.
//
// Heard operators: every carrier, the modulator of a channel in additive
// connection (C0h bit 0), and in rhythm mode the modulators of channels 7
// and 8 (hi-hat and tom-tom sound on their own).
#include <adplug/opl.h>

#include <array>
#include <cstdint>

namespace vexil::host {

class OplFadeFilter final : public Copl {
public:
    static constexpr int kQuietestStep = 63;

    explicit OplFadeFilter(Copl& chip);

    void write(int reg, int val) override;
    void setchip(int n) override;
    int getchip() override { return chip_.getchip(); }
    // Clears the shadow and resets the chip; the fade step stays.
    void init() override;
    void update(short* buf, int samples) override { chip_.update(buf, samples); }

    // 0 plays the song's own levels, 63 the quietest.
    void setFadeStep(int step);
    int fadeStep() const { return step_; }

    // Keys every channel off with the fastest release (and the rhythm
    // drums), so the chip falls silent within a few samples.
    void silence();

    // What the song last wrote to a register of the first chip.
    std::uint8_t shadow(int reg) const { return shadow_[reg & 0xFF]; }

private:
    bool heard(int operatorOffset) const;
    std::uint8_t faded(int levelReg) const;
    void rewriteLevels();

    Copl& chip_;
    std::array<std::uint8_t, 256> shadow_{};
    int step_ = 0;
};

}  // namespace vexil::host
