#include "host/vm/trace_log.h"

#include <zlib.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <stdexcept>

namespace vexil::host {

std::uint32_t crc32Of(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint32_t>(
        ::crc32(::crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

TraceLog::~TraceLog() {
    if (file_) std::fclose(file_);
}

void TraceLog::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw std::runtime_error("cannot create trace file '" + path + "': " + std::strerror(errno));
    path_ = path;
}

void TraceLog::line(const char* format, ...) {
    if (!file_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
    std::fputc('\n', file_);
}

void TraceLog::close() {
    if (!file_) return;
    const bool failed = std::ferror(file_) != 0;
    const bool closeFailed = std::fclose(file_) != 0;
    file_ = nullptr;
    if (failed || closeFailed) throw std::runtime_error("cannot write trace file '" + path_ + "'");
}

}  // namespace vexil::host
