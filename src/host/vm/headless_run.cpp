#include "host/vm/headless_run.h"

#include <cstdio>
#include <memory>

#include "host/audio/opl_music.h"
#include "host/vm/virtual_sound.h"
#include "host/audio/wav_file.h"
#include "host/vm/default_key_script.h"
#include "host/vm/virtual_machine.h"
#include "intro/intro_sequence.h"

namespace vexil::host {

std::vector<std::uint64_t> keyScriptFor(const HostOptions& options) {
    if (options.keys) return *options.keys;
    return defaultKeyScript(makeCommandTail(options.words), options.startTick, !options.noCard);
}

int runHeadless(const HostOptions& options, HeadlessRunObserver* observer) {
    VirtualMachineConfig config;
    config.tail = makeCommandTail(options.words);
    config.startTick = options.startTick;
    config.keys = keyScriptFor(options);
    config.tracePath = options.tracePath;
    config.dumpPath = options.dumpPath;
    config.dumpFrom = options.dumpFrom;
    config.dumpTo = options.dumpTo;
    config.quitAt = options.quitAt;
    config.screenshotRefresh = options.screenshotRefresh;
    config.screenshotPath = options.screenshotPath;
    config.screenshotSize = options.screenshotSize;

    auto machine = std::make_unique<VirtualMachine>(config);
    // The song is rendered only when someone listens: it costs more than
    // everything else the virtual machine does.
    std::unique_ptr<OplMusic> engine;
    std::unique_ptr<VirtualSound> sound;
    std::unique_ptr<WavFile> wav;
    if (!options.wavPath.empty() || observer) {
        engine = std::make_unique<OplMusic>(OplMusic::Config{options.opl, kMusicSampleRate, !options.noCard});
        sound = std::make_unique<VirtualSound>(*engine);
        if (!options.wavPath.empty()) {
            wav = std::make_unique<WavFile>(options.wavPath, engine->sampleRate());
            sound->addSink(*wav);
        }
        if (observer) sound->addSink(*observer);
        machine->setTimeListener(sound.get());
    }
    auto music = std::make_unique<VirtualMusicPlayer>(machine->trace(), !options.noCard, engine.get());
    auto intro = std::make_unique<IntroSequence>(*machine, *music);
    if (observer) observer->runStarting(*machine);
    intro->run();
    machine->finish();
    if (wav) wav->finish();

    const std::string screen = machine->console().screenText();
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    return machine->exitCode();
}

}  // namespace vexil::host
