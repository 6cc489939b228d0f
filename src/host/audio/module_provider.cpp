/*
 * Builds the stream in place on open and destroys it on close, so a second open before that
 * returns null.
 */
#include "host/audio/module_provider.h"

namespace vexil::host {

binistream* ModuleProvider::open(std::string) const {
    if (stream_) return nullptr;
    // binisstream only reads, whatever its constructor's type says.
    stream_.emplace(const_cast<std::uint8_t*>(bytes_), static_cast<unsigned long>(size_));
    stream_->setFlag(binio::BigEndian, false);
    stream_->setFlag(binio::FloatIEEE);
    return &*stream_;
}

void ModuleProvider::close(binistream* stream) const {
    // A pointer that open did not hand out is ignored.
    if (stream && stream_ && stream == &*stream_) stream_.reset();
}

}  // namespace vexil::host
