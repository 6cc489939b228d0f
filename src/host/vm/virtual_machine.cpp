/*
 * Runs the intro against a counter, refresh_, instead of a real clock. waitRetraceEnd() and a
 * readKey() that finds no key move it on through advanceRefresh(), which also tells the listener,
 * types the keys now due and checks the close button; tickCount() is worked out from the same
 * counter, so equal settings give equal runs. Most calls leave a trace line and then go to
 * PcMachine or act here. VirtualMusicPlayer does the same for the music calls, with or without a
 * sound engine behind it.
 */
#include "host/vm/virtual_machine.h"

namespace vexil::host {

// The base copies what it needs from config.tail before config is moved from, since bases are
// initialised ahead of members.
VirtualMachine::VirtualMachine(VirtualMachineConfig config) : PcMachine(config.tail), config_(std::move(config)) {
    if (!config_.tracePath.empty()) trace_.open(config_.tracePath, config_.force);
    if (!config_.dumpPath.empty()) dump_ = std::make_unique<OutputFile>(config_.dumpPath, config_.force);
    if (!config_.screenshotPath.empty()) {
        screenshot_.emplace(config_.screenshotRefresh, config_.screenshotPath, config_.screenshotSize, config_.force,
                            config_.screenshotFilter);
    }
    deliverKeys();  // keystrokes typed before the program started
    // A quitAt of 0 has to be caught here, because advanceRefresh() looks at it only after
    // counting up to at least 1.
    hurrying_ = (config_.quitAt && *config_.quitAt == 0) || (config_.closeRequested && config_.closeRequested());
}

VirtualMachine::~VirtualMachine() = default;

// The screenshot check comes last, as it may throw: by then the trace and dump are closed.
void VirtualMachine::complete() {
    trace_.close();
    if (dump_) dump_->close();
    if (screenshot_) screenshot_->finish(refresh_);
}

std::vector<OutputFile*> VirtualMachine::outputs() {
    return {trace_.output(), dump_.get(), screenshot_ ? &screenshot_->output() : nullptr};
}

void VirtualMachine::finish() {
    complete();
    commitTogether(outputs());
}

namespace {
constexpr std::uint16_t kEnterKey = 0x1C0D;
constexpr std::uint16_t kHurryKey = 0x011B;  // Esc
}  // namespace

void VirtualMachine::deliverKeys() {
    // Types every key that is due, so keys {5, 5, 9} give two at refresh 5. The loop stops at the
    // first later one, which is why the numbers must not decrease.
    while (nextKey_ < config_.keys.size() && config_.keys[nextKey_] <= refresh_) {
        keyboard().push(kEnterKey);  // the intro never looks at the value
        ++nextKey_;
    }
}

// Once the close button has been pressed, time stands still: every wait
// returns at once and a keystroke is always there, so the intro runs through
// its closing phase, end screen and farewell without pause.
void VirtualMachine::advanceRefresh() {
    // With refresh_ frozen the tick count stands still too, and the listener hears of no further
    // refreshes.
    if (hurrying_) return;
    // A refresh without a present shows what stands in video memory: the
    // flash, or the end screen while the farewell waits for a key.
    if (screenshot_ && videoMode() == VideoMode::kGraphics320x200) {
        // Offered before the count goes up, for the screen belongs to the refresh now ending. If a
        // present was already offered in this refresh, that picture stays.
        screenshot_->offer(refresh_, screenMemory(), palette());
    }
    ++refresh_;
    if (listener_) listener_->refreshEnded(refresh_);
    deliverKeys();
    // Checked after the keys are typed, so a key due at this same refresh is in the buffer and
    // readKey() returns it before any Esc.
    if (config_.quitAt && refresh_ >= *config_.quitAt) hurrying_ = true;
    if (config_.closeRequested && config_.closeRequested()) hurrying_ = true;
}

void VirtualMachine::writeDumpRecord() {
    // Both ends of the range are included.
    if (!dump_ || refresh_ < config_.dumpFrom || refresh_ > config_.dumpTo) return;
    // A record is the refresh number in four bytes, low byte first, then the palette and the
    // pixels. Refresh 300, or 0x12C, begins 2C 01 00 00.
    const auto r = static_cast<std::uint32_t>(refresh_);
    const std::uint8_t header[4] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(r >> 8),
                                    static_cast<std::uint8_t>(r >> 16), static_cast<std::uint8_t>(r >> 24)};
    dump_->write(header, sizeof header);
    dump_->write(palette().data(), palette().size());
    dump_->write(screenMemory().pixels.data(), screenMemory().pixels.size());
}

// Virtual time has no interrupts to hold back, so masking and unmasking leave only their trace
// lines.
void VirtualMachine::maskInterrupts() { trace_.line("MachineServices::maskInterrupts"); }

void VirtualMachine::unmaskInterrupts() { trace_.line("MachineServices::unmaskInterrupts"); }

const CommandTail& VirtualMachine::commandTail() {
    const CommandTail& tail = PcMachine::commandTail();
    trace_.line("MachineServices::commandTail %u", tail.length);
    return tail;
}

