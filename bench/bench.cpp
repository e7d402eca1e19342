// kolory-bench: frame rates of kolory's shader pairs beside the stack's limit (an empty frame) and
// the unlit teapot, with the shader cache off and warm, in paired and interleaved rounds.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "stats.h"
#include "swaps.h"
#include "harness.h"

namespace fs = std::filesystem;

namespace {

volatile std::sig_atomic_t interrupted = 0;

void interrupt(int)
{
    interrupted = 1;
}

struct Subject {
    std::string name, exe, title;
    fs::path dir;  // its working directory, inside the benchmark's own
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

struct Options {
    int rounds = 50;
    double seconds = 0.5;
    int warmup = 30;
    std::vector<int> sizes{400};
    int threads = 0;
    std::vector<std::string> dirs;
};

struct Bench {
    Options options;
    XServer server;
    Display* dpy = nullptr;
    fs::path home;  // everything the benchmark and its children write
    std::vector<Subject> subjects;
};

// The first three subjects are the baselines that every pair is read against.
const size_t emptyFrame = 0, unlitTeapot = 1, passThrough = 2;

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

/* One run of a subject: the time to its first frame, then (unless firstOnly) its frame rate
   over the measured seconds after the warm-up frames, at the condition's window size. */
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
        if (ok)
            std::this_thread::sleep_for(std::chrono::duration<double>(b.options.seconds));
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

void addSubject(Bench& b, const std::string& name, const char* exe, const std::string& title)
{
    fs::path dir = b.home / ("subject" + std::to_string(b.subjects.size()));
    fs::create_directories(dir);
    b.subjects.push_back({name, exe, title, dir});
}

bool addPair(Bench& b, const std::string& name, const fs::path& vert, const fs::path& frag)
{
    addSubject(b, name, KOLORY_EXE, programTitle);
    fs::path dir = b.subjects.back().dir;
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

/* The baselines, then the pairs given, or else the shipped pair and every example but the
   broken one. */
bool addSubjects(Bench& b)
{
    addSubject(b, "empty frame", EMPTY_FRAME_EXE, "kolory-bench: empty frame");
    addSubject(b, "unlit teapot", UNLIT_TEAPOT_EXE, "kolory-bench: unlit teapot");
    fs::path fixtures = FIXTURES_DIR, shaders = SHADERS_DIR;
    bool ok = addPair(b, "pass-through", fixtures / "passthrough.vert", fixtures / "passthrough.frag");
    std::vector<std::string> names = b.options.dirs;
    if (names.empty()) {
        ok = ok && addPair(b, "shipped", shaders / "kolor.vert", shaders / "kolor.frag");
        for (const auto& entry : fs::directory_iterator(shaders / "examples"))
            if (entry.path().filename() != "broken")
                names.push_back("examples/" + entry.path().filename().string());
        std::sort(names.begin(), names.end());
        for (std::string& name : names)
            ok = ok && addPair(b, name, shaders / name / "kolor.vert", shaders / name / "kolor.frag");
        return ok;
    }
    for (const std::string& dir : names)
        ok = ok && addPair(b, dir, fs::path(dir) / "kolor.vert", fs::path(dir) / "kolor.frag");
    return ok;
}

std::vector<int> parseSizes(const char* list)
{
    std::vector<int> sizes;
    for (const char* p = list; *p;) {
        char* end;
        long n = std::strtol(p, &end, 10);
        if (end == p || n < 16 || n > 4096)
            return {};
        sizes.push_back(static_cast<int>(n));
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',')
            return {};
    }
    return sizes;
}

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
    return !o.sizes.empty();
}

std::string loadAverage()
{
    std::string text = readFile("/proc/loadavg");
    size_t end = 0;
    for (int fields = 0; fields < 3 && end != std::string::npos; ++fields)
        end = text.find(' ', end + 1);
    return text.substr(0, end);
}

/* results[round][condition][subject] */
using Results = std::vector<std::vector<std::vector<Sample>>>;

struct Report {
    Report(const Bench& b, const std::vector<Condition>& c, const Results& r,
           const std::vector<std::vector<Sample>>& coldStarts)
        : bench(b), conditions(c), results(r), cold(coldStarts)
    {
    }

