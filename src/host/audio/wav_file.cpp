#include "host/audio/wav_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vexil::host {

namespace {

constexpr unsigned kChannels = 2;
constexpr unsigned kBytesPerSample = 2;
constexpr std::uint64_t kHeaderBytes = 44;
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

WavFile::WavFile(const std::string& path, unsigned sampleRate) : path_(path), sampleRate_(sampleRate) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw std::runtime_error("cannot create WAV file '" + path + "': " + std::strerror(errno));
    writeHeader();
}

WavFile::~WavFile() {
    if (file_) std::fclose(file_);
}

void WavFile::writeHeader() {
    const auto data = static_cast<std::uint32_t>(dataBytes_ > kMaxDataBytes ? kMaxDataBytes : dataBytes_);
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
    std::fwrite(header.data(), 1, header.size(), file_);
}

void WavFile::refreshSamples(std::uint64_t, std::span<const std::int16_t> interleavedStereo) {
    write(interleavedStereo);
}

void WavFile::write(std::span<const std::int16_t> samples) {
    if (!file_) return;
    // Little-endian on disk, whatever this machine's order.
    std::array<std::uint8_t, 4096> bytes;
    std::size_t used = 0;
    for (const std::int16_t s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        bytes[used++] = static_cast<std::uint8_t>(u);
        bytes[used++] = static_cast<std::uint8_t>(u >> 8);
        if (used == bytes.size()) {
            std::fwrite(bytes.data(), 1, used, file_);
            used = 0;
        }
    }
    std::fwrite(bytes.data(), 1, used, file_);
    dataBytes_ += samples.size() * kBytesPerSample;
}

void WavFile::finish() {
    if (!file_) return;
    bool failed = dataBytes_ > kMaxDataBytes;
    if (std::fseek(file_, 0, SEEK_SET) == 0) {
        writeHeader();
    } else {
        failed = true;
    }
    failed = std::ferror(file_) != 0 || failed;
    failed = std::fclose(file_) != 0 || failed;
    file_ = nullptr;
    if (failed) throw std::runtime_error("cannot write WAV file '" + path_ + "'");
}

}  // namespace vexil::host