void VirtualMachine::modeSet(std::uint8_t mode) { trace_.line("MachineServices::setVideoMode %u", mode); }

void VirtualMachine::waitRetraceEnd() {
    // Time moves first, so the first wait is traced as 1, after whatever the listener and the keys
    // did in that step.
    advanceRefresh();
    trace_.line("MachineServices::waitRetraceEnd %llu", static_cast<unsigned long long>(refresh_));
}

void VirtualMachine::screenWritten() {
    // The test spares an untraced run a checksum over the whole screen at each present.
    if (trace_.enabled()) trace_.line("MachineServices::present crc=%08x", crc32Of(screenMemory().pixels));
    if (screenshot_) screenshot_->offer(refresh_, screenMemory(), palette());
    writeDumpRecord();
}

void VirtualMachine::setDacBlock(std::uint8_t first, std::uint16_t count, const std::uint8_t* triples) {
    // Three bytes a register: a full block of 256 is 768 bytes.
    const std::size_t bytes = static_cast<std::size_t>(count) * 3;
    if (trace_.enabled()) {
        trace_.line("MachineServices::setDacBlock %u %u crc=%08x", first, count, crc32Of({triples, bytes}));
    }
    PcMachine::setDacBlock(first, count, triples);
}

void VirtualMachine::setDacColour(std::uint8_t reg, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    trace_.line("MachineServices::setDacColour %u %u %u %u", reg, r, g, b);
    PcMachine::setDacColour(reg, r, g, b);
}

bool VirtualMachine::keyWaiting() {
    const bool waiting = hurrying_ || !keyboard().empty();
    trace_.line("MachineServices::keyWaiting %d", waiting ? 1 : 0);
    // With the script used up and no close button to come, the running phase
    // would go on for ever.
    if (!waiting && nextKey_ == config_.keys.size() && !config_.quitAt) {
        throw KeyScriptExhausted("the intro waits for a keystroke at refresh " + std::to_string(refresh_) +
                                 " but --keys has none (add a refresh number to --keys)");
    }
    return waiting;
}

std::uint16_t VirtualMachine::readKey() {
    trace_.line("MachineServices::readKey");
    KeyBuffer& keys = keyboard();
    // Keys typed before the close button was pressed are handed out first, then Esc without end.
    if (hurrying_) return keys.empty() ? kHurryKey : keys.pop();
    if (keys.empty()) {
        writeDumpRecord();  // the screen the intro leaves up while it waits
        // Each pass is one full refresh, so the music plays on and the screenshot can still be
        // taken while the intro waits. A key due at 160 and a wait begun at 100 take sixty passes,
        // none of them traced as a retrace wait.
        while (keys.empty() && !hurrying_) {
            if (nextKey_ == config_.keys.size()) {
                throw KeyScriptExhausted("the intro waits for a keystroke at refresh " + std::to_string(refresh_) +
                                         " but --keys has no more (add a refresh number to --keys)");
            }
            advanceRefresh();
        }
        // An empty buffer here means that the close button ended the loop.
        if (keys.empty()) return kHurryKey;
    }
    return keys.pop();
}

std::uint16_t VirtualMachine::tickCount() {
    // Wraps at 16 bits: a start of 65530 and 10 ticks give 4. Readings within one refresh are
    // equal.
    const auto ticks = static_cast<std::uint16_t>((config_.startTick + ticksAtRefresh(refresh_)) & 0xFFFF);
    trace_.line("MachineServices::tickCount %u", ticks);
    return ticks;
}

void VirtualMachine::messagePrinted(const char* text, std::size_t bytes) {
    if (trace_.enabled()) {
        trace_.line("MachineServices::printMessage %zu crc=%08x", bytes,
                    crc32Of({reinterpret_cast<const std::uint8_t*>(text), bytes}));
    }
}

void VirtualMachine::exitToDos(std::uint8_t code) {
    trace_.line("MachineServices::exitToDos %u", code);
    PcMachine::exitToDos(code);
}

bool VirtualMusicPlayer::detect() {
    // The engine's own answer counts when there is one; cardPresent_ speaks only for a run without
    // sound.
    const bool found = sound_ ? sound_->detect() : cardPresent_;
    trace_.line(found ? "MusicPlayer::detect found" : "MusicPlayer::detect not found");
    return found;
}

void VirtualMusicPlayer::start(MusicModule module, bool playInTick, bool chainTick) {
    trace_.line("MusicPlayer::start");
    // The state is kept here even with an engine attached, so state() works the same in a silent
    // run.
    state_.start();
    if (sound_) sound_->start(module, playInTick, chainTick);
}

void VirtualMusicPlayer::fadeOut() {
    trace_.line("MusicPlayer::fadeOut");
    state_.fadeOut();
    if (sound_) sound_->fadeOut();
}

void VirtualMusicPlayer::stop() {
    trace_.line("MusicPlayer::stop");
    state_.stop();
    if (sound_) sound_->stop();
}

}  // namespace vexil::host