    const Bench& bench;
    const std::vector<Condition>& conditions;
    const Results& results;
    const std::vector<std::vector<Sample>>& cold;  // [round][subject]
    bool unresolved = false;

    /* The ratio of two runs' frame rates in each round in which both drew. */
    std::vector<double> fpsRatios(size_t c1, size_t s1, size_t c2, size_t s2) const
    {
        std::vector<double> v;
        for (const auto& round : results) {
            const Sample &a = round[c1][s1], &b = round[c2][s2];
            if (a.ok && b.ok)
                v.push_back(a.fps / b.fps);
        }
        return v;
    }

    /* A ratio whose interval includes 1 is marked, since it resolves no difference. */
    std::string cell(const Estimate& e, const char* format, bool isRatio)
    {
        if (e.rounds == 0)
            return "no frames";
        char buf[96];
        std::snprintf(buf, sizeof buf, format, e.value);
        std::string text = buf;
        if (e.rounds < 2)
            return text;
        std::snprintf(buf, sizeof buf, format, e.low);
        text += std::string(" (") + buf;
        std::snprintf(buf, sizeof buf, format, e.high);
        text += std::string("–") + buf + ")";
        if (isRatio && e.includes(1.0)) {
            unresolved = true;
            text += " *";
        }
        return text;
    }

    std::string ratio(size_t c1, size_t s1, size_t c2, size_t s2)
    {
        if (c1 == c2 && s1 == s2)
            return "1";
        return cell(medianOfRounds(fpsRatios(c1, s1, c2, s2)), "%.2f", true);
    }

    static std::string medianCell(const std::vector<Sample>& samples, double Sample::*field)
    {
        std::vector<double> v;
        for (const Sample& s : samples)
            if (s.ok)
                v.push_back(s.*field);
        if (v.empty())
            return "no frames";
        char buf[32];
        std::snprintf(buf, sizeof buf, field == &Sample::peakMiB ? "%.1f" : "%.0f", median(v));
        return buf;
    }

    std::vector<Sample> samplesOf(size_t c, size_t s) const
    {
        std::vector<Sample> v;
        for (const auto& round : results)
            v.push_back(round[c][s]);
        return v;
    }

    std::string threadsName(int threads) const
    {
        return threads ? "LP_NUM_THREADS=" + std::to_string(threads) : "the driver's default threads";
    }

    size_t find(int size, int threads, Cache cache) const
    {
        for (size_t c = 0; c < conditions.size(); ++c)
            if (conditions[c].size == size && conditions[c].threads == threads &&
                conditions[c].cache == cache)
                return c;
        return 0;
    }

    void frameRates(int size, int threads)
    {
        size_t off = find(size, threads, Cache::Off), warm = find(size, threads, Cache::Warm);
        std::printf("\nFrame rate at %d × %d, %s: median frames/s, and the median ratio of the rounds "
                    "with its 95%% interval\n\n",
                    size, size, threadsName(threads).c_str());
        std::printf("| pair | frames/s, cache off | warm | ÷ pass-through, off | warm "
                    "| ÷ unlit teapot, off | warm | ÷ empty frame, off | warm | warm ÷ off |\n");
        std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        for (size_t s = 0; s < bench.subjects.size(); ++s) {
            std::printf("| %s | %s | %s", bench.subjects[s].name.c_str(),
                        medianCell(samplesOf(off, s), &Sample::fps).c_str(),
                        medianCell(samplesOf(warm, s), &Sample::fps).c_str());
            for (size_t baseline : {passThrough, unlitTeapot, emptyFrame})
                std::printf(" | %s | %s", ratio(off, s, off, baseline).c_str(),
                            ratio(warm, s, warm, baseline).c_str());
            std::printf(" | %s |\n", ratio(warm, s, off, s).c_str());
        }
    }

