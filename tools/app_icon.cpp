// Writes the program's icon as a PNG of SIZE x SIZE pixels with alpha, drawn
// from the font's V as the build has it.
//
//   app_icon SIZE OUTPUT.png
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/pictures/app_icon.h"

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 1 || size > 1024) {
        std::fprintf(stderr, "usage: app_icon SIZE OUTPUT.png (SIZE 1..1024)\n");
        return 2;
    }
    const auto rgba = vexil::host::drawAppIcon(size);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, argv[2], 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "app_icon: cannot write '%s': %s\n", argv[2], image.message);
        return 2;
    }
    return 0;
}
