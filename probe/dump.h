// The values that libkolory-probe reads out of a frame, as the file it hands to kolory-probe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/* One frame's draw buffers, rows top down (as an image viewer shows them): the colour as the
   window would show it, the value's four components and the marker, each as the driver
   computed it in 32-bit float. The marker is (1, type, reached, 1) where a fragment was
   drawn, (0, 0, 0, 1) where fragments came but each was discarded, and (0, 0, 0, 0) where
   none came: the background. */
struct ProbeFrame {
    std::uint32_t width = 0, height = 0;
    std::vector<unsigned char> rgb;  // 3 per pixel
    std::vector<float> value;        // 4 per pixel
    std::vector<float> marker;       // 4 per pixel
};

/* The file: "KOLORYPROBE1", width and height as 32-bit words, then rgb, value and marker as
   they are in memory (the same machine writes and reads it). */
bool writeProbeFrame(const std::string& path, const ProbeFrame& frame);
bool readProbeFrame(const std::string& path, ProbeFrame& frame);
