// A window's pixels as the screen shows them, read into memory.
#include "image.h"

#include <X11/Xutil.h>

#include <algorithm>

// There is no check of the range: x and y must lie inside the image. Pixels are three bytes each,
// row after row, so in an image 100 wide (3, 2) starts at byte (2 * 100 + 3) * 3 = 609.
Rgb Image::at(int x, int y) const
{
    const std::uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
}

// Any failure gives an empty image of width 0, which callers can test for.
Image capture(Display* dpy, Window win)
{
    Image img;
    XWindowAttributes attrs;
    Window child;
    int rootX, rootY;
    if (!XGetWindowAttributes(dpy, win, &attrs) ||
        !XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &rootX, &rootY, &child))
        return img;
    // A window can only be read where it is on the screen.
    int left = std::max(0, -rootX), top = std::max(0, -rootY);
    // The edges are in window coordinates. For a window 400 wide at -1 on a wider screen, left is
    // 1 and right is 400, so 399 columns are read.
    int right = std::min(attrs.width, DisplayWidth(dpy, DefaultScreen(dpy)) - rootX);
    int bottom = std::min(attrs.height, DisplayHeight(dpy, DefaultScreen(dpy)) - rootY);
    int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0)
        return img;
    XImage* xi = XGetImage(dpy, win, left, top, static_cast<unsigned>(w),
                           static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!xi)
        return img;
    img.left = left;
    img.top = top;
    img.width = w;
    img.height = h;
    img.rgb.resize(static_cast<size_t>(w) * h * 3);
    // Moves the mask and the pixel down to bit 0 and scales the value to 0..255. With the mask
    // 0xF800 the range is 0..31, so 31 becomes 255 and 16 becomes 131. An empty mask gives 0 and
    // avoids a division by zero.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return mask ? static_cast<int>(((pixel >> shift) & mask) * 255 / mask) : 0;
    };
    std::uint8_t* out = img.rgb.data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned long pixel = XGetPixel(xi, x, y);
            *out++ = static_cast<std::uint8_t>(channel(pixel, xi->red_mask));
            *out++ = static_cast<std::uint8_t>(channel(pixel, xi->green_mask));
            *out++ = static_cast<std::uint8_t>(channel(pixel, xi->blue_mask));
        }
    }
    XDestroyImage(xi);
    return img;
}

