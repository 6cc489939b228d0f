/*
 * Formats calls into lines of a trace file that exists only after open(); until then line() and
 * close() do nothing.
 */
#include "host/vm/trace_log.h"

#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace vexil::host {

std::uint32_t crc32Of(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint32_t>(
        ::crc32(::crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

TraceLog::~TraceLog() = default;

void TraceLog::open(const std::string& path, bool force) { file_ = std::make_unique<OutputFile>(path, force); }

void TraceLog::line(const char* format, ...) {
    if (!file_) return;
    // The longest line is a call's name and a few numbers.
    char text[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text - 1, format, args);
    va_end(args);
    // vsnprintf returns the full length even when it cuts the text. With 255 bytes to fill it
    // stores at most 254 characters, so a result of 300 becomes 254 and the newline replaces the
    // terminator.
    const std::size_t size = n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 2);
    text[size] = '\n';
    file_->write(text, size + 1);
}

void TraceLog::close() {
    if (file_) file_->close();
}

}  // namespace vexil::host
