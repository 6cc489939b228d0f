#pragma once
// PNG pictures read back as 8-bit RGB by libpng, for comparing what was
// written with what should have been.
#include <cstdint>
#include <string>
#include <vector>

namespace vexil::testing {

struct DecodedPng {
    std::vector<std::uint8_t> rgb;  // empty when the picture cannot be read
    int width = 0;
    int height = 0;
};

DecodedPng decodePngFile(const std::string& path);
DecodedPng decodePngBytes(const std::vector<std::uint8_t>& png);

}  // namespace vexil::testing
