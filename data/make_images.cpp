// Draws the photo program's images: splash.png, keys.png and osd.bmp.
//
// To change an image, edit its drawing (draw_splash.cpp, draw_keys.cpp, draw_osd.cpp; the letters
// are in pixel_font.cpp), then rebuild and run the generator into this folder and commit the
// results together with the source:
//
//     cmake --build build/default --target orvel-images
//
// which runs `orvel-make-images <this folder>`. A second folder argument also writes
// osd-preview.png there: the sprite sheet enlarged over light, dark and coloured backdrops.
#include <cstdio>
#include <exception>
#include <string>

#include "drawings.h"
#include "image_files.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [PREVIEW_DIR]\n", argv[0]);
        return 2;
    }
    const std::string output = argv[1];
    try {
        WritePng(DrawSplash(), output + "/splash.png");
        WritePng(DrawKeys(), output + "/keys.png");
        const Canvas sheet = DrawOsdSheet();
        WriteBmp24(sheet, output + "/osd.bmp");
        if (argc == 3)
            WritePng(DrawOsdPreview(sheet, 4), std::string(argv[2]) + "/osd-preview.png");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
