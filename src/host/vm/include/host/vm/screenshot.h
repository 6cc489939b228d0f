#pragma once
// The visible screen of one chosen refresh, written as a 320 x 200 PNG with
// the palette, or upscaled in true colour as the video shows it, with or
// without the CRT look.
#include <cstdint>
#include <optional>
#include <string>

#include "host/pc/vga_palette.h"
#include "host/pictures/picture_look.h"
#include "host/pictures/picture_size.h"
#include "host/system/output_file.h"
#include "machine/video_memory.h"

namespace vexil::host {

class Screenshot {
public:
    // Makes the temporary file at once (see OutputFile), so that a bad path
    // fails before the run; throws OutputError when it cannot.
    // The CRT look needs true colour: with it the picture is upscaled, to
    // the default size when `upscaled` names none.
    Screenshot(std::uint64_t refresh, std::string path, std::optional<PictureSize> upscaled = std::nullopt,
               bool force = false, PictureFilter filter = PictureFilter::None);
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;

    // The screen as it now stands during `refresh`: the first offer made
    // during the chosen refresh is the picture. Throws std::runtime_error
    // when the file cannot be written.
    void offer(std::uint64_t refresh, const VideoMemory& screen, const Palette& palette);

    // Throws std::runtime_error when the chosen refresh never showed a
    // graphics screen (`lastRefresh` is where the run ended).
    void finish(std::uint64_t lastRefresh);

    // The file, to be committed once the run is complete.
    OutputFile& output() { return file_; }

private:
    std::uint64_t refresh_;
    std::optional<PictureSize> upscaled_;
    PictureFilter filter_;
    OutputFile file_;
    bool taken_ = false;
};

}  // namespace vexil::host
