// libkolory-frame's animations: a looping GIF written frame by frame, through giflib.
#include "gif_file.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>

namespace {

/* The smallest box that holds every pixel that differs from the frame before; false when
   none does. */
bool changedBox(const Animation& anim, const std::vector<unsigned char>& now, unsigned& left,
                unsigned& top, unsigned& right, unsigned& bottom)
{
    left = anim.width;
    top = anim.height;
    right = bottom = 0;
    for (unsigned y = 0; y < anim.height; ++y) {
        const size_t row = static_cast<size_t>(y) * anim.width * 3;
        for (unsigned x = 0; x < anim.width; ++x) {
            const size_t i = row + static_cast<size_t>(x) * 3;
            if (now[i] == anim.last[i] && now[i + 1] == anim.last[i + 1] &&
                now[i + 2] == anim.last[i + 2])
                continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    return right > left;
}

}  // namespace

bool openAnimation(Animation& anim, const std::string& path, unsigned width, unsigned height,
                   int delayCs)
{
    // Opened here, since giflib's own open would make the file readable by its owner only.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    int error = 0;
    anim.gif = EGifOpenFileHandle(fd, &error);
    if (!anim.gif) {
        close(fd);
        return false;
    }
    anim.width = width;
    anim.height = height;
    anim.last.clear();
    EGifSetGifVersion(anim.gif, true);
    // No colours of the whole file: each frame brings its own.
    if (EGifPutScreenDesc(anim.gif, static_cast<int>(width), static_cast<int>(height), 8, 0,
                          nullptr) != GIF_OK)
        return false;
    // The browsers' extension for an animation that starts again at its end, for ever (0).
    const unsigned char loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(anim.gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(anim.gif, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(anim.gif, sizeof loop, loop) != GIF_OK ||
        EGifPutExtensionTrailer(anim.gif) != GIF_OK)
        return false;
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = delayCs;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    unsigned char ext[4];
    anim.gcb.assign(ext, ext + EGifGCBToExtension(&gcb, ext));
    return true;
}

bool addFrame(Animation& anim, const unsigned char* rgb, int rowStride)
{
    const unsigned w = anim.width, h = anim.height;
    std::vector<unsigned char> now(static_cast<size_t>(w) * h * 3);
    for (unsigned y = 0; y < h; ++y)
        std::copy_n(rgb + static_cast<size_t>(h - 1 - y) * rowStride, w * 3,
                    now.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * w * 3));

    unsigned left = 0, top = 0, right = w, bottom = h;
    if (!anim.last.empty() && !changedBox(anim, now, left, top, right, bottom)) {
        left = top = 0;  // the same picture again: one pixel, to keep the frame's time
        right = bottom = 1;
    }
    const unsigned bw = right - left, bh = bottom - top;
    std::vector<unsigned char> r(static_cast<size_t>(bw) * bh), g(r.size()), b(r.size()),
        index(r.size());
    for (unsigned y = 0; y < bh; ++y)
        for (unsigned x = 0; x < bw; ++x) {
            const size_t from = (static_cast<size_t>(top + y) * w + left + x) * 3;
            const size_t to = static_cast<size_t>(y) * bw + x;
            r[to] = now[from];
            g[to] = now[from + 1];
            b[to] = now[from + 2];
        }
    int colours = 256;
    GifColorType map[256] = {};
    if (GifQuantizeBuffer(bw, bh, &colours, r.data(), g.data(), b.data(), index.data(), map) !=
        GIF_OK)
        return false;
    // giflib gives each colour the middle of its box in 5 bits a channel, white as 248; the
    // mean of the pixels it stands for is nearer, and white stays white.
    long sum[256][3] = {}, count[256] = {};
    for (size_t i = 0; i < index.size(); ++i) {
        sum[index[i]][0] += r[i];
        sum[index[i]][1] += g[i];
        sum[index[i]][2] += b[i];
        ++count[index[i]];
    }
    for (int c = 0; c < 256; ++c) {
        if (count[c] == 0)
            continue;
        map[c].Red = static_cast<GifByteType>((sum[c][0] + count[c] / 2) / count[c]);
        map[c].Green = static_cast<GifByteType>((sum[c][1] + count[c] / 2) / count[c]);
        map[c].Blue = static_cast<GifByteType>((sum[c][2] + count[c] / 2) / count[c]);
    }
    ColorMapObject* cmap = GifMakeMapObject(256, map);
    if (!cmap)
        return false;
    bool ok = EGifPutExtension(anim.gif, GRAPHICS_EXT_FUNC_CODE,
                               static_cast<int>(anim.gcb.size()), anim.gcb.data()) == GIF_OK &&
              EGifPutImageDesc(anim.gif, static_cast<int>(left), static_cast<int>(top),
                               static_cast<int>(bw), static_cast<int>(bh), false,
                               cmap) == GIF_OK;
    for (unsigned y = 0; ok && y < bh; ++y)
        ok = EGifPutLine(anim.gif, index.data() + static_cast<size_t>(y) * bw,
                         static_cast<int>(bw)) == GIF_OK;
    GifFreeMapObject(cmap);
    anim.last.swap(now);
    return ok;
}

bool closeAnimation(Animation& anim)
{
    int error = 0;
    const bool ok = EGifCloseFile(anim.gif, &error) == GIF_OK;
    anim.gif = nullptr;
    return ok;
}
