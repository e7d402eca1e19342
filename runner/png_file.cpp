// The one PNG writer of the project, through libpng's simplified API.
#include "png_file.h"

#include <png.h>

#include <cstring>

bool writeRgbPng(const char* path, unsigned width, unsigned height, const unsigned char* rgb,
                 int rowStride)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&png, path, 0, rgb, rowStride, nullptr) != 0;
}
