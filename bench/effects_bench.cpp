// The two effects and a whole running frame. A running frame must fit well
// inside one refresh (14.3 ms at 70 Hz); the target here is 20 us.
#include <benchmark/benchmark.h>

#include <memory>

#include "effects/plasma_band.h"
#include "effects/starfield.h"
#include "host/vm/virtual_machine.h"
#include "picture/frame_buffer.h"
#include "text/intro_texts.h"
#include "text/typewriter.h"

namespace {

using namespace vexil;

// A field as the running phase has it: the flash's 64 frames and 300 running
// frames, about 80 stars in flight.
Starfield runningField() {
    Starfield field;
    auto frame = std::make_unique<FrameBuffer>();
    for (int i = 0; i < 64; ++i) {
        field.spawn();
        field.spawn();
        field.render(*frame);
    }
    for (int i = 0; i < 300; ++i) {
        field.spawn();
        field.spawn();
        field.drift();
        frame->clear();
        field.render(*frame);
    }
    return field;
}

void BM_StarfieldRender(benchmark::State& state) {
    const Starfield start = runningField();
    auto field = std::make_unique<Starfield>();
    auto frame = std::make_unique<FrameBuffer>();
    for (auto _ : state) {
        *field = start;  // 1.8 KB, so that every render sees the same running field
        field->render(*frame);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StarfieldRender);

void BM_PlasmaBandRender(benchmark::State& state) {
    PlasmaBand band;
    auto frame = std::make_unique<FrameBuffer>();
    for (auto _ : state) {
        band.render(*frame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 6400);  // cells
}
BENCHMARK(BM_PlasmaBandRender);

// One whole running frame on the virtual machine, in the intro's order:
// spawns, drift, the typewriter's page step, the stars, the band, the wait
// (which only moves virtual time on), the present, the clear, the key check.
void BM_RunningFrame(benchmark::State& state) {
    auto field = std::make_unique<Starfield>(runningField());
    PlasmaBand band;
    auto frame = std::make_unique<FrameBuffer>();
    auto layer = std::make_unique<TextLayer>();
    host::VirtualMachineConfig config;
    // A close button that never comes: the running phase asks for a key every
    // refresh, and with no key script and no close the machine would refuse.
    config.quitAt = UINT64_MAX;
    auto machine = std::make_unique<host::VirtualMachine>(config);
    Typewriter typewriter(*layer, *machine);
    typewriter.reset(IntroPages);
    for (auto _ : state) {
        field->spawn();
        field->spawn();
        field->drift();
        typewriter.pageStep(*frame);
        field->render(*frame);
        band.render(*frame);
        machine->waitRetraceEnd();
        machine->present(*frame);
        frame->clear();
        benchmark::DoNotOptimize(machine->keyWaiting());
    }
}
BENCHMARK(BM_RunningFrame);

}  // namespace
