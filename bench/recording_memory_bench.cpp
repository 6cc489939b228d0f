// --record's peak memory: the whole vexil process's resident peak (its
// ru_maxrss, as the kernel counts it), and its speed as a multiple of real
// time, for the default recording, the lossless ones and large pictures.
// Each run is a process of its own, so that no benchmark inherits another's
// memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "encoder_plan.h"
#include "host/pictures/picture_size.h"

namespace {

struct Run {
    double peakMiB = 0;
    double seconds = 0;
    bool ok = false;
};

Run runVexil(std::vector<std::string> args) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        std::string binary = VEXIL_BINARY;
        std::vector<char*> argv{binary.data()};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// args: the size, "lossless" or not, the container, and the key script
// (empty: the default script of a whole run, 69 s of video).
void recordingPeak(benchmark::State& state, const char* size, bool lossless, const char* extension, const char* keys,
                   double shownSeconds) {
    char folder[] = "/tmp/vexil-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string file = std::string(folder) + "/run." + extension;
    std::vector<std::string> args = {"--record=" + file, std::string("--record-size=") + size};
    if (lossless) args.push_back("--record-lossless");
    if (*keys) args.push_back(std::string("--keys=") + keys);
    Run run;
    for (auto _ : state) run = runVexil(args);
    std::remove(file.c_str());
    rmdir(folder);
    if (!run.ok) {
        state.SkipWithError("the recording failed");
        return;
    }
    vexil::host::PictureSize picture;
    vexil::host::parsePictureSize(size, picture);
    const bool small = picture == vexil::host::PictureSize{} && !lossless;
    using vexil::host::VideoCodec;
    const VideoCodec codec = !lossless ? VideoCodec::H264 : std::string(extension) == "mkv" ? VideoCodec::Ffv1 : VideoCodec::H264Rgb;
    const auto plan = vexil::host::planEncoders(picture, codec, static_cast<int>(std::thread::hardware_concurrency()));
    state.counters["peak_MiB"] = run.peakMiB;
    state.counters["planned_MiB"] = plan.peakMiB;
    state.counters["bound_MiB"] = small ? vexil::host::kSmallPeakMiB : vexil::host::kLargePeakMiB;
    state.counters["x_real_time"] = shownSeconds / run.seconds;
}

constexpr double kDefaultRunSeconds = 69.2;

void BM_RecordingPeak_Default(benchmark::State& s) { recordingPeak(s, "1600x1200", false, "mp4", "", kDefaultRunSeconds); }
void BM_RecordingPeak_LosslessMkv(benchmark::State& s) {
    recordingPeak(s, "1600x1200", true, "mkv", "", kDefaultRunSeconds);
}
void BM_RecordingPeak_LosslessMp4(benchmark::State& s) {
    recordingPeak(s, "1600x1200", true, "mp4", "", kDefaultRunSeconds);
}
// Long enough for every planned encoder to have a segment in flight.
void BM_RecordingPeak_3200x2400(benchmark::State& s) {
    recordingPeak(s, "3200x2400", false, "mp4", "1300,1400", 1480 / 70.086);
}
void BM_RecordingPeak_7680x4800(benchmark::State& s) {
    recordingPeak(s, "7680x4800", false, "mp4", "300,400", 480 / 70.086);
}
void BM_RecordingPeak_LosslessMp4_7680x4800(benchmark::State& s) {
    recordingPeak(s, "7680x4800", true, "mp4", "0,0", 145 / 70.086);
}
// The largest pictures each container and codec takes, over two segments
// (480 pictures) so that a finished segment's packets meet the next one's
// encoder: FFV1 is planned up to about 11 million pixels.
void BM_RecordingPeak_Mkv_7680x4800(benchmark::State& s) {
    recordingPeak(s, "7680x4800", false, "mkv", "300,400", 480 / 70.086);
}
void BM_RecordingPeak_LosslessMkv_3840x2880(benchmark::State& s) {
    recordingPeak(s, "3840x2880", true, "mkv", "300,400", 480 / 70.086);
}
void BM_RecordingPeak_LosslessMkv_4448x2502(benchmark::State& s) {
    recordingPeak(s, "4448x2502", true, "mkv", "300,400", 480 / 70.086);
}
void BM_RecordingPeak_LosslessMp4_7680x4800_TwoSegments(benchmark::State& s) {
    recordingPeak(s, "7680x4800", true, "mp4", "300,400", 480 / 70.086);
}
BENCHMARK(BM_RecordingPeak_Default)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RecordingPeak_LosslessMkv)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RecordingPeak_LosslessMp4)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RecordingPeak_3200x2400)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RecordingPeak_7680x4800)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RecordingPeak_LosslessMp4_7680x4800)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RecordingPeak_Mkv_7680x4800)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RecordingPeak_LosslessMkv_3840x2880)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RecordingPeak_LosslessMkv_4448x2502)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RecordingPeak_LosslessMp4_7680x4800_TwoSegments)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
