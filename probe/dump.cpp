// The file that carries a frame's values from libkolory-probe to kolory-probe.
#include "dump.h"

#include <cstdio>
#include <cstring>

namespace {

// Saves a frame's three pixel buffers as one raw binary file and loads them back, with the same
// field order on both sides. The marker is compared first on reading, and its terminating zero is
// part of the file, 13 bytes in all.
constexpr char magic[] = "KOLORYPROBE1";

}  // namespace

bool writeProbeFrame(const std::string& path, const ProbeFrame& frame)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // Widened before multiplying, so the product is not cut to 32 bits.
    const size_t pixels = static_cast<size_t>(frame.width) * frame.height;
    bool ok = std::fwrite(magic, 1, sizeof magic, f) == sizeof magic &&
              std::fwrite(&frame.width, sizeof frame.width, 1, f) == 1 &&
              std::fwrite(&frame.height, sizeof frame.height, 1, f) == 1 &&
              std::fwrite(frame.rgb.data(), 3, pixels, f) == pixels &&
              std::fwrite(frame.value.data(), sizeof(float) * 4, pixels, f) == pixels &&
              std::fwrite(frame.marker.data(), sizeof(float) * 4, pixels, f) == pixels;
    // fclose comes first so that the file is closed after a failed write too, and its result
    // reports buffered data that could not be written.
    return std::fclose(f) == 0 && ok;
}

bool readProbeFrame(const std::string& path, ProbeFrame& frame)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char head[sizeof magic];
    bool ok = std::fread(head, 1, sizeof head, f) == sizeof head &&
              std::memcmp(head, magic, sizeof magic) == 0 &&
              std::fread(&frame.width, sizeof frame.width, 1, f) == 1 &&
              std::fread(&frame.height, sizeof frame.height, 1, f) == 1 && frame.width <= 16384 &&
              frame.height <= 16384;
    // The buffers are sized only after the marker and both limits have passed. A later short read
    // returns false with frame already changed.
    if (ok) {
        const size_t pixels = static_cast<size_t>(frame.width) * frame.height;
        frame.rgb.resize(pixels * 3);
        frame.value.resize(pixels * 4);
        frame.marker.resize(pixels * 4);
        ok = std::fread(frame.rgb.data(), 3, pixels, f) == pixels &&
             std::fread(frame.value.data(), sizeof(float) * 4, pixels, f) == pixels &&
             std::fread(frame.marker.data(), sizeof(float) * 4, pixels, f) == pixels;
    }
    std::fclose(f);
    return ok;
}
