#include "host/vm/headless_run.h"

#include <memory>

#include "host/audio/opl_music.h"
#include "host/audio/wav_file.h"
#include "host/system/end_signals.h"
#include "host/system/standard_output.h"
#include "host/vm/default_key_script.h"
#include "host/vm/virtual_machine.h"
#include "host/vm/virtual_sound.h"
#include "intro/intro_sequence.h"

namespace vexil::host {

std::vector<std::uint64_t> keyScriptFor(const HeadlessSettings& settings) {
    if (settings.keysGiven) return settings.machine.keys;
    return defaultKeyScript(settings.machine.tail, settings.machine.startTick, settings.cardPresent);
}

int runHeadless(const HeadlessSettings& settings, HeadlessRunObserver* observer) {
    VirtualMachineConfig config = settings.machine;
    config.keys = keyScriptFor(settings);
    config.closeRequested = endSignalled;

    auto machine = std::make_unique<VirtualMachine>(std::move(config));
    // The song is rendered only when someone listens: it costs more than
    // everything else the virtual machine does.
    std::unique_ptr<OplMusic> engine;
    std::unique_ptr<VirtualSound> sound;
    std::unique_ptr<WavFile> wav;
    if (!settings.wavPath.empty() || observer) {
        engine = std::make_unique<OplMusic>(OplMusic::Config{settings.music.emulator, kMusicSampleRate, settings.cardPresent});
        sound = std::make_unique<VirtualSound>(*engine);
        if (!settings.wavPath.empty()) {
            wav = std::make_unique<WavFile>(settings.wavPath, engine->sampleRate(), settings.machine.force);
            sound->addSink(*wav);
        }
        if (observer) sound->addSink(*observer);
        machine->setTimeListener(sound.get());
    }
    auto music = std::make_unique<VirtualMusicPlayer>(machine->trace(), settings.cardPresent, engine.get());
    auto intro = std::make_unique<IntroSequence>(*machine, *music);
    if (observer) observer->runStarting({machine->videoMemory(), machine->palette()});
    intro->run();
    machine->complete();
    if (wav) wav->complete();
    if (observer) observer->runEnding();
    std::vector<OutputFile*> outputs = machine->outputs();
    if (wav) outputs.push_back(&wav->output());
    if (observer) {
        for (OutputFile* file : observer->outputs()) outputs.push_back(file);
    }
    commitTogether(outputs);

    if (settings.printFarewell) writeStandardOutput(machine->console().screenText());
    return machine->exitCode();
}

}  // namespace vexil::host
