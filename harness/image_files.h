// Images as PNG files: a capture kept for a human, a picture that ./run saved read back.
#pragma once

#include <string>

#include "image.h"

bool savePng(const Image& img, const std::string& path);
Image loadPng(const std::string& path);  // empty when it cannot be read
