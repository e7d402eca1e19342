// libkolory-frame's animations: a looping GIF written frame by frame, through giflib.
#pragma once

#include <string>
#include <vector>

struct GifFileType;

/* One animation being written. Each frame is the part that changed since the frame before,
   over what stays (the first frame is whole), with 256 colours of its own. */
struct Animation {
    GifFileType* gif = nullptr;
    unsigned width = 0, height = 0;
    std::vector<unsigned char> last;  // the frame before, rows top down, 3 bytes a pixel
    std::vector<unsigned char> gcb;   // each frame's time and how it stays
};

/* Starts the file at `path` for frames of `width` x `height`, shown `delayCs` hundredths of a
   second each, looping for ever. False on any failure. */
bool openAnimation(Animation& anim, const std::string& path, unsigned width, unsigned height,
                   int delayCs);
/* Adds a frame of 8-bit RGB rows, bottom up as OpenGL reads them, `rowStride` bytes apart. */
bool addFrame(Animation& anim, const unsigned char* rgb, int rowStride);
/* Ends the file; false when it could not be written whole. */
bool closeAnimation(Animation& anim);
