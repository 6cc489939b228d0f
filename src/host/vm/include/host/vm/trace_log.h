#pragma once
// One line per machine or music call, in call order, when a trace is asked for.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/system/output_file.h"

namespace vexil::host {

std::uint32_t crc32Of(std::span<const std::uint8_t> bytes);

class TraceLog {
public:
    TraceLog() = default;
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;
    ~TraceLog();

    // Throws OutputError when the file cannot be made (see OutputFile).
    void open(const std::string& path, bool force);
    bool enabled() const { return file_ != nullptr; }
    // printf-style; a no-op when no trace is open. Throws OutputError when
    // a write fails (a full disk, say).
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes out the rest; throws OutputError.
    void close();
    // The file, to be committed once the run is complete; null without one.
    OutputFile* output() { return file_.get(); }

private:
    std::unique_ptr<OutputFile> file_;
};

}  // namespace vexil::host
