// kolory-checktime: how long kolory-check takes on a pair alone and on a hundred pairs in one
// call, without a display and through GLX on one, beside kolory's own time from start to exit
// on a pair that does not compile, the reference GLSL front end's (glslangValidator) on the
// same pairs, and another kolory-check given with --against.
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

void copyPair(const fs::path& vert, const fs::path& frag, const fs::path& to)
{
    fs::create_directories(to);
    fs::copy_file(vert, to / "kolor.vert");
    fs::copy_file(frag, to / "kolor.frag");
}

/* A hundred pairs, each dir of `sources` in turn, so that they are not one shader compiled
   again; their names, relative to `root`. */
std::vector<std::string> hundredPairs(const fs::path& root, const std::string& prefix,
                                      const std::vector<std::pair<fs::path, fs::path>>& sources)
{
    std::vector<std::string> names;
    for (int i = 0; i < manyPairs; ++i) {
        names.push_back(prefix + std::to_string(i));
        const auto& [vert, frag] = sources[static_cast<size_t>(i) % sources.size()];
        copyPair(vert, frag, root / names.back());
    }
    return names;
}

/* One checker's figures: one pair and a hundred, without a display and on one. */
struct Checker {
    std::string exe;
    std::vector<double> alone, hundred, failing, aloneOnDisplay, failingOnDisplay;
};

/* The reference front end from the PATH, or "" when there is none. */
std::string referenceFrontEnd()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t from = 0; from <= dirs.size();) {
        size_t end = std::min(dirs.find(':', from), dirs.size());
        fs::path candidate = fs::path(dirs.substr(from, end - from)) / "glslangValidator";
        if (end > from && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        from = end + 1;
    }
    return "";
}

/* The reference front end's arguments for PAIRS: desktop GLSL 1.10 where a file names no
   #version, as kolory's driver takes it; each file compiled, one pair also linked. */
std::vector<std::string> referenceArgs(const std::vector<std::string>& pairs)
{
    std::vector<std::string> args{"-d"};
    if (pairs.size() == 1)
        args.emplace_back("-l");
    for (const std::string& pair : pairs) {
        args.push_back(pair + "/kolor.vert");
        args.push_back(pair + "/kolor.frag");
    }
    return args;
}

/* What --against names, or "" without it. */
std::string againstOption(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--against") == 0)
            return argv[i + 1];
    return "";
}

void printRow(const char* what, const std::vector<double>& ms, int pairs, double kolory)
{
    Estimate e = medianOfRounds(ms);
    std::printf("| %s | %.0f (%.0f–%.0f) | %.1f | %.0f%% |\n", what, e.value, e.low, e.high,
                e.value / pairs, 100 * e.value / pairs / kolory);
}

