// Paints the program's icon into a PNG file, at build time, for the desktop entry of an
// installation:  curlshot_paint_icon SIZE FILE
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "scenes/art/ArtKit.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SIZE FILE.png\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const long size = std::strtol(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || size < 16 || size > 1024) {
        std::fprintf(stderr, "%s: the size is 16 to 1024 pixels, not '%s'\n", argv[0], argv[1]);
        return 2;
    }
    const engine::ImageRef icon = scenes::art::AppIcon(static_cast<int>(size));
    // Images keep the bottom row first; PNG files the top row.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(argv[2], icon->width, icon->height, 4, icon->pixels.data(), icon->width * 4)) {
        std::fprintf(stderr, "%s: cannot write '%s'\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
