// kolory-checktime: how long kolory-check takes on a pair alone and on a hundred pairs in one
// call, beside kolory's own time from start to exit on a pair that does not compile.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "options.h"
#include "stats.h"
#include "harness.h"

namespace fs = std::filesystem;

namespace {

const int manyPairs = 100;

/* Milliseconds from the start of the process to its end, waited for without polling. */
double timedRun(const std::string& exe, const std::string& dir,
                const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    auto start = std::chrono::steady_clock::now();
    Child child = startChild(exe, dir, args, env);
    int raw = 0;
    if (child.pid <= 0 || waitpid(child.pid, &raw, 0) != child.pid)
        return -1;
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void copyPair(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    fs::copy_file(from / "kolor.vert", to / "kolor.vert");
    fs::copy_file(from / "kolor.frag", to / "kolor.frag");
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = parseRuns(argc, argv, 5);

    const fs::path root = makeTempDir(BENCH_DIR, "checktime");
    if (root.empty()) {
        std::fprintf(stderr, "kolory-checktime: no working directory in %s\n", BENCH_DIR);
        return 1;
    }

    // Every pair that builds, in turn, so that the hundred are not one shader compiled again.
    std::vector<fs::path> valid{fs::path(SHADERS_DIR)};
    for (const auto& entry : fs::directory_iterator(fs::path(SHADERS_DIR) / "examples")) {
        if (entry.path().filename() != "broken")
            valid.push_back(entry.path());
    }
    std::sort(valid.begin(), valid.end());
    std::vector<std::string> many;
    for (int i = 0; i < manyPairs; ++i) {
        many.push_back("pair" + std::to_string(i));
        copyPair(valid[static_cast<size_t>(i) % valid.size()], root / many.back());
    }
    fs::create_directories(root / "failing");
    fs::copy_file(fs::path(FIXTURES_DIR) / "typo.vert", root / "failing/kolor.vert");
    fs::copy_file(fs::path(FIXTURES_DIR) / "passthrough.frag", root / "failing/kolor.frag");

    XServer server = startXServer();
    if (server.display.empty()) {
        std::fprintf(stderr, "kolory-checktime: Xvfb did not start\n");
        fs::remove_all(root);
        return 1;
    }
    // The checker needs no display, and must not find one.
    unsetenv("DISPLAY");

    // The three take turns, so that a change in the machine's load falls on all of them.
    std::vector<double> alone, hundred, kolory;
    bool ok = true;
    for (int r = 0; r < runs && ok; ++r) {
        alone.push_back(timedRun(CHECK_EXE, root.string(), {"pair0"}, {}));
        hundred.push_back(timedRun(CHECK_EXE, root.string(), many, {}));
        kolory.push_back(timedRun(KOLORY_EXE, (root / "failing").string(), {},
                                  {"DISPLAY=" + server.display}));
        ok = alone.back() >= 0 && hundred.back() >= 0 && kolory.back() >= 0;
    }
    stopXServer(server);
    fs::remove_all(root);
    if (!ok) {
        std::fprintf(stderr, "kolory-checktime: a run could not be started\n");
        return 1;
    }

    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    double k = median(kolory);
    std::printf("%d runs, medians; load average %.1f at the end\n\n", runs, load[0]);
    std::printf("| run | time (ms) | per pair (ms) | vs kolory on a failing pair |\n");
    std::printf("|---|---:|---:|---:|\n");
    std::printf("| kolory-check, one pair | %.0f | %.0f | %.0f%% |\n", median(alone), median(alone),
                100 * median(alone) / k);
    std::printf("| kolory-check, %d pairs in one call | %.0f | %.1f | %.0f%% |\n", manyPairs,
                median(hundred), median(hundred) / manyPairs,
                100 * median(hundred) / manyPairs / k);
    std::printf("| kolory, start to exit on a failing pair | %.0f | %.0f | 100%% |\n", k, k);
    return 0;
}
