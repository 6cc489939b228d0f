// The typewriter's per-frame cost in the page cycle (one glyph and the copy of
// the 32,000-byte layer) and the whole end screen typed at once.
#include <benchmark/benchmark.h>

#include <memory>

#include "host/vm/virtual_machine.h"
#include "picture/frame_buffer.h"
#include "text/intro_texts.h"
#include "text/typewriter.h"

namespace {

using namespace vexil;

// Typing frames only: the page is reset to Typing whenever one completes, so
// every iteration types one byte of the pages and copies the layer.
void BM_TypewriterPageStep(benchmark::State& state) {
    auto machine = std::make_unique<host::VirtualMachine>(host::VirtualMachineConfig{});
    auto layer = std::make_unique<TextLayer>();
    auto frame = std::make_unique<FrameBuffer>();
    Typewriter typewriter(*layer, *machine);
    typewriter.reset(IntroPages);
    for (auto _ : state) {
        typewriter.pageStep(*frame);
        if (typewriter.pageComplete) {
            typewriter.pageComplete = 0;
            typewriter.pen = {};
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TypewriterPageStep)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TypewriterEndScreen(benchmark::State& state) {
    auto machine = std::make_unique<host::VirtualMachine>(host::VirtualMachineConfig{});
    auto layer = std::make_unique<TextLayer>();
    Typewriter typewriter(*layer, *machine);
    VideoMemory& screen = machine->videoMemory();
    for (auto _ : state) {
        typewriter.reset(EndScreenText);
        screen.clear();
        while (typewriter.step(screen.surface()) != TextControl::kEndOfText) {
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TypewriterEndScreen)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
