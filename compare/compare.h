// kolory-compare's contract: pictures read from PNG and GIF files, and how far one is from another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/* 8-bit RGB, rows top down. */
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

/* Every picture in the PNG or GIF file at `path`: one for a PNG, each frame as it is shown for
   a GIF (`isGif` says which). False, with `why` said in a few words, when it cannot be read. */
bool readPictures(const std::string& path, std::vector<Picture>& pictures, bool& isGif,
                  std::string& why);
bool writePicture(const std::string& path, const Picture& picture);

/* A pixel differs when its difference is beyond `threshold` (0..255); two pictures are the
   same when no more than `share` (0..1) of the teapot's pixels do. */
struct Tolerance {
    int threshold = 0;
    double share = 0;
};

/* A pixel's difference is the largest of its three channels', taken as the smallest against
   the other picture's 3x3 neighbourhood of it, both ways: an edge one pixel off counts for
   nothing. The teapot's pixels are those that are not the white background in either picture. */
struct Difference {
    long beyond = 0;   // pixels beyond the threshold
    long teapot = 0;   // the teapot's pixels
    int largest = 0;   // the largest difference, at (x, y) from the top left
    int x = 0, y = 0;
    double share() const
    {
        return teapot ? static_cast<double>(beyond) / static_cast<double>(teapot) : 0.0;
    }
    bool within(const Tolerance& t) const
    {
        return static_cast<double>(beyond) <= t.share * static_cast<double>(teapot);
    }
};

/* The two pictures have the same size. `shown`, when given, becomes the difference picture: the
   reference faded, the pixels beyond the threshold red, the smaller differences blue. */
Difference measure(const Picture& reference, const Picture& picture, const Tolerance& tolerance,
                   Picture* shown);
