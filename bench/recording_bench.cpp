// --record: a whole default recording against the time it shows (the aim is
// four times real time or better), and the per-picture colour conversion.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "host/recording/record_run.h"
#include "screen_yuv.h"
#include "host/vm/headless_run.h"
#include "host/vm/virtual_machine.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

using namespace vexil::host;
using vexil::kRefreshSeconds;

void BM_FullDefaultRecording(benchmark::State& state) {
    char folder[] = "/tmp/vexil-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    RecordSettings record;
    record.path = std::string(folder) + "/intro.mp4";
    record.replace = true;
    const HeadlessSettings run;
    const std::uint64_t refreshes = keyScriptFor(run).back();  // the second key ends the run
    double seconds = 0;
    for (auto _ : state) {
        // The farewell the run prints stays out of the benchmark's table.
        std::fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        const auto start = std::chrono::steady_clock::now();
        runRecording(record, run);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(devNull);
        close(saved);
    }
    struct stat info {};
    stat(record.path.c_str(), &info);
    const double shown = static_cast<double>(refreshes) * kRefreshSeconds;
    state.counters["video_s"] = shown;
    state.counters["x_real_time"] = shown / seconds;
    state.counters["MB"] = static_cast<double>(info.st_size) / 1e6;
    std::remove(record.path.c_str());
    rmdir(folder);
}
BENCHMARK(BM_FullDefaultRecording)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// One running screen to the YUV 4:2:0 picture H.264 gets: 1600 x 1200 in
// whole blocks, and 1920 x 1080 with the picture framed (sharp scaling in
// RGB, then swscale).
void BM_ScreenToYuv(benchmark::State& state) {
    const PictureSize size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    auto screen = std::make_unique<std::array<std::uint8_t, 64000>>();
    for (std::size_t i = 0; i < screen->size(); ++i) (*screen)[i] = static_cast<std::uint8_t>(i * 31 / 7);
    const Palette palette = defaultMode13Palette();
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = size.width;
    frame->height = size.height;
    av_frame_get_buffer(frame, 0);
    ScreenToYuv convert(size);
    for (auto _ : state) {
        convert.convert(*screen, palette, *frame);
        benchmark::DoNotOptimize(frame->data[0]);
    }
    av_frame_free(&frame);
}
BENCHMARK(BM_ScreenToYuv)->Args({1600, 1200})->Args({1920, 1080})->Args({3840, 2160});

}  // namespace
