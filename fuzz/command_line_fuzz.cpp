// Arbitrary command lines: the parser either accepts them or refuses them
// with one line, and the command tail it forms always fits DOS's 127 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "intro/option_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Arguments are separated by NUL bytes, as in the process's argv block.
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back().push_back(static_cast<char>(data[i]));
        }
    }
    vexil::host::HostOptions options;
    try {
        options = vexil::host::parseCommandLine(args);
    } catch (const vexil::host::UsageError& e) {
        if (std::string(e.what()).find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const vexil::CommandTail& tail = options.headless.machine.tail;
    if (tail.length > vexil::CommandTail::kMaxLength || tail.text[tail.length] != 0x0D) std::abort();
    const std::vector<std::uint64_t>& keys = options.headless.machine.keys;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (keys[i] < keys[i - 1]) std::abort();
    }
    (void)vexil::skipsSoundDetection(tail);
    return 0;
}
