// Images as PNG files, written by the project's one PNG writer and read by libpng.
#include "image_files.h"

#include <png.h>

#include <cstring>
#include <utility>

#include "png_file.h"

bool savePng(const Image& img, const std::string& path)
{
    return writeRgbPng(path.c_str(), static_cast<unsigned>(img.width),
                       static_cast<unsigned>(img.height), img.rgb.data(), img.width * 3);
}

Image loadPng(const std::string& path)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    Image img;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return img;
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr))
        return img;
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    img.rgb = std::move(rgb);
    return img;
}