    void start()
    {
        int size = bench.options.sizes[0];
        size_t off = find(size, 0, Cache::Off), warm = find(size, 0, Cache::Warm);
        std::printf("\nStart and memory: median time from start to the first frame (ms), with "
                    "nothing cached and with a warm cache; peak memory at %d × %d (MiB)\n\n",
                    size, size);
        std::printf("| pair | first frame, cold | warm | peak memory, cache off | warm |\n");
        std::printf("|---|---:|---:|---:|---:|\n");
        for (size_t s = 0; s < bench.subjects.size(); ++s) {
            std::vector<Sample> colds;
            colds.reserve(cold.size());
            for (const auto& round : cold)
                colds.push_back(round[s]);
            std::printf("| %s | %s | %s | %s | %s |\n", bench.subjects[s].name.c_str(),
                        medianCell(colds, &Sample::firstMs).c_str(),
                        medianCell(samplesOf(warm, s), &Sample::firstMs).c_str(),
                        medianCell(samplesOf(off, s), &Sample::peakMiB).c_str(),
                        medianCell(samplesOf(warm, s), &Sample::peakMiB).c_str());
        }
    }

    /* The slope of the frame time over the window's pixels, fitted in each round. */
    std::string costPerMegapixel(size_t s, int threads, Cache cache)
    {
        std::vector<double> slopes;
        for (const auto& round : results) {
            std::vector<double> pixels, ms;
            for (int size : bench.options.sizes) {
                const Sample& sample = round[find(size, threads, cache)][s];
                if (!sample.ok)
                    break;
                pixels.push_back(static_cast<double>(size) * size / 1e6);
                ms.push_back(1000.0 / sample.fps);
            }
            if (pixels.size() == bench.options.sizes.size())
                slopes.push_back(slope(pixels, ms));
        }
        return cell(medianOfRounds(slopes), "%.2f", false);
    }

    void sweep(int threads)
    {
        std::printf("\nCost of the window's size, %s: milliseconds a frame per million pixels, "
                    "fitted over the sizes in each round\n\n",
                    threadsName(threads).c_str());
        std::printf("| pair | ms per million pixels, cache off | warm |\n|---|---:|---:|\n");
        for (size_t s = 0; s < bench.subjects.size(); ++s)
            std::printf("| %s | %s | %s |\n", bench.subjects[s].name.c_str(),
                        costPerMegapixel(s, threads, Cache::Off).c_str(),
                        costPerMegapixel(s, threads, Cache::Warm).c_str());
    }

    void threads()
    {
        int n = bench.options.threads;
        std::printf("\nLP_NUM_THREADS=%d against the driver's default: the median ratio of the "
                    "frame rates with its 95%% interval\n\n| pair",
                    n);
        std::string rule = "|---";
        for (int size : bench.options.sizes) {
            std::printf(" | %d × %d, cache off | warm", size, size);
            rule += "|---:|---:";
        }
        std::printf(" |\n%s|\n", rule.c_str());
        for (size_t s = 0; s < bench.subjects.size(); ++s) {
            std::printf("| %s", bench.subjects[s].name.c_str());
            for (int size : bench.options.sizes)
                for (Cache cache : {Cache::Off, Cache::Warm})
                    std::printf(" | %s", ratio(find(size, n, cache), s, find(size, 0, cache), s).c_str());
            std::printf(" |\n");
        }
    }
};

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
    if (report.unresolved)
        std::printf("\n*: the interval includes 1, so no difference is resolved.\n");
    bool allDraw = std::all_of(b.subjects.begin(), b.subjects.end(),
                               [](const Subject& s) { return s.draws; });
    return allDraw ? 0 : 1;
}
