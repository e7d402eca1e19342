// The benchmarks' command lines: kolory-bench's options, and --runs of the other two.
#include "options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// An empty result means the list was refused; one bad entry discards the sizes read before it.
std::vector<int> parseSizes(const char* list)
{
    std::vector<int> sizes;
    for (const char* p = list; *p;) {
        char* end;
        long n = std::strtol(p, &end, 10);
        // Catches an entry with no digits, and keeps the value within 16 to 4096 before the cast
        // to int.
        if (end == p || n < 16 || n > 4096)
            return {};
        sizes.push_back(static_cast<int>(n));
        // For "400,800" this steps past the comma to 800; "400x" stops at the x and is refused,
        // while "400," ends the loop with just 400.
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',')
            return {};
    }
    return sizes;
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            o.dirs.push_back(arg);
            continue;
        }
        if (i + 1 >= argc)
            return false;
        // Text that is not a number reads as 0 here, so "--rounds abc" gives 1 round.
        const char* value = argv[++i];
        if (arg == "--rounds")
            o.rounds = std::max(1, std::atoi(value));
        else if (arg == "--seconds")
            o.seconds = std::max(0.05, std::atof(value));
        else if (arg == "--warmup")
            o.warmup = std::max(1, std::atoi(value));
        else if (arg == "--threads")
            o.threads = std::max(1, std::atoi(value));
        else if (arg == "--sizes")
            o.sizes = parseSizes(value);
        else
            return false;
    }
    // Sizes start as 400, so they are empty only when parseSizes refused a list.
    return !o.sizes.empty();
}

int parseRuns(int argc, char** argv, int fallback)
{
    int runs = fallback;
    // Steps by name and value, so other options are passed over and the last --runs wins.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    return runs;
}
