#include "host/vm/headless_run.h"

#include <algorithm>
#include <memory>
#include <string>

#include "host/audio/opl_music.h"
#include "host/audio/wav_file.h"
#include "host/system/end_signals.h"
#include "host/system/standard_output.h"
#include "host/vm/caption_track.h"
#include "default_key_script.h"
#include "host/vm/virtual_machine.h"
#include "virtual_sound.h"
#include "intro/intro_sequence.h"
#include "machine/pc_timing.h"

namespace vexil::host {

std::vector<std::uint64_t> keyScriptFor(const HeadlessSettings& settings) {
    // The flag decides, not the list, so an empty list that was given stays empty.
    if (settings.keysGiven) return settings.machine.keys;
    return defaultKeyScript(settings.machine.tail, settings.machine.startTick, settings.cardPresent);
}

namespace {

// The farewell reads the second keystroke, so a run with the sound card lasts
// at least until it (unless told to quit before): when that alone makes the
// sound too long for a WAV file, the run is refused before it begins rather
// than hours into it.
void refuseAWavTooLong(const HeadlessSettings& settings, const std::vector<std::uint64_t>& keys) {
    if (settings.wavPath.empty() || !settings.cardPresent || keys.size() < 2) return;
    std::uint64_t shortest = keys[1];
    if (settings.machine.quitAt) shortest = std::min(shortest, *settings.machine.quitAt);
    if (framesAtRefresh(shortest, kMusicSampleRate) <= WavFile::maxFrames()) return;
    throw OutputError(settings.wavPath, "the keystrokes make the run's sound longer than a WAV file can hold (4 GiB, " +
                                            std::to_string(WavFile::maxFrames() / kMusicSampleRate / 60) +
                                            " minutes at " + std::to_string(kMusicSampleRate) + " Hz)");
}

}  // namespace

int runHeadless(const HeadlessSettings& settings, HeadlessRunObserver* observer) {
    VirtualMachineConfig config = settings.machine;
    config.keys = keyScriptFor(settings);
    config.closeRequested = endSignalled;
    refuseAWavTooLong(settings, config.keys);
    const std::uint64_t firstKey = config.keys.empty() ? UINT64_MAX : config.keys[0];

    auto machine = std::make_unique<VirtualMachine>(std::move(config));
    // The song is rendered only when someone listens: it costs more than
    // everything else the virtual machine does.
    std::unique_ptr<OplMusic> engine;
    std::unique_ptr<VirtualSound> sound;
    std::unique_ptr<WavFile> wav;
    std::unique_ptr<CaptionTrack> captions;
    if (!settings.captionsPath.empty()) {
        captions = std::make_unique<CaptionTrack>(settings.captionsPath, settings.machine.force, firstKey);
    }
    if (!settings.wavPath.empty() || observer || captions) {
        engine = std::make_unique<OplMusic>(OplMusic::Config{settings.music.emulator, kMusicSampleRate, settings.cardPresent});
        sound = std::make_unique<VirtualSound>(*engine);
        if (!settings.wavPath.empty()) {
            wav = std::make_unique<WavFile>(settings.wavPath, engine->sampleRate(), settings.machine.force);
            sound->addSink(*wav);
        }
        if (observer) sound->addSink(*observer);
        if (captions) sound->addSink(*captions);
        machine->setTimeListener(sound.get());
    }
    auto music = std::make_unique<VirtualMusicPlayer>(machine->trace(), settings.cardPresent, engine.get());
    auto intro = std::make_unique<IntroSequence>(*machine, *music);
    if (observer) observer->runStarting({machine->videoMemory(), machine->palette()});
    if (captions) captions->runStarting({machine->videoMemory(), machine->palette()});
    intro->run();
    machine->complete();
    if (wav) wav->complete();
    if (observer) observer->runEnding();
    if (captions) captions->runEnding();
    std::vector<OutputFile*> outputs = machine->outputs();
    if (wav) outputs.push_back(&wav->output());
    if (captions) outputs.push_back(captions->outputs()[0]);
    if (observer) {
        for (OutputFile* file : observer->outputs()) outputs.push_back(file);
    }
    // The farewell before the files: a run that cannot print it fails, and a
    // run that fails leaves every name as it was.
    if (settings.printFarewell) writeStandardOutput(machine->console().screenText());
    commitTogether(outputs);
    return machine->exitCode();
}

}  // namespace vexil::host
