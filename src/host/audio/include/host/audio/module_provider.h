#pragma once
// Serves a module that lies in memory to libadplug's loaders, which ask a
// file provider for a stream by name: any name opens the same bytes.
#include <adplug/fprovide.h>
#include <binstr.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vexil::host {

class ModuleProvider final : public CFileProvider {
public:
    ModuleProvider(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    // One stream at a time, kept inside the provider (no allocation).
    binistream* open(std::string) const override;
    void close(binistream*) const override;

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    mutable std::optional<binisstream> stream_;
};

}  // namespace vexil::host
