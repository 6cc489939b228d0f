#include "default_key_script.h"

#include <memory>

#include "host/vm/virtual_machine.h"
#include "intro/intro_sequence.h"

namespace vexil::host {

namespace {

constexpr int kPagesShown = 10;

// Refreshes that make up at least this many seconds.
constexpr std::uint64_t refreshesIn(std::uint64_t seconds) {
    return (seconds * kRefreshDenominator + kRefreshNumerator - 1) / kRefreshNumerator;
}

// Stands between the intro and a virtual machine with no key script and
// presses the keys itself. In the running phase only the page hold reads the
// clock, once in every frame of a hold: a frame with no reading after frames
// with readings is the first frame after a hold.
class KeyScriptProbe final : public MachineServices {
public:
    explicit KeyScriptProbe(VirtualMachine& machine) : machine_(machine) {}

    void maskInterrupts() override { machine_.maskInterrupts(); }
    void unmaskInterrupts() override { machine_.unmaskInterrupts(); }
    const CommandTail& commandTail() override { return machine_.commandTail(); }
    void setVideoMode(std::uint8_t mode) override { machine_.setVideoMode(mode); }
    void present(const FrameBuffer& frame) override { machine_.present(frame); }
    void setDacBlock(std::uint8_t first, std::uint16_t count, const std::uint8_t* triples) override {
        machine_.setDacBlock(first, count, triples);
    }
    void setDacColour(std::uint8_t reg, std::uint8_t r, std::uint8_t g, std::uint8_t b) override {
        machine_.setDacColour(reg, r, g, b);
    }
    void printMessage(const char* text) override { machine_.printMessage(text); }
    void exitToDos(std::uint8_t code) override { machine_.exitToDos(code); }
    VideoMemory& videoMemory() override { return machine_.videoMemory(); }

    std::uint16_t tickCount() override {
        clockReadThisFrame_ = true;
        return machine_.tickCount();
    }

    void waitRetraceEnd() override {
        if (clockReadThisFrame_) {
            inHold_ = true;
        } else if (inHold_) {
            inHold_ = false;
            ++holdsEnded_;
        }
        clockReadThisFrame_ = false;
        machine_.waitRetraceEnd();
        if (script_.empty() && (holdsEnded_ == kPagesShown || machine_.refresh() >= kLatestFirstKey)) {
            script_.push_back(machine_.refresh());
        }
    }

    bool keyWaiting() override { return !script_.empty(); }

    // The first read takes the key that ended the running phase, as soon as
    // the end screen stands; the second is answered at once, for the dry run
    // needs to go no further.
    std::uint16_t readKey() override {
        if (script_.size() == 1) script_.push_back(machine_.refresh() + refreshesIn(kEndScreenSeconds));
        return 0x1C0D;
    }

    const std::vector<std::uint64_t>& script() const { return script_; }

private:
    VirtualMachine& machine_;
    bool clockReadThisFrame_ = false;
    bool inHold_ = false;
    int holdsEnded_ = 0;
    std::vector<std::uint64_t> script_;
};

}  // namespace

std::vector<std::uint64_t> defaultKeyScript(const CommandTail& tail, std::uint16_t startTick, bool cardPresent) {
    VirtualMachineConfig config;
    config.tail = tail;
    config.startTick = startTick;
    auto machine = std::make_unique<VirtualMachine>(config);
    auto music = std::make_unique<VirtualMusicPlayer>(machine->trace(), cardPresent);
    KeyScriptProbe probe(*machine);
    auto intro = std::make_unique<IntroSequence>(probe, *music);
    intro->run();
    return probe.script();
}

}  // namespace vexil::host
