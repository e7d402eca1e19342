// ./run as a learner starts it, on a display or without: a broken pair, and nothing to start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "headless.h"

namespace fs = std::filesystem;

namespace {

// ./run may have to build first.
const int deadlineMs = 240000;

/* Without a display ./run takes a private Xvfb of its own. Its tests use the tree they were
   built in; only the broken pair without a display goes the whole way, through the package
   check and the build that finds nothing to do, so no two tests build in one tree at once. */
class RunTest : public HeadlessTest {
protected:
    void runToEnd(const std::string& arg, std::vector<std::string> env = {},
                  bool build = false)
    {
        if (!build)
            env.push_back("KOLORY_PREBUILT=1");
        child = startChild(RUN_SCRIPT, dir, {arg}, env);
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(waitChild(child, deadlineMs)) << "./run did not end";
    }
};

/* Six ./run at once build one after another: the first build is held in a stand-in for CMake
   and Ninja (the real one once let go) until the other five wait for the tree, and none of
   them builds beside another. */
TEST_F(RunTest, RunsAtOnceBuildOneAfterAnother)
{
    const std::string bin = dir + "/bin";
    fs::create_directory(bin);
    ASSERT_EQ(mkfifo((dir + "/release").c_str(), 0600), 0);
    const std::string path = std::getenv("PATH");
    for (const char* tool : {"cmake", "ninja"}) {
        std::ofstream(bin + "/" + tool)
            << "#!/bin/sh\n"
            << "mkdir '" << dir << "/busy' 2>/dev/null || echo overlap >>'" << dir << "/calls'\n"
            << "echo " << tool << " >>'" << dir << "/calls'\n"
            << "if mkdir '" << dir << "/first' 2>/dev/null; then read l <'" << dir
            << "/release'; fi\n"
            << "rmdir '" << dir << "/busy'\n"
            << "PATH='" << path << "' exec " << tool << " \"$@\"\n";
        fs::permissions(bin + "/" + tool, fs::perms::owner_all);
    }
    fs::create_directory(dir + "/pair");
    fs::copy_file(fs::path(FIXTURES_DIR) / "shaders/passthrough.vert", dir + "/pair/kolor.vert");
    fs::copy_file(fs::path(FIXTURES_DIR) / "shaders/passthrough.frag", dir + "/pair/kolor.frag");
    std::vector<Child> runs;
    for (int n = 0; n < 6; ++n) {
        runs.push_back(startChild(RUN_SCRIPT, dir, {"--out", std::to_string(n) + ".png", "pair"},
                                  {"PATH=" + bin + ":" + path}));
        ASSERT_GT(runs.back().pid, 0);
    }
    auto waiting = [&] {
        auto all = descendants(getpid());
        return std::count_if(all.begin(), all.end(),
                             [](const auto& p) { return p.second == "flock"; });
    };
    auto calls = [&] { return lines(readFile(dir + "/calls")).size(); };
    ASSERT_TRUE(waitUntil([&] { return calls() > 1 || (calls() == 1 && waiting() == 5); },
                          deadlineMs))
        << "calls: " << readFile(dir + "/calls");
    EXPECT_EQ(calls(), 1u) << "builds side by side:\n" << readFile(dir + "/calls");
    int release = -1;
    ASSERT_TRUE(waitUntil(
        [&] { return (release = open((dir + "/release").c_str(), O_WRONLY | O_NONBLOCK)) >= 0; },
        deadlineMs));
    ASSERT_EQ(write(release, "\n", 1), 1);
    close(release);
    for (Child& run : runs) {
        ASSERT_TRUE(waitChild(run, deadlineMs)) << "./run did not end";
        EXPECT_EQ(run.status, 0) << childStdout(run) << childStderr(run);
        killChild(run);
    }
    EXPECT_EQ(readFile(dir + "/calls").find("overlap"), std::string::npos)
        << readFile(dir + "/calls");
}

/* With a display, ./run starts kolory there; without one, it captures the window. */
class BrokenPairTest : public RunTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override
    {
        RunTest::TearDown();
        stopXServer(server);
    }

    XServer server;
};

TEST_P(BrokenPairTest, IsLocatedAfterKoloryOwnLines)
{
    fs::create_directory(dir + "/pair");
    fs::copy_file(fs::path(FIXTURES_DIR) / "shaders/typo.vert", dir + "/pair/kolor.vert");
    fs::copy_file(fs::path(FIXTURES_DIR) / "shaders/passthrough.frag", dir + "/pair/kolor.frag");
    std::vector<std::string> env;
    if (GetParam()) {
        server = startXServer();
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        env.push_back("DISPLAY=" + server.display);
    }
    runToEnd("pair", env, !GetParam());
    std::string out = childStdout(child);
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

struct Start {
    const char* name;
    const char* arg;
    const char* line;  // what ./run writes; @DIR@ is the working directory, @RUN@ ./run
};

void PrintTo(const Start& c, std::ostream* os) { *os << c.name; }

class NothingToStartTest : public RunTest, public ::testing::WithParamInterface<Start> {};

TEST_P(NothingToStartTest, SaysWhatItLookedForAndWhere)
{
    fs::create_directory(dir + "/empty");
    std::ofstream aFile(dir + "/a-file", std::ios::binary);
    fs::create_symlink("loop", dir + "/loop");
    runToEnd(GetParam().arg);
    std::string out = childStdout(child) + childStderr(child);
    EXPECT_EQ(out, replaceAll(replaceAll(GetParam().line, "@DIR@", dir), "@RUN@", RUN_SCRIPT));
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
