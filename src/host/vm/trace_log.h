#pragma once
// One line per machine or music call, in call order, when a trace is asked for.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace vexil::host {

std::uint32_t crc32Of(std::span<const std::uint8_t> bytes);

class TraceLog {
public:
    TraceLog() = default;
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;
    ~TraceLog();

    // Throws std::runtime_error when the file cannot be created.
    void open(const std::string& path);
    bool enabled() const { return file_ != nullptr; }
    // printf-style; a no-op when no trace is open.
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Throws std::runtime_error when a write failed (a full disk, say).
    void close();

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace vexil::host
