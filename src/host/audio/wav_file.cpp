/*
 * Streams 16-bit stereo sound to disk as a WAV file whose length is not known until the end. The
 * constructor puts down a header with a data size of 0, write() appends samples and counts their
 * bytes in dataBytes_, and complete() writes the header again over the first one with the final
 * count. finish() adds the commit of the output file, so it is the call to end with; samples
 * handed over after complete() are dropped without an error.
 */
#include "host/audio/wav_file.h"

#include <array>
#include <cstring>

namespace vexil::host {

namespace {

constexpr unsigned kChannels = 2;
constexpr unsigned kBytesPerSample = 2;
constexpr std::uint64_t kHeaderBytes = 44;
// The RIFF size field holds 36 + data bytes in 32 bits, so the data may reach 4294967295 - 36 =
// 4294967259 bytes; at 4 bytes a frame, maxFrames() gives 1073741814.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes + 8;

void put16(std::uint8_t*& p, std::uint32_t v) {
    *p++ = static_cast<std::uint8_t>(v);
    *p++ = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t*& p, std::uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p, v >> 16);
}
void putTag(std::uint8_t*& p, const char* tag) {
    std::memcpy(p, tag, 4);
    p += 4;
}

}  // namespace

std::uint64_t WavFile::maxFrames() { return kMaxDataBytes / (kChannels * kBytesPerSample); }

WavFile::WavFile(const std::string& path, unsigned sampleRate, bool force)
    : sampleRate_(sampleRate), file_(std::make_unique<OutputFile>(path, force)) {
    writeHeader(false);
}

WavFile::~WavFile() = default;

void WavFile::writeHeader(bool atStart) {
    const auto data = static_cast<std::uint32_t>(dataBytes_);
    std::array<std::uint8_t, kHeaderBytes> header{};
    std::uint8_t* p = header.data();
    putTag(p, "RIFF");
    put32(p, static_cast<std::uint32_t>(kHeaderBytes - 8 + data));
    putTag(p, "WAVE");
    putTag(p, "fmt ");
    put32(p, 16);
    put16(p, 1);  // PCM
    put16(p, kChannels);
    put32(p, sampleRate_);
    put32(p, sampleRate_ * kChannels * kBytesPerSample);
    put16(p, kChannels * kBytesPerSample);
    put16(p, 8 * kBytesPerSample);
    putTag(p, "data");
    put32(p, data);
    if (atStart) {
        file_->writeAt(0, header.data(), header.size());
    } else {
        file_->write(header.data(), header.size());
    }
}

void WavFile::refreshSamples(std::uint64_t, std::span<const std::int16_t> interleavedStereo) {
    write(interleavedStereo);
}

void WavFile::write(std::span<const std::int16_t> samples) {
    if (completed_) return;
    // Checked before a byte goes out, so a refused call leaves the file and dataBytes_ as they
    // were.
    if (dataBytes_ + samples.size() * kBytesPerSample > kMaxDataBytes) {
        throw OutputError(file_->path(), "the sound outgrows what a WAV file can hold (4 GiB)");
    }
    // Little-endian on disk, whatever this machine's order.
    std::array<std::uint8_t, 4096> bytes;
    std::size_t used = 0;
    for (const std::int16_t s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        bytes[used++] = static_cast<std::uint8_t>(u);
        bytes[used++] = static_cast<std::uint8_t>(u >> 8);
        // The buffer's size is even, so a sample's two bytes never straddle two writes.
        if (used == bytes.size()) {
            file_->write(bytes.data(), used);
            used = 0;
        }
    }
    file_->write(bytes.data(), used);
    dataBytes_ += samples.size() * kBytesPerSample;
}

void WavFile::complete() {
    if (completed_) return;
    writeHeader(true);
    file_->close();
    completed_ = true;
}

void WavFile::finish() {
    complete();
    file_->commit();
}

}  // namespace vexil::host
