#include "host/recording/record_run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host/audio/opl_music.h"
#include "loudness.h"
#include "media_writer.h"
#include "progress_bar.h"
#include "host/system/output_file.h"
#include "host/system/standard_output.h"
#include "host/system/terminal.h"
#include "host/vm/caption_track.h"
#include "host/vm/virtual_machine.h"
#include "intro/intro_sequence.h"
#include "machine/pc_timing.h"

namespace vexil::host {

namespace {

constexpr int kChannels = 2;  // the song comes as interleaved stereo

Container containerFor(const std::string& path) {
    if (const auto container = containerForPath(path)) return *container;
    throw OutputError(path, "name the file " + containerExtensions() + " to record to it");
}

// What the script will make of the run, for the progress bar only: the
// running phase begins after the opening flash, the end screen follows the
// closing frames, and the second keystroke ends the run.
std::uint64_t expectedRefreshes(const std::vector<std::uint64_t>& keys) {
    if (keys.empty()) return 0;
    const std::uint64_t runningEnds = std::max<std::uint64_t>(keys[0], IntroSequence::kFlashFrames + 1);
    const std::uint64_t endScreen = runningEnds + IntroSequence::kClosingFrames;
    return keys.size() < 2 ? endScreen : std::max(keys[1], endScreen);
}

// Hands the encoder the screen of every refresh as soon as it is over, with
// the sound that went with it. The screen of refresh R is what the machine
// holds when refresh R + 1 ends: the intro draws and presents straight after
// a retrace, so that is what the display showed, and the song's samples of
// refresh R + 1 are the ones played while it was up. At a slower picture rate
// a refresh is handed on only when a picture falls in it; every sample is.
// The progress line ends with the encoding, before the farewell prints.
// The samples go as the song made them, or scaled by a gain, or, normalised,
// replaced one for one by the same run's sound prepared beforehand.
class RefreshRecorder final : public HeadlessRunObserver {
public:
    RefreshRecorder(MediaWriter& writer, ProgressBar& progress, OutputFile& file, FrameRate rate, double gainDb,
                    std::span<const std::int16_t> prepared, std::optional<CaptionCues> captions)
        : writer_(writer), progress_(progress), file_(file), rate_(rate), gainDb_(gainDb), prepared_(prepared),
          captions_(std::move(captions)) {}

    void runStarting(ScreenView screen) override { screen_.emplace(screen); }

    void refreshSamples(std::uint64_t, std::span<const std::int16_t> interleavedStereo) override {
        for (std::uint64_t n = picturesShowing(rate_, refreshes_++); n > 0; --n) {
            writer_.addPicture(screen_->video.pixels, screen_->palette);
        }
        if (captions_) {
            if (const auto cue = captions_->refresh(screen_->video)) writer_.addCaption(cue->from, cue->to, cue->text);
        }
        if (!prepared_.empty()) {
            if (preparedAt_ + interleavedStereo.size() > prepared_.size()) {
                throw std::runtime_error("the run's sound came out longer than when it was measured");
            }
            writer_.addSamples(prepared_.subspan(preparedAt_, interleavedStereo.size()));
            preparedAt_ += interleavedStereo.size();
        } else if (gainDb_ == 0) {
            writer_.addSamples(interleavedStereo);
        } else {
            gained_.resize(interleavedStereo.size());
            applyGain(interleavedStereo, gainDb_, gained_);
            writer_.addSamples(gained_);
        }
        progress_.update(writer_.picturesEncoded());
    }

    void runEnding() override {
        if (writer_.picturesWritten() == 0) {
            throw std::runtime_error("nothing to record: the run ended before its first refresh");
        }
        if (captions_) {
            if (const auto cue = captions_->end()) writer_.addCaption(cue->from, cue->to, cue->text);
        }
        writer_.finish([&] { progress_.update(writer_.picturesEncoded()); });
        progress_.finish(writer_.picturesWritten());
    }

    std::vector<OutputFile*> outputs() override { return {&file_}; }

private:
    MediaWriter& writer_;
    ProgressBar& progress_;
    OutputFile& file_;
    FrameRate rate_;
    double gainDb_;
    std::vector<std::int16_t> gained_;
    std::span<const std::int16_t> prepared_;
    std::size_t preparedAt_ = 0;
    std::optional<CaptionCues> captions_;
    std::optional<ScreenView> screen_;
    std::uint64_t refreshes_ = 0;
};

}  // namespace

int runRecording(const RecordSettings& record, const HeadlessSettings& settings) {
    const Container container = containerFor(record.path);
    OutputFile file(record.path, record.replace);
    HeadlessSettings run = settings;
    run.machine.keys = keyScriptFor(settings);
    run.keysGiven = true;
    // Normalising needs the whole run's loudness before the first sample is
    // encoded: the run is deterministic, so a first pass of the sound alone
    // renders exactly what the recording will hear.
    std::vector<std::int16_t> prepared;
    if (record.normalise) {
        prepared = renderRunSound(run);
        normalise(prepared, kMusicSampleRate, kWebLoudnessLufs, kWebTruePeakDbtp - kEncoderPeakMarginDb);
    }

    MediaFormat format;
    format.container = container;
    format.size = record.size;
    format.rate = record.rate;
    format.lossless = record.lossless;
    format.filter = record.filter;
    format.sampleRate = static_cast<int>(kMusicSampleRate);
    format.channels = kChannels;
    if (record.forWeb) format.aacBitRate = kWebAacBitRate;
    format.captions = record.captions;

    ProgressBar progress(stderr, stderrTerminal(), picturesIn(format.rate, expectedRefreshes(run.machine.keys)),
                         static_cast<double>(format.rate.den) / format.rate.num);
    // A signal ends the run early as the close button does (see runHeadless),
    // and the video is still completed; a second one ends it at once.
    int exitCode = 0;
    try {
        MediaWriter writer(file.handOver(), format);
        std::optional<CaptionCues> captions;
        if (record.captions) captions.emplace(run.machine.keys.empty() ? UINT64_MAX : run.machine.keys[0]);
        RefreshRecorder recorder(writer, progress, file, format.rate, record.gainDb.value_or(0), prepared,
                                 std::move(captions));
        exitCode = runHeadless(run, &recorder);
    } catch (const OutputError&) {
        progress.abandon();
        throw;
    } catch (const KeyScriptExhausted&) {
        progress.abandon();
        throw;
    } catch (const StandardOutputError&) {
        progress.abandon();
        throw;
    } catch (const std::exception& e) {
        progress.abandon();
        throw OutputError(record.path, e.what());
    }
    return exitCode;
}

}  // namespace vexil::host
