#pragma once
// A 16-bit PCM stereo WAV file written as the samples come; the sizes in the
// header are filled in by finish().
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "host/audio/sample_sink.h"

namespace vexil::host {

class WavFile final : public SampleSink {
public:
    // Throws std::runtime_error when the file cannot be created.
    WavFile(const std::string& path, unsigned sampleRate);
    ~WavFile() override;
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    void refreshSamples(std::uint64_t refresh, std::span<const std::int16_t> interleavedStereo) override;
    void write(std::span<const std::int16_t> interleavedStereo);

    // Completes the header and closes the file; throws std::runtime_error
    // when a write failed or the sound outgrew what a WAV file can hold.
    void finish();

private:
    void writeHeader();

    std::string path_;
    unsigned sampleRate_;
    std::FILE* file_ = nullptr;
    std::uint64_t dataBytes_ = 0;
};

}  // namespace vexil::host
