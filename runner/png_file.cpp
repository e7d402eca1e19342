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
    // A fifth of the time for a file some 1.7 times larger: each save of the watch loop waits
    // for its picture. The same pixels still give the same bytes.
    png.flags = PNG_IMAGE_FLAG_FAST;
    return png_image_write_to_file(&png, path, 0, rgb, rowStride, nullptr) != 0;
}
