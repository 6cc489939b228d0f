/*
 * Holds the version string as one constant shared by every includer.
 */
#pragma once
namespace vexil::host {
inline constexpr const char* kVersion = "1.0.0";
}
