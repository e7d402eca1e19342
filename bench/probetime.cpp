// kolory-probetime: how long ./run --probe takes on each pair, for a value of each type, at a
// pixel and as a picture, beside ./run --frame 1 on the same pair, in interleaved rounds; with
// a shader cache of its own (the same probe again), and with none (a new expression, whose
// copy of the pair the driver has never compiled, beside a pair never compiled either).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "options.h"
#include "stats.h"
#include "workdir.h"

namespace fs = std::filesystem;

namespace {

// bench/run has built what ./run needs: the figures are the probe's, not a build's.
const char* const prebuilt = "KOLORY_PREBUILT=1";


/* Milliseconds from ./run's start to its end, waited for without polling; -1 when it could
   not be started or did not end with status 0. */
double timedRun(const fs::path& work, const std::vector<std::string>& args, bool cold)
{
    // Mesa's cache is the benchmark's own, in its directory, as everything it writes.
    const std::string cache = (work / "mesa-cache").string();
    std::vector<std::string> env{"DISPLAY=", prebuilt, "TMPDIR=" + (work / "tmp").string(),
                                 "MESA_SHADER_CACHE_DIR=" + cache, "MESA_GLSL_CACHE_DIR=" + cache,
                                 std::string("MESA_SHADER_CACHE_DISABLE=") +
                                     (cold ? "true" : "false")};
    auto start = std::chrono::steady_clock::now();
    Child child = startChild(RUN_SCRIPT, work.string(), args, env);
    int raw = 0;
    if (child.pid <= 0 || waitpid(child.pid, &raw, 0) != child.pid)
        return -1;
    auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

/* The line of the pair's kolor.vert that sets gl_Position, where a vertex value is probed. */
int positionLine(const fs::path& pair)
{
    std::vector<std::string> all = lines(readFile((pair / "kolor.vert").string()));
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].find("gl_Position =") != std::string::npos)
            return static_cast<int>(i) + 1;
    return 0;
}

struct Probe {
    std::string what;
    std::vector<std::string> args;  // before the pair
};

struct Pair {
    fs::path dir;
    std::string name;
    std::vector<double> frame[2];                // ./run --frame 1, one per round; warm, cold
    std::vector<std::vector<double>> probes[2];  // one row per Probe
};

const char* const cacheNames[2] = {"the shader cache warm (its own, from the second round on)",
                                   "the shader cache off (cold)"};

}  // namespace

int main(int argc, char** argv)
{
    const int runs = parseRuns(argc, argv, 7);
    endOnSignals();
    fs::path work = makeWorkDir(BENCH_DIR, "probetime");
    std::error_code failed;
    if (!work.empty() && !fs::create_directory(work / "tmp", failed))
        work.clear();
    if (work.empty()) {
        std::fprintf(stderr, "kolory-probetime: no working directory in %s\n", BENCH_DIR);
        return 1;
    }
    const std::string picture = (work / "picture.png").string();

    std::vector<Pair> pairs;
    pairs.push_back({fs::path(SHADERS_DIR), "shipped", {}, {}});
    // The driver's defaults are what is measured, whatever the caller's environment says.
    unsetenv("MESA_GLSL_CACHE_DISABLE");
    std::vector<fs::path> examples;
    for (const auto& entry : fs::directory_iterator(fs::path(SHADERS_DIR) / "examples"))
        if (entry.path().filename() != "broken")
            examples.push_back(entry.path());
    std::sort(examples.begin(), examples.end());
    for (const fs::path& e : examples)
        pairs.push_back({e, "examples/" + e.filename().string(), {}, {}});

    bool ok = true;
    std::vector<std::string> columns;
    for (int r = 0; r < runs && ok && !endedBy; ++r) {
        for (Pair& p : pairs) {
            const std::string vertex = "kolor.vert:" + std::to_string(positionLine(p.dir));
            const std::vector<Probe> probes{
                {"float", {"--probe", "gl_FragCoord.x", "--at", "200,200"}},
                {"vec4", {"--probe", "gl_Color", "--at", "200,200"}},
                {"int", {"--probe", "int(gl_FragCoord.y)", "--at", "200,200"}},
                {"bool", {"--probe", "gl_FrontFacing", "--at", "200,200"}},
                {"vertex vec4", {"--probe", vertex + ":gl_Vertex", "--at", "200,200"}},
                {"float, picture", {"--probe", "gl_FragCoord.x", "--out", picture}},
            };
            if (columns.empty())
                for (const Probe& probe : probes)
                    columns.push_back(probe.what);
            // The frame and the probes take turns, so that a change in the machine's load falls
            // on all of them.
            for (int cold = 0; cold < 2 && ok && !endedBy; ++cold) {
                p.probes[cold].resize(probes.size());
                p.frame[cold].push_back(
                    timedRun(work, {"--frame", "1", "--out", picture, p.dir.string()}, cold));
                ok = ok && p.frame[cold].back() >= 0;
                for (size_t i = 0; i < probes.size() && ok && !endedBy; ++i) {
                    std::vector<std::string> args = probes[i].args;
                    args.push_back(p.dir.string());
                    p.probes[cold][i].push_back(timedRun(work, args, cold));
                    ok = p.probes[cold][i].back() >= 0;
                }
            }
        }
    }
    fs::remove_all(work);
    if (endedBy)
        return 128 + endedBy;
    if (!ok) {
        std::fprintf(stderr, "kolory-probetime: a run failed or could not be started\n");
        return 1;
    }

    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("%d rounds, medians in ms with 95%% intervals, and each over the median of "
                "./run --frame 1 on the same pair; load average %.1f at the end\n\n",
                runs, load[0]);
    double worst = 0;
    for (int cold = 0; cold < 2; ++cold) {
        std::printf("%s\n\n| pair | --frame 1 |", cacheNames[cold]);
        for (const std::string& c : columns)
            std::printf(" --probe %s |", c.c_str());
        std::printf("\n|---|---:|");
        for (size_t i = 0; i < columns.size(); ++i)
            std::printf("---:|");
        std::printf("\n");
        for (const Pair& p : pairs) {
            Estimate f = medianOfRounds(p.frame[cold]);
            std::printf("| %s | %.0f (%.0f–%.0f) |", p.name.c_str(), f.value, f.low, f.high);
            for (const std::vector<double>& times : p.probes[cold]) {
                Estimate e = medianOfRounds(times);
                worst = std::max(worst, e.value / f.value);
                std::printf(" %.0f (%.0f–%.0f), %.2f× |", e.value, e.low, e.high,
                            e.value / f.value);
            }
            std::printf("\n");
        }
        std::printf("\n");
    }
    std::printf("The slowest probe over its pair's --frame 1: %.2f×\n", worst);
    return 0;
}
