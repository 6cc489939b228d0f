#pragma once
// The music of the virtual machine, rendered along its virtual time: when
// refresh R ends, the engine renders up to frame
// floor(R x 800 x 449 x rate / 25,175,000) and the new frames go to every
// sink. The song therefore sits in the samples exactly where the intro's
// calls fell in virtual time, and the same run gives the same samples.
#include <cstdint>
#include <vector>

#include "host/audio/opl_music.h"
#include "host/audio/sample_sink.h"
#include "host/vm/virtual_machine.h"

namespace vexil::host {

class VirtualSound final : public VirtualTimeListener {
public:
    explicit VirtualSound(OplMusic& music);

    // Sinks are told in the order they were added; each must outlive this.
    void addSink(SampleSink& sink) { sinks_.push_back(&sink); }

    void refreshEnded(std::uint64_t refresh) override;

    std::uint64_t framesRendered() const { return rendered_; }

private:
    OplMusic& music_;
    std::vector<SampleSink*> sinks_;
    std::vector<std::int16_t> buffer_;
    std::uint64_t rendered_ = 0;
};

}  // namespace vexil::host
