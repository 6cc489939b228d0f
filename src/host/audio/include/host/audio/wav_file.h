#pragma once
// A 16-bit PCM stereo WAV file written as the samples come; the sizes in the
// header are filled in at the end. It is always a plain file (see OutputFile),
// so the header can be completed in place.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/audio/sample_sink.h"
#include "host/system/output_file.h"

namespace vexil::host {

class WavFile final : public SampleSink {
public:
    // The most stereo sample frames a WAV file holds (its sizes are 32-bit).
    static std::uint64_t maxFrames();

    // Throws OutputError when the file cannot be made (see OutputFile).
    WavFile(const std::string& path, unsigned sampleRate, bool force = false);
    ~WavFile() override;
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Throws OutputError when a write fails (a full disk, say) or the sound
    // outgrows what a WAV file can hold.
    void refreshSamples(std::uint64_t refresh, std::span<const std::int16_t> interleavedStereo) override;
    void write(std::span<const std::int16_t> interleavedStereo);

    // Completes the header and closes the file, still under its temporary
    // name; throws OutputError.
    void complete();
    // Completes it and renames it into place.
    void finish();
    // The file, for committing it with the run's others.
    OutputFile& output() { return *file_; }

private:
    void writeHeader(bool atStart);

    unsigned sampleRate_;
    std::unique_ptr<OutputFile> file_;
    std::uint64_t dataBytes_ = 0;
    bool completed_ = false;
};

}  // namespace vexil::host
