#include "intro/option_check.h"

namespace vexil {

bool skipsSoundDetection(const CommandTail& tail) {
    if (tail.length == 0) return false;
    // The scan does not stop at the tail's length: the CR that closes every
    // tail is not a space, so it ends the scan by itself.
    std::size_t read = 0;
    std::uint8_t c = tail.text[read++];
    while (c == ' ' && read < 10) c = tail.text[read++];
    return c == 'N' || c == 'n';
}

}  // namespace vexil
