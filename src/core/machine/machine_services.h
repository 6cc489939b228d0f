#pragma once
// The intro's whole contact with the machine: display, keyboard, clock and
// DOS. Hosts realise it (a virtual machine, a desktop window); the intro never
// looks at a result it is not given here.
#include <cstdint>

#include "machine/command_tail.h"
#include "machine/video_memory.h"

namespace vexil {

struct FrameBuffer;

namespace VideoMode {
inline constexpr std::uint8_t kText80x25 = 0x03;
inline constexpr std::uint8_t kGraphics320x200 = 0x13;
}  // namespace VideoMode

class MachineServices {
public:
    virtual ~MachineServices() = default;

    virtual void maskInterrupts() = 0;
    virtual void unmaskInterrupts() = 0;
    virtual const CommandTail& commandTail() = 0;
    // 13h: VideoMemory all 0, palette at its defaults; 03h: text screen
    // cleared, cursor at row 0, column 0.
    virtual void setVideoMode(std::uint8_t mode) = 0;
    // Returns just after the next vertical retrace has ended.
    virtual void waitRetraceEnd() = 0;
    // All 64,000 bytes of the frame to VideoMemory, offset for offset.
    virtual void present(const FrameBuffer& frame) = 0;
    // Registers first .. first + count - 1 take the r, g, b triples in order.
    virtual void setDacBlock(std::uint8_t first, std::uint16_t count, const std::uint8_t* triples) = 0;
    virtual void setDacColour(std::uint8_t reg, std::uint8_t r, std::uint8_t g, std::uint8_t b) = 0;
    // Looks only: the keystroke stays in the buffer.
    virtual bool keyWaiting() = 0;
    // Waits for a keystroke and removes it.
    virtual std::uint16_t readKey() = 0;
    // Low 16 bits of the timer ticks since midnight, 18.2 a second.
    virtual std::uint16_t tickCount() = 0;
    // Every byte before the first '$' to the console at the cursor.
    virtual void printMessage(const char* text) = 0;
    // Ends the run: the intro returns to main straight after this call.
    virtual void exitToDos(std::uint8_t code) = 0;

    virtual VideoMemory& videoMemory() = 0;
};

}  // namespace vexil
