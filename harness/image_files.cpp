// Images as files: PNGs written by the project's one PNG writer and read by libpng, GIFs read
// by giflib.
#include "image_files.h"

#include <gif_lib.h>
#include <png.h>

#include <cstring>
#include <utility>

#include "png_file.h"

// The last argument is the length of a row in bytes: rows are packed with no padding.
bool savePng(const Image& img, const std::string& path)
{
    return writeRgbPng(path.c_str(), static_cast<unsigned>(img.width),
                       static_cast<unsigned>(img.height), img.rgb.data(), img.width * 3);
}

Image loadPng(const std::string& path)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    // libpng's simplified interface needs the structure zeroed and its version set before the
    // first call.
    png.version = PNG_IMAGE_VERSION;
    Image img;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return img;
    // The format must be chosen after the header is read and before PNG_IMAGE_SIZE, which works
    // out the buffer from it.
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr))
        return img;
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    img.rgb = std::move(rgb);
    return img;
}


std::vector<Image> loadGifFrames(const std::string& path, int& width, int& height)
{
    std::vector<Image> frames;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return frames;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return frames;
    }
    // The caller's width and height are set only once the whole file has been read; on failure
    // they keep their values.
    width = gif->SWidth;
    height = gif->SHeight;
    // One canvas, black at first, lasts through all frames. Each frame is painted over it, and a
    // copy is kept.
    Image shown;
    shown.width = width;
    shown.height = height;
    shown.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    for (int n = 0; n < gif->ImageCount; ++n) {
        const SavedImage& part = gif->SavedImages[n];
        const GifImageDesc& d = part.ImageDesc;
        // A frame's own colours go before the file's. With neither, the loop below paints nothing.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        GraphicsControlBlock gcb{};
        // A frame without a control block keeps this value, which matches no colour index, so all
        // its pixels count as opaque.
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, n, &gcb);
        for (int y = 0; map && y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int c = part.RasterBits[static_cast<size_t>(y) * d.Width + x];
                const int sx = d.Left + x, sy = d.Top + y;
                // A skipped pixel leaves what earlier frames painted. The tests also keep the
                // colour lookup and the write to the canvas within their bounds.
                if (c == gcb.TransparentColor || c >= map->ColorCount || sx >= width ||
                    sy >= height)
                    continue;
                std::uint8_t* p = &shown.rgb[(static_cast<size_t>(sy) * width + sx) * 3];
                p[0] = map->Colors[c].Red;
                p[1] = map->Colors[c].Green;
                p[2] = map->Colors[c].Blue;
            }
        }
        frames.push_back(shown);
    }
    DGifCloseFile(gif, &error);
    return frames;
}
