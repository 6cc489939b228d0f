#pragma once
namespace vexil::host {
// The project's version, as CMake's project() states it.
inline constexpr const char* kVersion = VEXIL_VERSION;
}
