// The benchmark's subjects and one measured run of each: swapcount preloaded into it counts its
// frames in a shared record, read from here while it runs.
#include "measure.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "swaps.h"

namespace fs = std::filesystem;

volatile std::sig_atomic_t interrupted = 0;

namespace {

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

/* Mesa reads the newer names first and the older ones on older releases. */
std::vector<std::string> cacheEnv(const Bench& b, Cache cache)
{
    fs::path dir = b.home / (cache == Cache::Cold ? "cold-cache" : "cache");
    std::string off = cache == Cache::Off ? "true" : "false";
    return {"MESA_SHADER_CACHE_DIR=" + dir.string(), "MESA_GLSL_CACHE_DIR=" + dir.string(),
            "MESA_SHADER_CACHE_DISABLE=" + off, "MESA_GLSL_CACHE_DISABLE=" + off};
}

}  // namespace

Sample measure(Bench& b, Subject& s, const Condition& c, bool firstOnly)
{
    Sample sample;
    if (c.cache == Cache::Cold)
        fs::remove_all(b.home / "cold-cache");
    std::string record = (s.dir / ".swaps").string();
    int fd = open(record.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    bool mapped = fd >= 0 && ftruncate(fd, sizeof(Swaps)) == 0;
    void* map = mapped ? mmap(nullptr, sizeof(Swaps), PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (fd >= 0)
        close(fd);
    if (map == MAP_FAILED)
        return sample;
    const Swaps* swaps = static_cast<const Swaps*>(map);

    std::vector<std::string> env = cacheEnv(b, c.cache);
    env.push_back("DISPLAY=" + b.server.display);
    env.push_back("KOLORY_SWAPS=" + record);
    env.push_back(std::string("LD_PRELOAD=") + SWAPCOUNT_LIB);
    if (c.threads > 0)
        env.push_back("LP_NUM_THREADS=" + std::to_string(c.threads));

    std::uint64_t startNs = monotonicNs();
    Child child = startChild(s.exe, s.dir.string(), {}, env);
    std::uint64_t count = 0, lastNs = 0;
    auto framesReach = [&](std::uint64_t n) {
        return waitUntil(
            [&] {
                readSwaps(swaps, count, lastNs);
                return count >= n || interrupted || !childRunning(child);
            },
            30000) &&
               count >= n;
    };
    bool ok = framesReach(1);
    if (ok)
        sample.firstMs = static_cast<double>(swaps->firstNs.load() - startNs) / 1e6;
    if (ok && !firstOnly && c.size != 400) {
        // Without a window manager the window takes the size it is given at once.
        Window win = findWindow(b.dpy, s.title, 5000);
        ok = win != 0;
        if (ok)
            resizeWindow(b.dpy, win, c.size, c.size);
    }
    if (ok && !firstOnly) {
        readSwaps(swaps, count, lastNs);
        ok = framesReach(count + static_cast<std::uint64_t>(b.options.warmup));
        std::uint64_t c1 = count, t1 = lastNs;
        // A sleep would go on through a signal: the measured time ends early when one comes.
        if (ok)
            waitUntil([] { return interrupted != 0; },
                      static_cast<int>(b.options.seconds * 1000));
        readSwaps(swaps, count, lastNs);
        sample.fps = lastNs > t1 ? static_cast<double>(count - c1) / (static_cast<double>(lastNs - t1) / 1e9)
                                 : 0.0;
        sample.peakMiB = peakMiB(child.pid);
        ok = ok && sample.fps > 0 && childRunning(child);
    }
    if (!ok && s.draws && !interrupted) {
        std::fprintf(stderr, "kolory-bench: %s drew no frames; it wrote: %s\n", s.name.c_str(),
                     childStdout(child).c_str());
        s.draws = false;
    }
    killChild(child);
    munmap(map, sizeof(Swaps));
    sample.ok = ok;
    return sample;
}

namespace {

/* Adds a subject with a working directory of its own; its index in b.subjects. */
size_t addSubject(Bench& b, const std::string& name, const char* exe, const std::string& title)
{
    fs::path dir = b.home / ("subject" + std::to_string(b.subjects.size()));
    fs::create_directories(dir);
    b.subjects.push_back({name, exe, title, dir});
    return b.subjects.size() - 1;
}

/* Copies a pair into a subject's directory; false when a file cannot be copied. */
bool copyPair(const fs::path& dir, const fs::path& vert, const fs::path& frag)
{
    for (const auto& [file, as] :
         {std::pair{vert, "kolor.vert"}, std::pair{frag, "kolor.frag"}}) {
        std::error_code error;
        fs::copy_file(file, dir / as, error);
        if (error) {
            std::fprintf(stderr, "kolory-bench: %s: %s\n", file.c_str(), error.message().c_str());
            return false;
        }
    }
    return true;
}

/* Adds kolory on a copy of the pair. */
bool addPair(Bench& b, const std::string& name, const fs::path& vert, const fs::path& frag)
{
    return copyPair(b.subjects[addSubject(b, name, KOLORY_EXE, programTitle)].dir, vert, frag);
}

}  // namespace

bool addSubjects(Bench& b)
{
    b.baselines.emptyFrame =
        addSubject(b, "empty frame", EMPTY_FRAME_EXE, "kolory-bench: empty frame");
    b.baselines.unlitTeapot =
        addSubject(b, "unlit teapot", UNLIT_TEAPOT_EXE, "kolory-bench: unlit teapot");
    fs::path fixtures = FIXTURES_DIR, shaders = SHADERS_DIR;
    b.baselines.passThrough = addSubject(b, "pass-through", KOLORY_EXE, programTitle);
    bool ok = copyPair(b.subjects[b.baselines.passThrough].dir, fixtures / "passthrough.vert",
                       fixtures / "passthrough.frag");
    std::vector<std::string> names = b.options.dirs;
    if (names.empty()) {
        ok = ok && addPair(b, "shipped", shaders / "kolor.vert", shaders / "kolor.frag");
        for (const auto& entry : fs::directory_iterator(shaders / "examples"))
            if (entry.path().filename() != "broken")
                names.push_back("examples/" + entry.path().filename().string());
        std::sort(names.begin(), names.end());
        for (std::string& name : names)
            ok = ok &&
                 addPair(b, name, shaders / name / "kolor.vert", shaders / name / "kolor.frag");
        return ok;
    }
    for (const std::string& dir : names)
        ok = ok && addPair(b, dir, fs::path(dir) / "kolor.vert", fs::path(dir) / "kolor.frag");
    return ok;
}

