// The frame cycle's block operations against plain memcpy/memset of the same
// bytes, and whole headless runs of the intro.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "host/command_line.h"
#include "host/vm/virtual_machine.h"
#include "intro/intro_sequence.h"
#include "picture/frame_buffer.h"

namespace {

using namespace vexil;

// Items are built once outside the loop, so the timing covers the three block operations and not
// allocation or the machine's setup.
void BM_PresentClearCopy(benchmark::State& state) {
    auto frame = std::make_unique<FrameBuffer>();
    auto layer = std::make_unique<TextLayer>();
    host::VirtualMachineConfig config;
    auto machine = std::make_unique<host::VirtualMachine>(config);
    for (auto _ : state) {
        layer->copyOnto(*frame);
        // The present has to come before the clear, which wipes the picture that was just
        // composed.
        machine->present(*frame);
        frame->clear();
        benchmark::ClobberMemory();
    }
    // Bytes per iteration: 32,000 for the layer, 64,000 presented and 64,000 cleared, 160,000 in
    // all. The plain version below uses the same sum, so the two throughputs compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (32000 + 64000 + 64000));
}
BENCHMARK(BM_PresentClearCopy);

void BM_PlainMemcpyMemset(benchmark::State& state) {
    auto frame = std::make_unique<FrameBuffer>();
    auto layer = std::make_unique<TextLayer>();
    auto video = std::make_unique<VideoMemory>();
    for (auto _ : state) {
        std::memcpy(frame->pixels.data(), layer->pixels.data(), 32000);
        // Makes the copied frame count as read here; otherwise the compiler could merge this copy
        // with the next or drop it, since the memset overwrites the frame anyway.
        benchmark::DoNotOptimize(frame->pixels.data());
        std::memcpy(video->pixels.data(), frame->pixels.data(), 64000);
        benchmark::DoNotOptimize(video->pixels.data());
        std::memset(frame->pixels.data(), 0, 64000);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (32000 + 64000 + 64000));
}
BENCHMARK(BM_PlainMemcpyMemset);

// A whole headless run: the flash, the running phase up to refresh 2,000,
// the closing phase and the farewell.
void BM_HeadlessRun2000Refreshes(benchmark::State& state) {
    for (auto _ : state) {
        // Machine, music and intro are made anew each time, so every run starts from the same
        // state and their construction is part of the measured time.
        host::VirtualMachineConfig config;
        config.tail = host::makeCommandTail({});
        // Key presses at refreshes 1919 and 2000, in ascending order.
        config.keys = {2000 - 81, 2000};
        auto machine = std::make_unique<host::VirtualMachine>(config);
        auto music = std::make_unique<host::VirtualMusicPlayer>(machine->trace(), true);
        auto intro = std::make_unique<IntroSequence>(*machine, *music);
        intro->run();
        benchmark::DoNotOptimize(machine->refresh());
    }
}
BENCHMARK(BM_HeadlessRun2000Refreshes)->Unit(benchmark::kMillisecond);

}  // namespace
