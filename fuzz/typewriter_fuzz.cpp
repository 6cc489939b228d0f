// Arbitrary text streams typed onto both surfaces the typewriter knows: the
// 100-row text layer and the 200-row screen. No byte outside the surface is
// ever written, every step consumes exactly one byte, and a stream is typed
// up to its first end-of-text byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "host/vm/virtual_machine.h"
#include "picture/frame_buffer.h"
#include "text/typewriter.h"

namespace {

constexpr std::size_t kGuard = 4096;
constexpr std::uint8_t kCanary = 0xA5;

void typeOnto(std::size_t surfaceBytes, const std::vector<std::uint8_t>& stream) {
    static vexil::host::VirtualMachine machine({});
    auto layer = std::make_unique<vexil::TextLayer>();
    vexil::Typewriter typewriter(*layer, machine);

    // The surface sits between two guard bands that must stay untouched.
    std::vector<std::uint8_t> memory(kGuard + surfaceBytes + kGuard, kCanary);
    std::memset(memory.data() + kGuard, 0, surfaceBytes);
    const vexil::Surface surface(memory.data() + kGuard, surfaceBytes);

    std::size_t firstEnd = 0;
    while (stream[firstEnd] != vexil::TextControl::kEndOfText) ++firstEnd;

    typewriter.reset(stream);
    for (std::size_t steps = 0;; ++steps) {
        const std::uint16_t before = typewriter.index;
        const std::uint8_t b = typewriter.step(surface);
        if (b != stream[before]) std::abort();
        if (b == vexil::TextControl::kEndOfText) {
            if (typewriter.index != 0 || steps != firstEnd) std::abort();
            break;
        }
        if (typewriter.index != before + 1) std::abort();
        // Between steps the pen stands on the 14 x 15 grid of text rows 0..165.
        const auto pen = typewriter.pen;
        if (pen.x < 0 || pen.x > 308 || pen.x % 14 != 0 || pen.y < 0 || pen.y > 165 || pen.y % 15 != 0) {
            std::abort();
        }
    }
    for (std::size_t i = 0; i < kGuard; ++i) {
        if (memory[i] != kCanary || memory[kGuard + surfaceBytes + i] != kCanary) std::abort();
    }
    for (std::size_t i = 0; i < surfaceBytes; ++i) {
        const std::uint8_t v = surface[i];
        if (v != 0 && (v < 66 || v > 79)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The index is 16-bit, and the intro's texts are short: longer inputs
    // only slow the search down.
    if (size > 8192) return 0;
    std::vector<std::uint8_t> stream(data, data + size);
    stream.push_back(vexil::TextControl::kEndOfText);
    typeOnto(vexil::TextLayer::kBytes, stream);
    typeOnto(vexil::kScreenBytes, stream);
    return 0;
}
