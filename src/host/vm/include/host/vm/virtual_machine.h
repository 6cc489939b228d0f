#pragma once
// The intro on a deterministic virtual machine: virtual time that moves one
// refresh per retrace wait, a scripted keyboard, a text console, and a trace
// and screen dump of everything the intro asks of the machine.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/audio/music_state.h"
#include "host/pc/pc_machine.h"
#include "host/vm/screenshot.h"
#include "host/vm/trace_log.h"
#include "host/vm/virtual_machine_config.h"
#include "machine/music_player.h"
#include "machine/pc_timing.h"

namespace vexil::host {

// The intro waits for a keystroke that the script will never type.
class KeyScriptExhausted : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Told of every step of virtual time, for what must move along with it (the
// music's samples).
class VirtualTimeListener {
public:
    virtual ~VirtualTimeListener() = default;
    virtual void refreshEnded(std::uint64_t refresh) = 0;
};

// The PC paced by virtual time, with every call to it in the trace.
class VirtualMachine final : public PcMachine {
public:
    // Throws OutputError when a trace, dump or screenshot file cannot be made.
    explicit VirtualMachine(VirtualMachineConfig config);
    ~VirtualMachine() override;

    void maskInterrupts() override;
    void unmaskInterrupts() override;
    const CommandTail& commandTail() override;
    void waitRetraceEnd() override;
    void setDacBlock(std::uint8_t first, std::uint16_t count, const std::uint8_t* triples) override;
    void setDacColour(std::uint8_t reg, std::uint8_t r, std::uint8_t g, std::uint8_t b) override;
    bool keyWaiting() override;
    std::uint16_t readKey() override;
    std::uint16_t tickCount() override;
    void exitToDos(std::uint8_t code) override;

    void setTimeListener(VirtualTimeListener* listener) { listener_ = listener; }
    TraceLog& trace() { return trace_; }
    // Writes out and closes the trace and dump, still under their temporary
    // names; throws OutputError when a write failed, std::runtime_error when
    // the screenshot's refresh never came.
    void complete();
    // The trace, dump and screenshot files (null for those not asked for),
    // to be committed with the run's others once it is complete.
    std::vector<OutputFile*> outputs();
    // complete(), then renames the files into place.
    void finish();

    std::uint64_t refresh() const { return refresh_; }
    bool hurrying() const { return hurrying_; }

private:
    void modeSet(std::uint8_t mode) override;
    void screenWritten() override;
    void messagePrinted(const char* text, std::size_t bytes) override;
    void advanceRefresh();
    void deliverKeys();
    void writeDumpRecord();

    VirtualMachineConfig config_;
    TraceLog trace_;
    std::unique_ptr<OutputFile> dump_;
    std::optional<Screenshot> screenshot_;
    VirtualTimeListener* listener_ = nullptr;
    std::size_t nextKey_ = 0;
    std::uint64_t refresh_ = 0;
    bool hurrying_ = false;
};

// The music kit's states, as the intro sees them, and each call in the
// trace. With a sound engine (whose own detection result must match
// cardPresent) every call is passed on to it, so the song is heard.
class VirtualMusicPlayer final : public MusicPlayer {
public:
    using State = MusicState;

    VirtualMusicPlayer(TraceLog& trace, bool cardPresent, MusicPlayer* sound = nullptr)
        : trace_(trace), cardPresent_(cardPresent), sound_(sound) {}

    bool detect() override;
    void start(MusicModule module, bool playInTick, bool chainTick) override;
    void fadeOut() override;
    void stop() override;

    State state() const { return state_.state(); }

private:
    TraceLog& trace_;
    bool cardPresent_;
    MusicPlayer* sound_;
    MusicStateMachine state_;
};

}  // namespace vexil::host
