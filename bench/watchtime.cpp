// kolory-watchtime: how long ./run takes for a picture of one frame, and ./run --watch from a
// learner's edit of kolor.vert to the new picture written (without a display) and to the new
// window's first frame (on a display), beside kolory's own start to its first frame, and
// beside other checkouts' ./run given with --against, in rounds that take turns. Frames are
// seen through swapcount (bench/swapcount.cpp), preloaded after ./run's own library.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "options.h"
#include "stats.h"
#include "workdir.h"
#include "swaps.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {


const int deadlineMs = 60000;
// bench/run has built what ./run needs: the figures are the runner's, not a build's.
const char* const prebuilt = "KOLORY_PREBUILT=1";
// A learner saves seconds apart; the loop is given this long to be ready for the next save.
const int pauseMs = 500;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/* Every edit is new: the driver's shader cache never has it, as after a real edit. */
int edits = 0;

/* An edit as a learner makes it, a changed constant (the highlight's exponent), saved as an
   editor that rewrites in place does. */
void save(const fs::path& pair)
{
    std::string text = readFile((fs::path(SHADERS_DIR) / "kolor.vert").string());
    const std::string exponent = "32.0";
    const int n = edits++;
    size_t at = text.find(exponent);
    if (at != std::string::npos)
        text.replace(at, exponent.size(), std::to_string(n + 2) + "." + std::to_string(n % 10 + 1));
    if (std::FILE* f = std::fopen((pair / "kolor.vert").c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

/* Reads ./run's output until a line equals `line`; false at the deadline or its end. */
bool readUntilLine(int fd, const std::string& line, std::string& pending)
{
    auto start = Clock::now();
    for (;;) {
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string got = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (got == line)
                return true;
        }
        pollfd p{fd, POLLIN, 0};
        if (endedBy || msSince(start) > deadlineMs || poll(&p, 1, 1000) < 0)
            return false;
        if (!(p.revents & (POLLIN | POLLHUP)))
            continue;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        pending.append(buf, static_cast<size_t>(n));
    }
}

/* The swaps of every kolory that ./run starts, counted by swapcount preloaded beside the
   frame library: a window's first frame is the end of its process's first swap, seen the
   same way whether the window was mapped before it or with it. */
struct SwapRecord {
    std::string path;
    const Swaps* swaps = nullptr;
};

SwapRecord openSwapRecord(const fs::path& path)
{
    SwapRecord r{path.string(), nullptr};
    int fd = open(r.path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return r;
    void* map = MAP_FAILED;
    if (ftruncate(fd, sizeof(Swaps)) == 0)
        map = mmap(nullptr, sizeof(Swaps), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    r.swaps = map == MAP_FAILED ? nullptr : static_cast<const Swaps*>(map);
    return r;
}

/* The environment that preloads swapcount into each kolory, after ./run's own library. */
std::vector<std::string> counted(std::vector<std::string> env, const SwapRecord& r)
{
    env.push_back(std::string("LD_PRELOAD=") + SWAPCOUNT_LIB);
    env.push_back("KOLORY_SWAPS=" + r.path);
    return env;
}

/* Waits for a process's first swap after `since` (ns); its time, or 0 at the deadline. */
std::uint64_t waitForFirstSwap(const SwapRecord& r, std::uint64_t since)
{
    auto start = Clock::now();
    while (!endedBy && msSince(start) < deadlineMs) {
        const std::uint64_t first = r.swaps->firstNs.load(std::memory_order_acquire);
        if (first > since)
            return first;
        usleep(200);
    }
    return 0;
}

/* ./run ended as a service manager would: a SIGINT sent to it alone while it runs a command in
   the foreground (before its first picture, say) is taken by bash for that command's. */
void endRun(Child& run)
{
    kill(run.pid, SIGTERM);
    waitChild(run, deadlineMs);
    killChild(run);
}

/* One ./run measured: this checkout's or one given with --against. */
struct Runner {
    std::string name, script;
    std::vector<double> frame, pictures, windows;
};

/* Milliseconds from the start of ./run --frame 1 to its end, without a display; the picture
   goes to `picture`. Negative when it failed. */
double frameTime(const Runner& r, const fs::path& work, const fs::path& pair,
                 const fs::path& picture, const std::vector<std::string>& env)
{
    std::vector<std::string> all = env;
    all.push_back("DISPLAY=");
    auto start = Clock::now();
    Child run = startChild(r.script, work.string(),
                           {"--frame", "1", "--out", picture.string(), pair.string()}, all);
    int raw = 0;
    if (run.pid <= 0 || waitpid(run.pid, &raw, 0) != run.pid)
        return -1;
    const double ms = msSince(start);
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0 ? ms : -1;
}

/* ./run --watch without a display: from each of `saves` saves to the line naming the new
   picture. */
void pictureTimes(Runner& r, const fs::path& work, const fs::path& pair, int saves,
                  const std::vector<std::string>& env)
{
    const fs::path picture = work / "picture.png";
    std::vector<std::string> all = env;
    all.push_back("DISPLAY=");
    Child run = startChild(r.script, work.string(),
                           {"--watch", "--out", picture.string(), pair.string()}, all,
                           Output::Pipe);
    std::string pending;
    if (!readUntilLine(run.pipeFd, picture.string(), pending))
        saves = 0;
    for (int i = 0; i < saves; ++i) {
        usleep(pauseMs * 1000);
        if (endedBy)
            break;
        auto start = Clock::now();
        save(pair);
        if (!readUntilLine(run.pipeFd, picture.string(), pending))
            break;
        r.pictures.push_back(msSince(start));
    }
    endRun(run);
}

/* ./run --watch on a display: from each save to the first frame of the new window. */
void windowTimes(Runner& r, const std::string& display, const SwapRecord& record,
                 const fs::path& work, const fs::path& pair, int saves,
                 const std::vector<std::string>& env)
{
    std::vector<std::string> all = counted(env, record);
    all.push_back("DISPLAY=" + display);
    std::uint64_t last = monotonicNs();
    Child run = startChild(r.script, work.string(), {"--watch", pair.string()}, all);
    last = waitForFirstSwap(record, last);
    if (!last)
        saves = 0;
    for (int i = 0; i < saves; ++i) {
        usleep(pauseMs * 1000);
        if (endedBy)
            break;
        const std::uint64_t start = monotonicNs();
        save(pair);
        last = waitForFirstSwap(record, start);
        if (!last)
            break;
        r.windows.push_back(static_cast<double>(last - start) / 1e6);
    }
    endRun(run);
}

/* kolory itself started in `pair` on the display, from its start to the end of its first
   swap; negative when it drew none. */
double koloryStart(const std::string& display, const SwapRecord& record, const fs::path& pair,
                   const std::vector<std::string>& env)
{
    std::vector<std::string> all = counted(env, record);
    all.push_back("DISPLAY=" + display);
    const std::uint64_t start = monotonicNs();
    Child kolory = startChild(KOLORY_EXE, pair.string(), {}, all);
    const std::uint64_t first = waitForFirstSwap(record, start);
    killChild(kolory);
    return first ? static_cast<double>(first - start) / 1e6 : -1;
}

void copyPair(const fs::path& to)
{
    fs::create_directories(to);
    for (const char* name : {"kolor.vert", "kolor.frag"})
        fs::copy_file(fs::path(SHADERS_DIR) / name, to / name, fs::copy_options::overwrite_existing);
}

/* The checkouts that --against names, in their order; the last is the baseline. */
std::vector<std::string> againstOptions(int argc, char** argv)
{
    std::vector<std::string> dirs;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--against") == 0)
            dirs.emplace_back(argv[++i]);
    return dirs;
}

void cell(const std::vector<double>& t)
{
    if (t.empty())
        return;
    auto [least, most] = std::minmax_element(t.begin(), t.end());
    std::printf(" %.0f (%.0f–%.0f) |", median(t), *least, *most);
}

/* One figure over the baseline's, pair by pair (the same round, or the same save). */
void ratio(const std::vector<double>& mine, const std::vector<double>& theirs)
{
    std::vector<double> r;
    for (size_t i = 0; i < mine.size() && i < theirs.size(); ++i)
        r.push_back(mine[i] / theirs[i]);
    if (r.empty())
        return;
    Estimate e = medianOfRounds(r);
    std::printf(" %.2f (%.2f–%.2f)%s |", e.value, e.low, e.high, e.includes(1) ? " *" : "");
}

bool sameBytes(const fs::path& a, const fs::path& b)
{
    return fs::exists(a) && fs::exists(b) && readFile(a.string()) == readFile(b.string());
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = parseRuns(argc, argv, 10);
    const std::vector<std::string> against = againstOptions(argc, argv);
    endOnSignals();
    for (const std::string& dir : against)
        if (!fs::is_regular_file(fs::path(dir) / "run")) {
            std::fprintf(stderr, "kolory-watchtime: %s has no ./run\n", dir.c_str());
            return 2;
        }
    const fs::path work = makeWorkDir(BENCH_DIR, "watchtime");
    if (work.empty()) {
        std::fprintf(stderr, "kolory-watchtime: no working directory in %s\n", BENCH_DIR);
        return 1;
    }
    // A shader cache of the benchmark's own, warmed by the first runs, never the user's.
    const std::vector<std::string> env{prebuilt,
                                       "MESA_SHADER_CACHE_DIR=" + (work / "cache").string(),
                                       "XDG_CACHE_HOME=" + (work / "cache").string()};
    std::vector<Runner> runners{{"this checkout", RUN_SCRIPT, {}, {}, {}}};
    for (const std::string& dir : against)
        runners.push_back({fs::path(dir).lexically_normal().filename().string(),
                           (fs::path(dir) / "run").string(), {}, {}, {}});

    XServer server = startXServer();
    const SwapRecord record = openSwapRecord(work / "swaps");
    if (server.display.empty() || !record.swaps) {
        stopXServer(server);
        fs::remove_all(work);
        std::fprintf(stderr, "kolory-watchtime: no X server, or no record of the swaps\n");
        return 1;
    }

    const fs::path shipped = work / "shipped", edited = work / "edited", pair = work / "pair";
    copyPair(shipped);
    copyPair(edited);
    copyPair(pair);
    koloryStart(server.display, record, shipped, env);  // the cache made warm
    bool failed = false, identical = true;
    std::vector<double> warm, fresh;
    for (int round = 0; round < runs && !failed && !endedBy; ++round) {
        for (size_t k = 0; k < runners.size(); ++k) {
            const size_t which = (k + static_cast<size_t>(round)) % runners.size();
            Runner& r = runners[which];
            const fs::path picture = work / ("frame-" + std::to_string(which) + ".png");
            const double ms = frameTime(r, work, shipped, picture, env);
            failed = failed || ms < 0;
            r.frame.push_back(ms);
        }
        for (size_t k = 1; k < runners.size(); ++k)
            identical = identical && sameBytes(work / "frame-0.png",
                                               work / ("frame-" + std::to_string(k) + ".png"));
        warm.push_back(koloryStart(server.display, record, shipped, env));
        save(edited);
        fresh.push_back(koloryStart(server.display, record, edited, env));
        failed = failed || warm.back() < 0 || fresh.back() < 0;
    }
    // Whole sessions take turns: this one's, the other's, then the other way round.
    for (int half = 0; half < 2 && !failed && !endedBy; ++half) {
        for (size_t k = 0; k < runners.size(); ++k) {
            Runner& r = runners[half == 0 ? k : runners.size() - 1 - k];
            pictureTimes(r, work, pair, (runs + 1 - half) / 2, env);
            windowTimes(r, server.display, record, work, pair, (runs + 1 - half) / 2, env);
        }
    }
    stopXServer(server);
    fs::remove_all(work);
    if (endedBy)
        return 128 + endedBy;
    for (const Runner& r : runners)
        failed = failed || r.pictures.size() != static_cast<size_t>(runs) ||
                 r.windows.size() != static_cast<size_t>(runs);
    if (failed) {
        std::fprintf(stderr, "kolory-watchtime: a run failed, or a save brought no new picture "
                             "or window\n");
        return 1;
    }

    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("%d runs and saves each; load average %.1f at the end\n\n", runs, load[0]);
    // One row for each ./run; beside each figure, its ratio to the baseline's (the last).
    const Runner& base = runners.back();
    const bool paired = runners.size() > 1;
    std::printf("| ./run | `--frame 1`, no display (ms) |%s a save's picture, no display (ms) |%s "
                "a save's window, its first frame (ms) |%s\n",
                paired ? " ÷ baseline |" : "", paired ? " ÷ baseline |" : "",
                paired ? " ÷ baseline |" : "");
    std::printf("|---|---:|%s---:|%s---:|%s\n", paired ? "---:|" : "", paired ? "---:|" : "",
                paired ? "---:|" : "");
    for (const Runner& r : runners) {
        std::printf("| %s |", r.name.c_str());
        for (std::vector<double> Runner::*times :
             {&Runner::frame, &Runner::pictures, &Runner::windows}) {
            cell(r.*times);
            if (paired && &r != &base)
                ratio(r.*times, base.*times);
            else if (paired)
                std::printf(" 1 |");
        }
        std::printf("\n");
    }
    std::printf("\n| kolory alone, from its start to its first frame | ms, median (min–max) |\n"
                "|---|---:|\n");
    std::printf("| the shipped pair, warm cache |");
    cell(warm);
    std::printf("\n| a new constant |");
    cell(fresh);
    std::printf("\n");
    if (paired)
        std::printf("\nThe pictures of --frame 1 were %s, byte for byte, in every round.\n",
                    identical ? "the same" : "NOT the same");
    return 0;
}
