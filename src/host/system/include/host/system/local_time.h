#pragma once
// The wall clock in local time: the BIOS's time of day, the names of saved
// pictures.
#include <ctime>

namespace vexil::host {

std::tm localTime(std::time_t when);

}  // namespace vexil::host
