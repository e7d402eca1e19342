// ./run as a learner starts it, on a display or without: a broken pair, and nothing to start.
#include <gtest/gtest.h>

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
