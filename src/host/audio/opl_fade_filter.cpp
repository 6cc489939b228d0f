/*
 * Records each first-chip write in the shadow and passes it on, with operator levels replaced by
 * what faded computes. Which operators take the step follows from the shadowed connection and
 * rhythm bits, so a write that flips one of those sends the affected modulator levels again, as a
 * new step does for the heard operators.
 */
#include "host/audio/opl_fade_filter.h"

#include <algorithm>

namespace vexil::host {

namespace {

constexpr int kLevelBase = 0x40;      // KSL (bits 7..6) and total level (5..0)
constexpr int kReleaseBase = 0x80;    // sustain level (7..4), release rate (3..0)
constexpr int kKeyBase = 0xB0;        // key-on (bit 5), block, F-number high
constexpr int kConnectionBase = 0xC0; // feedback, connection (bit 0: additive)
constexpr int kRhythm = 0xBD;         // bit 5 rhythm mode, bits 4..0 drum keys
constexpr int kChannels = 9;

// The operator offsets 00h..15h with a gap after each group of six.
constexpr bool isOperatorOffset(int offset) { return offset >= 0 && offset < 0x16 && (offset & 7) < 6; }
// Offset 0Ch is place 4 of group 1: 1 * 3 + 4 % 3 = channel 4, whose modulator sits at 09h.
constexpr int channelOf(int offset) { return (offset >> 3) * 3 + (offset & 7) % 3; }
constexpr bool isCarrier(int offset) { return (offset & 7) >= 3; }
constexpr int modulatorOf(int channel) { return (channel / 3) * 8 + channel % 3; }

}  // namespace

OplFadeFilter::OplFadeFilter(Copl& chip) : chip_(chip) { currType = chip.gettype(); }

void OplFadeFilter::setchip(int n) {
    Copl::setchip(n);
    chip_.setchip(n);
}

void OplFadeFilter::init() {
    shadow_.fill(0);
    chip_.init();
    currChip = 0;
}

bool OplFadeFilter::heard(int offset) const {
    if (isCarrier(offset)) return true;
    const int channel = channelOf(offset);
    if (shadow_[kConnectionBase + channel] & 1) return true;
    // Channel 6, the bass drum, still sounds as an operator pair, so its modulator follows the
    // connection bit alone.
    return (shadow_[kRhythm] & 0x20) && channel >= 7;
}

std::uint8_t OplFadeFilter::faded(int levelReg) const {
    const std::uint8_t v = shadow_[levelReg];
    if (step_ == 0 || !heard(levelReg - kLevelBase)) return v;
    // Level bits attenuate, so adding makes it quieter: 9Eh at step 40 gives min(63, 30 + 40) =
    // 63, sent as BFh with the KSL bits kept.
    const int level = std::min(kQuietestStep, (v & 0x3F) + step_);
    return static_cast<std::uint8_t>((v & 0xC0) | level);
}

void OplFadeFilter::write(int reg, int val) {
    if (currChip != 0) {
        chip_.write(reg, val);
        return;
    }
    reg &= 0xFF;
    const std::uint8_t before = shadow_[reg];
    // Stored unfaded, so successive steps start from the song's own level and do not add up.
    shadow_[reg] = static_cast<std::uint8_t>(val);
    if (reg >= kLevelBase && isOperatorOffset(reg - kLevelBase)) {
        chip_.write(reg, faded(reg));
        return;
    }
    chip_.write(reg, val);
    if (step_ == 0) return;
    // A change of connection or rhythm mode changes which modulators are heard.
    if (reg >= kConnectionBase && reg < kConnectionBase + kChannels && ((before ^ val) & 1)) {
        const int levelReg = kLevelBase + modulatorOf(reg - kConnectionBase);
        chip_.write(levelReg, faded(levelReg));
    } else if (reg == kRhythm && ((before ^ val) & 0x20)) {
        for (int channel = 7; channel < kChannels; ++channel) {
            const int levelReg = kLevelBase + modulatorOf(channel);
            chip_.write(levelReg, faded(levelReg));
        }
    }
}

void OplFadeFilter::setFadeStep(int step) {
    step = std::clamp(step, 0, kQuietestStep);
    // A fade in OplMusic::tick keeps asking for one step more; at 63 the clamp turns that into no
    // writes.
    if (step == step_) return;
    step_ = step;
    rewriteLevels();
}

void OplFadeFilter::rewriteLevels() {
    for (int offset = 0; offset < 0x16; ++offset) {
        if (isOperatorOffset(offset) && heard(offset)) chip_.write(kLevelBase + offset, faded(kLevelBase + offset));
    }
}

// Release rates go out before the key-offs, so they are in place when the release begins. Clearing
// only bit 5 keeps block and F-number, and with them the pitch of the tail.
void OplFadeFilter::silence() {
    chip_.setchip(0);
    for (int offset = 0; offset < 0x16; ++offset) {
        if (!isOperatorOffset(offset)) continue;
        const int reg = kReleaseBase + offset;
        shadow_[reg] = static_cast<std::uint8_t>(shadow_[reg] | 0x0F);
        chip_.write(reg, shadow_[reg]);
    }
    for (int channel = 0; channel < kChannels; ++channel) {
        const int reg = kKeyBase + channel;
        shadow_[reg] = static_cast<std::uint8_t>(shadow_[reg] & ~0x20);
        chip_.write(reg, shadow_[reg]);
    }
    shadow_[kRhythm] = static_cast<std::uint8_t>(shadow_[kRhythm] & 0xE0);
    chip_.write(kRhythm, shadow_[kRhythm]);
    // The first chip was selected behind currChip's back, so the song's own selection is put back.
    chip_.setchip(currChip);
}

}  // namespace vexil::host
