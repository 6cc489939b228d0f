#include "virtual_sound.h"

#include <span>

namespace vexil::host {

VirtualSound::VirtualSound(OplMusic& music) : music_(music) {
    // The most frames one refresh can hold, so rendering never allocates.
    buffer_.resize(2 * (framesAtRefresh(1, music.sampleRate()) + 1));
}

void VirtualSound::refreshEnded(std::uint64_t refresh) {
    const std::uint64_t target = framesAtRefresh(refresh, music_.sampleRate());
    const std::size_t frames = target > rendered_ ? static_cast<std::size_t>(target - rendered_) : 0;
    if (2 * frames > buffer_.size()) buffer_.resize(2 * frames);  // a refresh skipped
    music_.render(buffer_.data(), frames);
    rendered_ += frames;
    const std::span<const std::int16_t> samples(buffer_.data(), 2 * frames);
    for (SampleSink* sink : sinks_) sink->refreshSamples(refresh, samples);
}

}  // namespace vexil::host
