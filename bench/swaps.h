// The record that swapcount keeps in a file shared with the benchmark: buffer swaps so far.
#pragma once

#include <atomic>
#include <cstdint>

struct Swaps {
    std::atomic<std::uint64_t> count;
    std::atomic<std::uint64_t> firstNs;  // CLOCK_MONOTONIC at the end of the first swap
    std::atomic<std::uint64_t> lastNs;   // and of the latest one
};
