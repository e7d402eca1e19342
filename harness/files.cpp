// Files of the tests and the benchmark: read whole, and fresh working directories.
#include "files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

std::string readFile(const std::string& path)
{
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        // A short read is the end of the file or an error; nothing more is read after either.
        do {
            n = std::fread(buf, 1, sizeof buf, f);
            text.append(buf, n);
        } while (n == sizeof buf);
        std::fclose(f);
    }
    return text;
}

std::string makeTempDir(const std::string& parent, const std::string& prefix)
{
    std::string pattern = (fs::path(parent) / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return "";
    std::error_code error;
    fs::path dir = fs::canonical(pattern, error);
    return error ? "" : dir.string();
}

std::string makeTempDir(const std::string& prefix)
{
    return makeTempDir(fs::temp_directory_path().string(), prefix);
}
