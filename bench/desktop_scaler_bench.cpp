// The surface path's one pass: palette widening and sharp scaling of the
// 320 x 200 screen into a window's 32-bit pixels. At 70 refreshes a second,
// 1 ms here is 7% of a core.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "software_scaler.h"

namespace {

void drawInto(benchmark::State& state, int w, int h, vexil::host::ScaleMode scale,
              vexil::host::PictureFilter filter = vexil::host::PictureFilter::None) {
    vexil::host::ScreenPicture picture;
    std::mt19937 random(7);
    for (auto& p : picture.pixels) p = static_cast<std::uint8_t>(random() % 113);
    vexil::host::ColourTable colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint32_t>(i * 0x010203u);
    vexil::host::SoftwareScaler scaler;
    scaler.configure(vexil::host::placePicture(w, h, scale, vexil::host::AspectMode::FourThree), scale, filter);
    std::vector<std::uint32_t> window(static_cast<std::size_t>(w) * h);
    for (auto _ : state) {
        scaler.draw(picture, colours, reinterpret_cast<std::uint8_t*>(window.data()), w * 4, true);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}

void BM_SharpInto960x720(benchmark::State& state) { drawInto(state, 960, 720, vexil::host::ScaleMode::Sharp); }
// The CRT look on the same path: to stay under 1.5 x BM_SharpInto960x720.
void BM_SharpCrtInto960x720(benchmark::State& state) {
    drawInto(state, 960, 720, vexil::host::ScaleMode::Sharp, vexil::host::PictureFilter::Crt);
}
void BM_NearestInto960x720(benchmark::State& state) { drawInto(state, 960, 720, vexil::host::ScaleMode::Nearest); }
void BM_SharpInto1920x1080(benchmark::State& state) { drawInto(state, 1920, 1080, vexil::host::ScaleMode::Sharp); }

BENCHMARK(BM_SharpInto960x720)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SharpCrtInto960x720)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearestInto960x720)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SharpInto1920x1080)->Unit(benchmark::kMicrosecond);

}  // namespace