/* The median ratio of `ours` to `theirs`, round by round, with its interval. */
void printRatio(const char* what, const std::vector<double>& ours,
                const std::vector<double>& theirs)
{
    std::vector<double> ratios;
    ratios.reserve(ours.size());
    for (size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / theirs[i]);
    Estimate e = medianOfRounds(ratios);
    std::printf("| %s | %.2f (%.2f–%.2f)%s |\n", what, e.value, e.low, e.high,
                e.includes(1.0) ? " *" : "");
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = parseRuns(argc, argv, 11);
    endOnSignals();
    std::vector<Checker> checkers(1);
    checkers[0].exe = CHECK_EXE;
    if (std::string against = againstOption(argc, argv); !against.empty()) {
        checkers.emplace_back();
        checkers[1].exe = against;
    }

    const fs::path root = makeWorkDir(BENCH_DIR, "checktime");
    if (root.empty()) {
        std::fprintf(stderr, "kolory-checktime: no working directory in %s\n", BENCH_DIR);
        return 1;
    }

    std::vector<std::pair<fs::path, fs::path>> building, failing;
    std::vector<fs::path> dirs{fs::path(SHADERS_DIR)};
    for (const auto& entry : fs::directory_iterator(fs::path(SHADERS_DIR) / "examples"))
        if (entry.path().filename() != "broken")
            dirs.push_back(entry.path());
    std::sort(dirs.begin(), dirs.end());
    for (const fs::path& d : dirs)
        building.emplace_back(d / "kolor.vert", d / "kolor.frag");
    // The learners' mistakes, each beside the other file's pass-through.
    const fs::path fixtures(FIXTURES_DIR);
    std::vector<fs::path> mistakes;
    for (const auto& entry : fs::directory_iterator(fixtures.parent_path() / "mistakes"))
        mistakes.push_back(entry.path());
    std::sort(mistakes.begin(), mistakes.end());
    for (const fs::path& m : mistakes) {
        if (m.extension() == ".vert")
            failing.emplace_back(m, fixtures / "passthrough.frag");
        else
            failing.emplace_back(fixtures / "passthrough.vert", m);
    }
    const std::vector<std::string> many = hundredPairs(root, "pair", building);
    const std::vector<std::string> broken = hundredPairs(root, "broken", failing);
    copyPair(fixtures / "typo.vert", fixtures / "passthrough.frag", root / "failing");

    XServer server = startXServer();
    if (server.display.empty()) {
        std::fprintf(stderr, "kolory-checktime: Xvfb did not start\n");
        fs::remove_all(root);
        return 1;
    }
    // Without a display the checker uses EGL; it must not find one then.
    unsetenv("DISPLAY");
    const std::vector<std::string> onDisplay{"DISPLAY=" + server.display};

    // Every run takes its turn in each round, so that a change in the machine's load falls
    // on all of them.
    const std::string reference = referenceFrontEnd();
    std::vector<double> kolory, referenceAlone, referenceHundred, referenceFailing;
    bool ok = true;
    for (int r = 0; r < runs && ok && !endedBy; ++r) {
        for (Checker& c : checkers) {
            c.alone.push_back(timedRun(c.exe, root.string(), {"pair0"}, {}));
            c.hundred.push_back(timedRun(c.exe, root.string(), many, {}));
            c.failing.push_back(timedRun(c.exe, root.string(), broken, {}));
            c.aloneOnDisplay.push_back(timedRun(c.exe, root.string(), {"pair0"}, onDisplay));
            c.failingOnDisplay.push_back(timedRun(c.exe, root.string(), broken, onDisplay));
            for (const auto* v : {&c.alone, &c.hundred, &c.failing, &c.aloneOnDisplay,
                                  &c.failingOnDisplay})
                ok = ok && v->back() >= 0;
        }
        kolory.push_back(timedRun(KOLORY_EXE, (root / "failing").string(), {}, onDisplay));
        ok = ok && kolory.back() >= 0;
        if (!reference.empty()) {
            referenceAlone.push_back(timedRun(reference, root.string(), referenceArgs({"pair0"}), {}));
            referenceHundred.push_back(timedRun(reference, root.string(), referenceArgs(many), {}));
            referenceFailing.push_back(timedRun(reference, root.string(), referenceArgs(broken), {}));
            for (const auto* v : {&referenceAlone, &referenceHundred, &referenceFailing})
                ok = ok && v->back() >= 0;
        }
    }
    stopXServer(server);
    fs::remove_all(root);
    if (endedBy)
        return 128 + endedBy;
    if (!ok) {
        std::fprintf(stderr, "kolory-checktime: a run could not be started\n");
        return 1;
    }

    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    const double k = median(kolory);
    std::printf("%d runs, medians with 95%% intervals; load average %.1f at the end\n", runs,
                load[0]);
    for (const Checker& c : checkers) {
        std::printf("\n%s\n\n", c.exe.c_str());
        std::printf("| run | time (ms) | per pair (ms) | vs kolory on a failing pair |\n");
        std::printf("|---|---:|---:|---:|\n");
        printRow("one pair, no display (EGL)", c.alone, 1, k);
        printRow("one pair, on a display (GLX)", c.aloneOnDisplay, 1, k);
        printRow("100 pairs that build, one call", c.hundred, manyPairs, k);
        printRow("100 failing pairs, one call", c.failing, manyPairs, k);
        printRow("100 failing pairs, one call, on a display", c.failingOnDisplay, manyPairs, k);
    }
    std::printf("\nThe reference GLSL front end (glslangValidator -d: it parses and checks types, "
                "with no driver)\n\n");
    if (reference.empty()) {
        std::printf("(not run: no glslangValidator on the PATH; Debian's glslang-tools has it)\n");
    } else {
        std::printf("| run | time (ms) | per pair (ms) | vs kolory on a failing pair |\n");
        std::printf("|---|---:|---:|---:|\n");
        printRow("one pair, compiled and linked", referenceAlone, 1, k);
        printRow("100 pairs that build, one call", referenceHundred, manyPairs, k);
        printRow("100 failing pairs, one call", referenceFailing, manyPairs, k);
    }
    std::printf("\n| kolory, start to exit on a failing pair | %.0f ms |\n", k);
    if (checkers.size() == 2) {
        const Checker& ours = checkers[0];
        const Checker& theirs = checkers[1];
        std::printf("\nThis checker's time over the other's, round by round (* the interval "
                    "includes 1)\n\n| run | ratio |\n|---|---:|\n");
        printRatio("one pair, no display", ours.alone, theirs.alone);
        printRatio("one pair, on a display", ours.aloneOnDisplay, theirs.aloneOnDisplay);
        printRatio("100 pairs that build", ours.hundred, theirs.hundred);
        printRatio("100 failing pairs", ours.failing, theirs.failing);
        printRatio("100 failing pairs, on a display", ours.failingOnDisplay,
                   theirs.failingOnDisplay);
    }
    return 0;
}
