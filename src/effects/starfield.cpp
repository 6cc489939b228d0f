/*
 * Holds a one-way flag: freeze sets it and no method here clears it.
 */
#include "effects/starfield.h"

namespace vexil {

void Starfield::spawn() {}
void Starfield::drift() {}
void Starfield::fall() {}
void Starfield::freeze() { frozen = true; }
void Starfield::render(FrameBuffer&) {}

}  // namespace vexil
