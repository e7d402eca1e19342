// Pictures as files: PNGs through libpng's simplified API, GIFs through giflib, frame by frame.
#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <cstring>

#include "compare.h"
#include "png_file.h"

namespace {

bool readPng(const std::string& path, Picture& picture, std::string& why)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    // libpng requires the structure zeroed and its version set before the first call.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        why = "not a PNG that can be read";
        return false;
    }
    // The format must be chosen before PNG_IMAGE_SIZE, which works out the buffer from it. libpng
    // then converts whatever the file holds to 8-bit RGB.
    png.format = PNG_FORMAT_RGB;
    picture.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    // A row stride of 0 means rows packed without padding, top down, the layout that Picture
    // expects.
    if (!png_image_finish_read(&png, nullptr, picture.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        why = "a PNG cut short or damaged";
        return false;
    }
    // The size is filled in only on success; after a failure the picture is not to be used.
    picture.width = static_cast<int>(png.width);
    picture.height = static_cast<int>(png.height);
    return true;
}

/* Each frame drawn over the frame before, as a browser shows it: the files that kolory writes
   hold in each frame only the box that changed, the rest transparent. */
bool readGif(const std::string& path, std::vector<Picture>& pictures, std::string& why)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        why = "not a GIF that can be read";
        return false;
    }
    // Reads every frame into memory at once. A file without frames is refused, so success means at
    // least one picture, and callers can take the first without asking.
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount == 0) {
        DGifCloseFile(gif, &error);
        why = "a GIF cut short or damaged";
        return false;
    }
    Picture shown;
    shown.width = gif->SWidth;
    shown.height = gif->SHeight;
    // The canvas starts white, so places that no frame draws on count as background when pictures
    // are measured.
    shown.rgb.assign(static_cast<size_t>(shown.width) * shown.height * 3, 255);
    for (int n = 0; n < gif->ImageCount; ++n) {
        const SavedImage& part = gif->SavedImages[n];
        const GifImageDesc& d = part.ImageDesc;
        // A frame's own colours come before the file's shared ones. With neither, the loop below
        // draws nothing and the frame repeats the canvas as it stands.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        GraphicsControlBlock gcb{};
        // Set beforehand because a frame without a graphics control block leaves `gcb` untouched,
        // and the zero from its initialiser would make colour 0 transparent.
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, n, &gcb);
        const Picture before = shown;
        for (int y = 0; map && y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int c = part.RasterBits[static_cast<size_t>(y) * d.Width + x];
                const int sx = d.Left + x, sy = d.Top + y;
                // Besides transparent pixels, this skips colour numbers beyond the map and parts
                // of a frame that hang over the canvas; either would index outside an array.
                if (c == gcb.TransparentColor || c >= map->ColorCount || sx < 0 || sy < 0 ||
                    sx >= shown.width || sy >= shown.height)
                    continue;
                std::uint8_t* p = &shown.rgb[(static_cast<size_t>(sy) * shown.width + sx) * 3];
                p[0] = map->Colors[c].Red;
                p[1] = map->Colors[c].Green;
                p[2] = map->Colors[c].Blue;
            }
        }
        // Stored after drawing and before the disposal below, which only affects what the next
        // frame is drawn on.
        pictures.push_back(shown);
        if (gcb.DisposalMode == DISPOSE_PREVIOUS)
            shown = before;
    }
    DGifCloseFile(gif, &error);
    return true;
}

}  // namespace

// The kind is told by the first bytes, not by the file's name. `pictures` is emptied first, so
// results from an earlier call do not linger.
bool readPictures(const std::string& path, std::vector<Picture>& pictures, bool& isGif,
                  std::string& why)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        why = "cannot be opened";
        return false;
    }
    unsigned char magic[4] = {0, 0, 0, 0};
    const size_t got = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    pictures.clear();
    // Four bytes cover both GIF87a and GIF89a. `isGif` is set even when reading the GIF then
    // fails.
    isGif = got == 4 && std::memcmp(magic, "GIF8", 4) == 0;
    if (isGif)
        return readGif(path, pictures, why);
    if (got < 4 || std::memcmp(magic, "\x89PNG", 4) != 0) {
        why = "neither a PNG nor a GIF";
        return false;
    }
    pictures.emplace_back();
    return readPng(path, pictures.back(), why);
}

bool writePicture(const std::string& path, const Picture& picture)
{
    // The last argument is the length of a row in bytes, three per pixel with no padding.
    return writeRgbPng(path.c_str(), static_cast<unsigned>(picture.width),
                       static_cast<unsigned>(picture.height), picture.rgb.data(),
                       picture.width * 3);
}
