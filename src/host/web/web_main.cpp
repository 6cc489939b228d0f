// The intro on a web page. The page passes its address query; with
// `headless` the run is the virtual machine of `vexil --headless`, whose trace
// (/run.trace) and console text the page hands to whoever asks; without it
// the intro plays in real time. A bad query ends with one line on the page.
#include <cstdio>
#include <exception>
#include <memory>

#include "host/command_line.h"
#include "host/vm/headless_run.h"
#include "intro/intro_sequence.h"
#include "web_host.h"
#include "web_machine.h"
#include "web_music.h"
#include "web_query.h"

namespace {

constexpr const char* kTracePath = "/run.trace";

int playInRealTime(const vexil::host::HostOptions& options) {
    using namespace vexil;
    auto machine = std::make_unique<web::WebMachine>(host::makeCommandTail(options.words));
    auto music = std::make_unique<web::WebMusicPlayer>(*machine);
    auto intro = std::make_unique<IntroSequence>(*machine, *music);
    intro->run();
    return machine->exitCode();
}

int finish(int code, const char* message) {
    std::fflush(stdout);
    vexil_web_finished(code, message);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vexil;
    host::HostOptions options;
    try {
        options = host::parseCommandLine(web::argumentsFromQuery(argc > 1 ? argv[1] : ""));
    } catch (const host::UsageError& e) {
        return finish(2, e.what());
    }
    try {
        if (options.mode != host::HostMode::Headless) return finish(playInRealTime(options), "");
        options.headless.machine.tracePath = kTracePath;
        return finish(host::runHeadless(options.headless), "");
    } catch (const std::exception& e) {
        return finish(2, e.what());
    }
}
