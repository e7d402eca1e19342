// Images as files: a capture kept for a human as a PNG, a picture or an animation that ./run
// saved read back.
#pragma once

#include <string>
#include <vector>

#include "image.h"

bool savePng(const Image& img, const std::string& path);
Image loadPng(const std::string& path);  // empty when it cannot be read
/* Each frame of a GIF as it is shown, the frames before it under it; its canvas's size in
   `width` and `height`. Empty when it cannot be read. */
std::vector<Image> loadGifFrames(const std::string& path, int& width, int& height);
