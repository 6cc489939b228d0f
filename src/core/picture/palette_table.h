#pragma once
// The intro's colours for palette registers 0..207, three 6-bit components
// each: a blue ramp that loops (0..63) for the plasma, teal and greys for the
// font (64..83), a grey ramp for the stars (84..115).
#include <array>
#include <cstddef>
#include <cstdint>

namespace vexil {

class MachineServices;

class PaletteTable {
public:
    static constexpr std::size_t kEntries = 208;

    PaletteTable();
    // Computes the blue and grey ramps; entries 64..83 and 116..207 untouched.
    void build();
    // Registers 0..207 take entries 0..207, in two block loads.
    void load(MachineServices& machine) const;

    const std::array<std::uint8_t, kEntries * 3>& entries() const { return entries_; }

private:
    std::array<std::uint8_t, kEntries * 3> entries_{};
};

}  // namespace vexil
