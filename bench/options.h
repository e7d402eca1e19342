// The benchmarks' command lines: kolory-bench's options, and --runs of the other two.
#pragma once

#include <string>
#include <vector>

struct Options {
    int rounds = 50;
    double seconds = 0.5;
    int warmup = 30;
    std::vector<int> sizes{400};
    int threads = 0;
    std::vector<std::string> dirs;
};

/* kolory-bench's options; false on anything it does not take. */
bool parseOptions(int argc, char** argv, Options& o);

/* The value of --runs N (at least 1), or `fallback` without one. */
int parseRuns(int argc, char** argv, int fallback);
