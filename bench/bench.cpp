// kolory-bench: frame rate, time to the first frame and peak memory of kolory for each shader
// pair, at 400 x 400 on a private Xvfb, as medians of several runs.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "swaps.h"
#include "xwin.h"

namespace fs = std::filesystem;

namespace {

struct Pair {
    std::string name;
    fs::path vert, frag;
};

struct Run {
    double fps = 0, firstFrameMs = 0, peakMiB = 0;
};

/* The count and the time of the latest swap, read as one consistent pair. */
void readSwaps(const Swaps* s, std::uint64_t& count, std::uint64_t& lastNs)
{
    do {
        count = s->count.load(std::memory_order_acquire);
        lastNs = s->lastNs.load(std::memory_order_relaxed);
    } while (count != s->count.load(std::memory_order_acquire));
}

double peakMiB(pid_t pid)
{
    std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("VmHWM:");
    return at == std::string::npos ? 0.0 : std::atof(status.c_str() + at + 6) / 1024.0;
}

bool measure(const XServer& server, const Pair& pair, double seconds, int warmupFrames, Run& run)
{
    std::string pattern = (fs::temp_directory_path() / "kolory-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return false;
    fs::path dir = pattern;
    fs::copy_file(pair.vert, dir / "kolor.vert");
    fs::copy_file(pair.frag, dir / "kolor.frag");

    std::string record = (dir / ".swaps").string();
    int fd = open(record.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    bool ok = fd >= 0 && ftruncate(fd, sizeof(Swaps)) == 0;
    void* map = ok ? mmap(nullptr, sizeof(Swaps), PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (fd >= 0)
        close(fd);
    if (map == MAP_FAILED) {
        fs::remove_all(dir);
        return false;
    }
    const Swaps* swaps = static_cast<const Swaps*>(map);

    std::uint64_t startNs = monotonicNs();
    Child child = startChild(KOLORY_EXE, dir.string(), {},
                             {"DISPLAY=" + server.display, "KOLORY_SWAPS=" + record,
                              std::string("LD_PRELOAD=") + SWAPCOUNT_LIB});
    std::uint64_t c1 = 0, t1 = 0, c2 = 0, t2 = 0;
    ok = waitUntil(
        [&] {
            readSwaps(swaps, c1, t1);
            return c1 >= static_cast<std::uint64_t>(warmupFrames) || !childRunning(child);
        },
        30000);
    ok = ok && c1 >= static_cast<std::uint64_t>(warmupFrames);
    if (ok) {
        run.firstFrameMs = static_cast<double>(swaps->firstNs.load() - startNs) / 1e6;
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        readSwaps(swaps, c2, t2);
        run.fps = t2 > t1 ? static_cast<double>(c2 - c1) / (static_cast<double>(t2 - t1) / 1e9)
                          : 0.0;
        run.peakMiB = peakMiB(child.pid);
        ok = run.fps > 0;
    } else {
        std::fprintf(stderr, "%s: no frames; it wrote: %s\n", pair.name.c_str(),
                     childStdout(child).c_str());
    }
    killChild(child);
    munmap(map, sizeof(Swaps));
    fs::remove_all(dir);
    return ok;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<Pair> pairs()
{
    std::vector<Pair> list{
        {"pass-through", fs::path(FIXTURES_DIR) / "passthrough.vert",
         fs::path(FIXTURES_DIR) / "passthrough.frag"},
        {"shipped", fs::path(SHADERS_DIR) / "kolor.vert", fs::path(SHADERS_DIR) / "kolor.frag"},
    };
    std::vector<fs::path> examples;
    for (const auto& entry : fs::directory_iterator(fs::path(SHADERS_DIR) / "examples"))
        if (entry.path().filename() != "broken")
            examples.push_back(entry.path());
    std::sort(examples.begin(), examples.end());
    for (const fs::path& e : examples)
        list.push_back({"examples/" + e.filename().string(), e / "kolor.vert", e / "kolor.frag"});
    return list;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    double seconds = 3.0;
    int warmupFrames = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--warmup"))
            warmupFrames = std::max(1, std::atoi(argv[i + 1]));
    }

    XServer server = startXServer();
    if (server.display.empty()) {
        std::fprintf(stderr, "kolory-bench: Xvfb did not start\n");
        return 1;
    }
    std::printf("%d runs of %.1f s after %d frames, 400 x 400, medians\n\n", runs, seconds,
                warmupFrames);
    std::printf("| pair | frames/s | vs pass-through | first frame (ms) | peak memory (MiB) |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    // Runs take turns across the pairs, so a drift of the machine's speed spreads over all.
    std::vector<Pair> list = pairs();
    std::vector<std::vector<Run>> results(list.size());
    Run discarded;
    measure(server, list[0], seconds, warmupFrames, discarded);  // warms the driver's caches
    for (int r = 0; r < runs; ++r)
        for (size_t p = 0; p < list.size(); ++p) {
            Run run;
            if (measure(server, list[p], seconds, warmupFrames, run))
                results[p].push_back(run);
        }

    int status = 0;
    double baseline = 0;
    for (size_t p = 0; p < list.size(); ++p) {
        std::vector<double> fps, first, peak;
        for (const Run& run : results[p]) {
            fps.push_back(run.fps);
            first.push_back(run.firstFrameMs);
            peak.push_back(run.peakMiB);
        }
        if (fps.empty()) {
            std::printf("| %s | no frames | | | |\n", list[p].name.c_str());
            status = 1;
            continue;
        }
        double f = median(fps);
        if (p == 0)
            baseline = f;
        std::printf("| %s | %.0f | %.0f%% | %.0f | %.1f |\n", list[p].name.c_str(), f,
                    100.0 * f / baseline, median(first), median(peak));
    }
    stopXServer(server);
    return status;
}
