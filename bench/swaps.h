// The record that swapcount keeps in a file shared with the benchmark: buffer swaps so far.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>

struct Swaps {
    std::atomic<std::uint64_t> count;
    std::atomic<std::uint64_t> firstNs;  // CLOCK_MONOTONIC at the end of the latest process's first swap
    std::atomic<std::uint64_t> lastNs;   // and of the latest one
};

/* The clock of the record, read the same way by the program and the benchmark. */
inline std::uint64_t monotonicNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}
