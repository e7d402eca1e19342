// ./run as a learner starts it, on a display or without: a broken pair, and nothing to start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "run_script.h"

namespace fs = std::filesystem;

namespace {

// ./run may have to build first.
const int deadlineMs = runDeadlineMs;

/* Without a display ./run takes a private Xvfb of its own. Its tests use the tree they were
   built in; the broken pair without a display and the runs started at once go the whole way,
   through the package check and the build, which the build tree's lock keeps one at a time. */
class RunTest : public RunScriptTest {
protected:
    /* ./run ARG in `work`, on `display` or without one, building first when `build` says so. */
    void runToEnd(const std::string& arg, const std::string& display = "", bool build = false)
    {
        // An empty KOLORY_PREBUILT, given after the fixture's, lets scripts/build build.
        start({arg}, display, build ? std::vector<std::string>{"KOLORY_PREBUILT="}
                                    : std::vector<std::string>{});
        ASSERT_TRUE(waitChild(child, deadlineMs)) << "./run did not end";
    }
};

/* Writes one line to the fifo a stand-in waits on, once the stand-in has opened it. */
bool letGo(const std::string& fifo)
{
    int end = -1;
    if (!waitUntil([&] { return (end = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; },
                   deadlineMs))
        return false;
    const bool written = write(end, "\n", 1) == 1;
    close(end);
    return written;
}

/* Six ./run at once build one after another: the first build is held in a stand-in for CMake
   and Ninja (the real one once let go) until the other five wait for the tree, and none of
   them builds beside another. */
TEST_F(RunTest, RunsAtOnceBuildOneAfterAnother)
{
    const std::string bin = work + "/bin";
    fs::create_directory(bin);
    ASSERT_EQ(mkfifo((work + "/release").c_str(), 0600), 0);
    const char* inherited = std::getenv("PATH");
    const std::string path = inherited ? inherited : "/usr/bin:/bin";
    for (const char* tool : {"cmake", "ninja"}) {
        std::ofstream(bin + "/" + tool)
            << "#!/bin/sh\n"
            << "mkdir '" << work << "/busy' 2>/dev/null || echo overlap >>'" << work << "/calls'\n"
            << "echo " << tool << " >>'" << work << "/calls'\n"
            << "if mkdir '" << work << "/first' 2>/dev/null; then read l <'" << work
            << "/release'; fi\n"
            << "rmdir '" << work << "/busy'\n"
            << "PATH='" << path << "' exec " << tool << " \"$@\"\n";
        fs::permissions(bin + "/" + tool, fs::perms::owner_all);
    }
    const std::string stoodIn = "PATH=" + bin + ":" + path;
    std::vector<Child> runs;
    for (int n = 0; n < 6; ++n) {
        runs.push_back(startChild(RUN_SCRIPT, work, {"--out", std::to_string(n) + ".png", "pair"},
                                  {stoodIn, "DISPLAY=", "TMPDIR=" + tmp}));
        ASSERT_GT(runs.back().pid, 0);
    }
    auto waiting = [&] {
        auto all = descendants(getpid());
        return std::count_if(all.begin(), all.end(),
                             [](const auto& p) { return p.second == "flock"; });
    };
    auto calls = [&] { return lines(readFile(work + "/calls")).size(); };
    ASSERT_TRUE(waitUntil([&] { return calls() > 1 || (calls() == 1 && waiting() == 5); },
                          deadlineMs))
        << "calls: " << readFile(work + "/calls");
    EXPECT_EQ(calls(), 1u) << "builds side by side:\n" << readFile(work + "/calls");
    ASSERT_TRUE(letGo(work + "/release"));
    for (Child& run : runs) {
        ASSERT_TRUE(waitChild(run, deadlineMs)) << "./run did not end";
        EXPECT_EQ(run.status, 0) << childStdout(run) << childStderr(run);
        killChild(run);
    }
    EXPECT_EQ(readFile(work + "/calls").find("overlap"), std::string::npos)
        << readFile(work + "/calls");
}

/* With a display, ./run starts kolory there; without one, it captures the window. */
class BrokenPairTest : public RunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BrokenPairTest, IsLocatedAfterKoloryOwnLines)
{
    save("kolor.vert", "typo.vert");
    if (GetParam())
        startDisplay();
    runToEnd("pair", server.display, !GetParam());
    std::string out = output();
    EXPECT_TRUE(matchesLines("GL_COMPILE_STATUS ERROR!\n"
                             "0:4(18): error: *vertexTypo*\n"
                             "\n"
                             "pair/kolor.vert:4:21: error: *vertexTypo*\n"
                             "    gl_FrontColor = vertexTypo;\n"
                             "                    ^\n",
                             out))
        << out << childStderr(child);
    EXPECT_EQ(child.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Displays, BrokenPairTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "OnADisplay" : "WithoutADisplay");
                         });

/* A pair that builds but reads a uniform that nothing sets: the picture, and the checker's
   warning before its path, the status kolory's own. */
