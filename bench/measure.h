// The benchmark's subjects (kolory on a pair, or a baseline) and one measured run of each.
#pragma once

#include <X11/Xlib.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "options.h"

/* Set on SIGINT, SIGTERM or SIGHUP: a run in progress ends early, and no new one starts. */
extern volatile std::sig_atomic_t interrupted;

struct Subject {
    std::string name, exe, title;
    std::filesystem::path dir;  // its working directory, inside the benchmark's own
    bool draws = true;
};

enum class Cache : std::uint8_t { Off, Warm, Cold };

struct Condition {
    int size = 400;
    int threads = 0;  // LP_NUM_THREADS, 0 for the driver's default
    Cache cache = Cache::Off;
};

struct Sample {
    bool ok = false;
    double fps = 0, firstMs = 0, peakMiB = 0;
};

/* The subjects that every pair is read against, by their index in Bench::subjects. */
struct Baselines {
    size_t emptyFrame = 0, unlitTeapot = 0, passThrough = 0;
};

struct Bench {
    Options options;
    XServer server;
    Display* dpy = nullptr;
    std::filesystem::path home;  // everything the benchmark and its children write
    std::vector<Subject> subjects;
    Baselines baselines;
};

/* The baselines, then the pairs given, or else the shipped pair and every example but the
   broken one; false when a pair cannot be copied (its file named on stderr). */
bool addSubjects(Bench& b);

/* One run of a subject: the time to its first frame, then (unless firstOnly) its frame rate
   over the measured seconds after the warm-up frames, at the condition's window size. A
   subject that draws nothing is reported once with its output and marked. */
Sample measure(Bench& b, Subject& s, const Condition& c, bool firstOnly);
