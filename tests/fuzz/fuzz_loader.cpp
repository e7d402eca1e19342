// libFuzzer target: any bytes written to a file come back from the loader unchanged and zero-terminated.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shader/loader.h"

namespace {

// Writes each input to one temporary file, loads it back and traps unless the same bytes return
// with a zero after them. The path is empty until the first call makes the file; later calls in
// the process reuse it, and an exit handler removes it.
std::string path;

void removeFile()
{
    std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (path.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kolory-fuzz-XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        close(fd);
        path = pattern;
        std::atexit(removeFile);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // Closing is checked as well, since buffered bytes may fail only when they are flushed.
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();

    char* text = loadTextFile(path.c_str());
    if (!text || std::memcmp(text, data, size) != 0 || text[size] != '\0')
        __builtin_trap();
    std::free(text);
    return 0;
}
