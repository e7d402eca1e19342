// What a test asks of a picture: regions probed with a tolerance, the silhouette, its colours.
#include "probes.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

// One channel beyond the tolerance is enough, and a difference equal to it still passes: with tol
// 5, 250 matches 255 and 249 does not.
bool differs(Rgb p, Rgb q, int tol)
{
    return std::abs(p.r - q.r) > tol || std::abs(p.g - q.g) > tol || std::abs(p.b - q.b) > tol;
}

std::string show(Rgb c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace

Box foreground(const Image& img, Rgb background, int tol)
{
    Box box;
    // The near edges start past the last pixel, so the first pixel found replaces them. If none is
    // found they stay there, so look at count before using the box.
    box.x0 = img.width;
    box.y0 = img.height;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            if (!differs(img.at(x, y), background, tol))
                continue;
            ++box.count;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    }
    return box;
}

bool isDrawnFrame(const Image& img)
{
    // This also keeps the corner probes below inside the image.
    if (img.width < 20 || img.height < 20)
        return false;
    // The probes sit two pixels in from the top left and bottom right corners, and both must be
    // nearly white.
    for (Rgb corner : {img.at(2, 2), img.at(img.width - 3, img.height - 3)})
        if (differs(corner, white, 5))
            return false;
    return foreground(img, white, 8).count > 200;
}

// Takes x and y in window coordinates and returns "" when every pixel matches, otherwise a message
// for the test to print.
std::string probeRegion(const Image& img, int x, int y, int w, int h, Rgb expected, int tol)
{
    std::string where = "region at (" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                        std::to_string(w) + "x" + std::to_string(h);
    // From here on the coordinates are the image's; `where` was made before, so it shows the
    // caller's. With left 1, window column 10 is image column 9, and the messages add left back.
    x -= img.left;
    y -= img.top;
    if (x < 0 || y < 0 || x + w > img.width || y + h > img.height)
        return where + " lies outside the capture of " + std::to_string(img.width) + "x" +
               std::to_string(img.height) + " pixels at (" + std::to_string(img.left) + ", " +
               std::to_string(img.top) + ")";
    long bad = 0;
    std::string first;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            Rgb p = img.at(i, j);
            if (!differs(p, expected, tol))
                continue;
            // Every bad pixel is counted, but only the first three are described, to keep the
            // message short.
            if (++bad <= 3)
                first += "\n  at (" + std::to_string(i + img.left) + ", " +
                         std::to_string(j + img.top) +
                         "): expected " + show(expected) + " +/- " + std::to_string(tol) +
                         ", observed " + show(p);
        }
    }
    if (bad == 0)
        return "";
    return where + ": " + std::to_string(bad) + " of " + std::to_string(static_cast<long>(w) * h) +
           " pixels differ" + first;
}

// The share of the commonest exact colour among the pixels that are not background: 60 of 80 gives
// 0.75. The tolerance applies only to telling the background apart, so shades that differ by one
// count separately.
double largestColourShare(const Image& img, Rgb background, int tol)
{
    std::map<int, long> counts;
    long total = 0, largest = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            Rgb p = img.at(x, y);
            if (!differs(p, background, tol))
                continue;
            ++total;
            largest = std::max(largest, ++counts[(p.r << 16) | (p.g << 8) | p.b]);
        }
    }
    // A picture of nothing but background gives 0 rather than a division by zero.
    return total ? static_cast<double>(largest) / static_cast<double>(total) : 0.0;
}

// Counts the pixels where one image is pure white and the other, flipped left to right, is not;
// the colours themselves do not matter. In a width of 100, column 0 of a meets column 99 of b. The
// image b must be at least as wide and high as a, because at() checks no range.
long mirrorMismatch(const Image& a, const Image& b)
{
    long differ = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            Rgb p = a.at(x, y), q = b.at(b.width - 1 - x, y);
            bool inA = p.r != 255 || p.g != 255 || p.b != 255;
            bool inB = q.r != 255 || q.g != 255 || q.b != 255;
            differ += inA != inB;
        }
    return differ;
}

std::string compareImages(const Image& expected, const Image& observed, int tol)
{
    // Different sizes end the comparison here, which also lets the loop read both images at the
    // same coordinates.
    if (expected.width != observed.width || expected.height != observed.height)
        return "expected " + std::to_string(expected.width) + "x" +
               std::to_string(expected.height) + " pixels, observed " +
               std::to_string(observed.width) + "x" + std::to_string(observed.height);
    long bad = 0;
    std::string first;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            Rgb e = expected.at(x, y), o = observed.at(x, y);
            if (!differs(o, e, tol))
                continue;
            if (++bad <= 3)
                first += "\n  at (" + std::to_string(x) + ", " + std::to_string(y) +
                         "): expected " + show(e) + " +/- " + std::to_string(tol) +
                         ", observed " + show(o);
        }
    }
    // As in probeRegion, an empty string means that the images match within the tolerance.
    if (bad == 0)
        return "";
    return std::to_string(bad) + " of " +
           std::to_string(static_cast<long>(expected.width) * expected.height) +
           " pixels differ" + first;
}
