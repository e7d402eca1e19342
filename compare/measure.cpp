// How far one picture is from another: per pixel, with a pixel's neighbours to absorb aliasing.
#include <algorithm>
#include <cstdlib>

#include "compare.h"

namespace {

// No bounds check: the caller keeps x and y inside. The cast comes first so that the product is
// worked out in size_t and not in int. In a picture 100 wide, (3, 2) is at byte (2 * 100 + 3) * 3
// = 609.
const std::uint8_t* at(const Picture& p, int x, int y)
{
    return &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
}

int channelDifference(const std::uint8_t* a, const std::uint8_t* b)
{
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

/* The smallest difference between `a`'s pixel at (x, y) and `b`'s pixels around it. */
int nearest(const Picture& a, const Picture& b, int x, int y)
{
    const std::uint8_t* p = at(a, x, y);
    // 255 is the largest difference there can be, so the first neighbour compared can only keep or
    // lower it.
    int best = 255;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            // Neighbours outside the picture are left out, so a corner has four candidates. The
            // pixel's own place is always among them, as both pictures have one size.
            if (nx < 0 || ny < 0 || nx >= b.width || ny >= b.height)
                continue;
            best = std::min(best, channelDifference(p, at(b, nx, ny)));
            if (best == 0)
                return 0;
        }
    }
    return best;
}

// Exact white only: a pixel of 254, 255, 255 already belongs to the teapot.
bool background(const std::uint8_t* p)
{
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

}  // namespace

Difference measure(const Picture& reference, const Picture& picture, const Tolerance& tolerance,
                   Picture* shown)
{
    Difference d;
    if (shown) {
        shown->width = reference.width;
        shown->height = reference.height;
        // Starts all white, which is what the skipped background pixels keep. `shown` must not be
        // one of the two inputs, since this overwrites it before they are read.
        shown->rgb.assign(reference.rgb.size(), 255);
    }
    for (int y = 0; y < reference.height; ++y) {
        for (int x = 0; x < reference.width; ++x) {
            const std::uint8_t* r = at(reference, x, y);
            const std::uint8_t* p = at(picture, x, y);
            if (background(r) && background(p))
                continue;
            ++d.teapot;
            // One direction is not enough. For a lone black pixel that the other picture lacks,
            // the white pixel finds white beside it and gives 0, while the black one finds no
            // black and gives 255. Equal pixels would give 0 both ways, so the search is skipped.
            const int diff = channelDifference(r, p) == 0
                                 ? 0
                                 : std::max(nearest(reference, picture, x, y),
                                            nearest(picture, reference, x, y));
            // Strictly greater, so the first of several equal pixels is kept, in row order.
            if (diff > d.largest) {
                d.largest = diff;
                d.x = x;
                d.y = y;
            }
            // A difference equal to the threshold passes: at 8, a pixel off by 8 is within and one
            // off by 9 is beyond.
            const bool beyond = diff > tolerance.threshold;
            d.beyond += beyond;
            if (!shown)
                continue;
            std::uint8_t* s = &shown->rgb[(static_cast<size_t>(y) * shown->width + x) * 3];
            if (beyond) {
                s[0] = 230;
                s[1] = s[2] = 0;
            } else if (diff > 0) {
                s[0] = s[1] = 120;
                s[2] = 255;
            } else {
                // The reference in grey, light enough that the marks stand out on it.
                const int grey = (r[0] * 3 + r[1] * 6 + r[2]) / 10;
                // Keeps a quarter of the distance from white: black becomes 255 - 63 = 192 and
                // white stays 255.
                s[0] = s[1] = s[2] = static_cast<std::uint8_t>(255 - (255 - grey) / 4);
            }
        }
    }
    return d;
}