TEST_F(RunTest, WarnsOfAPairThatBuildsAndKeepsItsStatus)
{
    save("kolor.frag", "unset-uniform.frag");
    start({"--out", "shot.png", "pair"});
    ASSERT_TRUE(waitChild(child, deadlineMs)) << "./run did not end";
    std::string out = output();
    EXPECT_TRUE(matchesLines("pair/kolor.frag:2:15: warning: kolory sets no uniform of its own, so 'time' is always 0\n"
                             "uniform float time;\n"
                             "              ^\n"
                             "pair/kolor.frag:2:15: note: *\n"
                             "*/shot.png\n",
                             out))
        << out << childStderr(child);
    EXPECT_EQ(child.status, 0);
    EXPECT_TRUE(fs::exists(work + "/shot.png"));
}

/* kolory and the checker start while the private Xvfb still starts, and wait for its display:
   a server that ends without one is said in the runner's one line, and ends them both, with
   no picture and nothing else left. */
TEST_F(RunTest, AServerThatNeverSaysItsDisplayEndsWhatWaitsForIt)
{
    const std::string bin = work + "/bin";
    fs::create_directory(bin);
    ASSERT_EQ(mkfifo((work + "/release").c_str(), 0600), 0);
    std::ofstream(bin + "/Xvfb") << "#!/bin/sh\nread l <'" << work << "/release'\nexit 1\n";
    fs::permissions(bin + "/Xvfb", fs::perms::owner_all);
    start({"--out", "shot.png", "pair"}, "", {"PATH=" + bin + ":" + std::getenv("PATH")});
    std::map<pid_t, std::string> started;
    ASSERT_TRUE(waitUntil(
        [&] {
            started = descendants(child.pid);
            return hasCommand(started, "kolory") && hasCommand(started, "kolory-check");
        },
        deadlineMs));
    ASSERT_TRUE(letGo(work + "/release"));
    ASSERT_TRUE(waitChild(child, deadlineMs)) << "./run did not end";
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(childStderr(child), "run: the private Xvfb did not start\n");
    EXPECT_EQ(output(), "");
    EXPECT_EQ(stillRunning(started), "") << "still running";
    EXPECT_EQ(leftFiles(), "") << "left behind";
    EXPECT_FALSE(fs::exists(work + "/shot.png"));
}

/* A picture's checker and kolory start before the build check: a build that changed kolory
   ends the ones that waited, which say nothing, and the picture comes from new ones. The
   stand-in for Ninja notes the kolory waiting below ./run and makes kolory newer than the
   start ./run noted, as a link would: by moving that note back in time, so that the kolory
   that other tests run at the same time is never touched. */
TEST_F(RunTest, ABuildThatChangedKoloryStartsItAgain)
{
    const std::string bin = work + "/bin";
    fs::create_directory(bin);
    std::ofstream(bin + "/ninja") << "#!/bin/sh\n"
                                  << "run=$(ps -o ppid= -p $PPID)\n"
                                  << "pgrep -P $run -x kolory >'" << work << "/early'\n"
                                  << "touch -c -d '1 hour ago' '" << tmp << "'/kolory-start-*\n";
    fs::permissions(bin + "/ninja", fs::perms::owner_all);
    start({"--out", "shot.png", "pair"}, "",
          {"KOLORY_PREBUILT=", "PATH=" + bin + ":" + std::getenv("PATH")});
    ASSERT_TRUE(waitChild(child, deadlineMs)) << "./run did not end";
    EXPECT_EQ(child.status, 0) << childStderr(child);
    EXPECT_EQ(childStderr(child), "");
    EXPECT_EQ(output(), work + "/shot.png\n");
    EXPECT_EQ(lines(readFile(work + "/early")).size(), 1u) << "no kolory waited for the build";
    EXPECT_EQ(leftFiles(), "") << "left behind";
}

struct Start {
    const char* name;
    const char* arg;
    const char* line;  // what ./run writes; @DIR@ is the working directory, @RUN@ ./run
};

void PrintTo(const Start& c, std::ostream* os) { *os << c.name; }

class NothingToStartTest : public RunTest, public ::testing::WithParamInterface<Start> {};

TEST_P(NothingToStartTest, SaysWhatItLookedForAndWhere)
{
    fs::create_directory(work + "/empty");
    std::ofstream aFile(work + "/a-file", std::ios::binary);
    fs::create_symlink("loop", work + "/loop");
    runToEnd(GetParam().arg);
    std::string out = output() + childStderr(child);
    EXPECT_EQ(out, replaceAll(replaceAll(GetParam().line, "@DIR@", work), "@RUN@", RUN_SCRIPT));
    EXPECT_NE(child.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Dirs, NothingToStartTest,
    ::testing::Values(
        Start{"MissingDirectory", "nowhere",
              "run: looked for kolor.vert and kolor.frag in @DIR@/nowhere, which does not exist\n"},
        Start{"FileGiven", "a-file",
              "run: looked for kolor.vert and kolor.frag in @DIR@/a-file, which is a file, not a "
              "directory\n"},
        Start{"NoShaderFiles", "empty",
              "run: looked for kolor.vert and kolor.frag in @DIR@/empty, and neither is there\n"},
        Start{"SymlinkLoop", "loop",
              "run: looked for kolor.vert and kolor.frag in @DIR@/loop, a symbolic link that leads "
              "nowhere (to a name that does not exist, or round in a loop)\n"},
        Start{"EmptyName", "", "run: the directory's name is empty (see @RUN@ --help)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
