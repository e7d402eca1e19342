// kolory-bench: frame rates of kolory's shader pairs beside the stack's limit (an empty frame) and
// the unlit teapot, with the shader cache off and warm, in paired and interleaved rounds. This
// file holds the set-up and the schedule of the rounds; measure.h runs one subject, report.h
// prints the tables.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "measure.h"
#include "options.h"
#include "report.h"

namespace fs = std::filesystem;

namespace {

void interrupt(int)
{
    interrupted = 1;
}

std::string loadAverage()
{
    std::string text = readFile("/proc/loadavg");
    size_t end = 0;
    for (int fields = 0; fields < 3 && end != std::string::npos; ++fields)
        end = text.find(' ', end + 1);
    return text.substr(0, end);
}

}  // namespace

int main(int argc, char** argv)
{
    Bench b;
    if (!parseOptions(argc, argv, b.options)) {
        std::fprintf(stderr,
                     "usage: kolory-bench [--rounds N] [--seconds S] [--warmup FRAMES] "
                     "[--sizes N,N...] [--threads N] [DIR...]\n");
        return 2;
    }
    const Options& o = b.options;
    std::signal(SIGINT, interrupt);
    std::signal(SIGTERM, interrupt);
    std::signal(SIGHUP, interrupt);  // the terminal closed
    // The driver's defaults are what is measured, whatever the caller's environment says.
    for (const char* name : {"LP_NUM_THREADS", "MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR",
                             "MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"})
        unsetenv(name);

    b.home = fs::path(BENCH_DIR) / ("run." + std::to_string(getpid()));
    fs::remove_all(b.home);
    fs::create_directories(b.home);
    if (!addSubjects(b)) {
        fs::remove_all(b.home);
        return 2;
    }
    int largest = *std::max_element(o.sizes.begin(), o.sizes.end());
    b.server = startXServer(std::max(1280, largest + 64), std::max(1024, largest + 64));
    b.dpy = b.server.display.empty() ? nullptr : XOpenDisplay(b.server.display.c_str());
    if (!b.dpy) {
        std::fprintf(stderr, "kolory-bench: Xvfb did not start\n");
        stopXServer(b.server);
        fs::remove_all(b.home);
        return 1;
    }

    std::vector<int> threads{0};
    if (o.threads)
        threads.push_back(o.threads);
    std::vector<Condition> conditions;
    for (int size : o.sizes)
        for (int n : threads)
            for (Cache cache : {Cache::Off, Cache::Warm})
                conditions.push_back({size, n, cache});

    std::string loadBefore = loadAverage();
    auto began = std::chrono::steady_clock::now();
    // A first run of each fills the warm cache and the system's file cache, and shows which
    // pairs draw at all; one that does not is reported and left out.
    for (Subject& s : b.subjects)
        measure(b, s, {o.sizes[0], 0, Cache::Warm}, false);

    // Each round measures everything once: the conditions in an order of its own, and under each
    // condition every subject, again in an order of its own. A drift of the machine's speed falls
    // on all alike, and every ratio compares runs made side by side, seconds apart.
    Results results(static_cast<size_t>(o.rounds),
                    std::vector<std::vector<Sample>>(conditions.size(),
                                                     std::vector<Sample>(b.subjects.size())));
    std::vector<std::vector<Sample>> cold(static_cast<size_t>(o.rounds),
                                          std::vector<Sample>(b.subjects.size()));
    std::mt19937 random(2024);
    std::vector<size_t> blocks(conditions.size() + 1);  // the last: cold starts
    std::iota(blocks.begin(), blocks.end(), 0);
    std::vector<size_t> subjects(b.subjects.size());
    std::iota(subjects.begin(), subjects.end(), 0);
    for (int r = 0; r < o.rounds && !interrupted; ++r) {
        std::shuffle(blocks.begin(), blocks.end(), random);
        for (size_t c : blocks) {
            std::shuffle(subjects.begin(), subjects.end(), random);
            for (size_t s : subjects) {
                Subject& subject = b.subjects[s];
                if (interrupted || !subject.draws)
                    continue;
                if (c == conditions.size())
                    cold[r][s] = measure(b, subject, {400, 0, Cache::Cold}, true);
                else
                    results[r][c][s] = measure(b, subject, conditions[c], false);
            }
        }
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::fprintf(stderr, "kolory-bench: round %d of %d done, %.0f s so far\n", r + 1, o.rounds,
                     elapsed);
    }
    double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() / 60;
    // Ctrl-C reaches the X server too, and closing a display that is gone would end the
    // benchmark before it cleans up.
    if (!interrupted)
        XCloseDisplay(b.dpy);
    stopXServer(b.server);
    fs::remove_all(b.home);
    if (interrupted)
        return 130;

    std::printf("%d rounds of %.1f s after %d frames each; %ld processors, load average %s before "
                "and %s after; %.1f minutes\n",
                o.rounds, o.seconds, o.warmup, sysconf(_SC_NPROCESSORS_ONLN), loadBefore.c_str(),
                loadAverage().c_str(), minutes);
    Report report{b, conditions, results, cold};
    for (int size : o.sizes)
        for (const Condition& c : conditions)
            if (c.size == size && c.cache == Cache::Off)
                report.frameRates(size, c.threads);
    report.start();
    if (o.sizes.size() > 1) {
        report.sweep(0);
        if (o.threads)
            report.sweep(o.threads);
    }
    if (o.threads)
        report.threads();
    if (report.printedUnresolved())
        std::printf("\n*: the interval includes 1, so no difference is resolved.\n");
    bool allDraw = std::all_of(b.subjects.begin(), b.subjects.end(),
                               [](const Subject& s) { return s.draws; });
    return allDraw ? 0 : 1;
}
