#pragma once
// The ten advertising pages and the credits of the end screen.
#include "text/text_stream.h"

namespace vexil {

TextStream introPages();     // 830 bytes
TextStream endScreenText();  // 131 bytes

}  // namespace vexil
