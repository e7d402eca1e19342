// ./run --new: a starting pair made, one that exists left alone, awkward names and options.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_script.h"

namespace fs = std::filesystem;

namespace {

class RunNewTest : public RunScriptTest {
protected:
    void TearDown() override
    {
        if (!mounted.empty())
            umount(mounted.c_str());
        RunScriptTest::TearDown();
    }

    std::string mounted;  // a small file system of the test's own
};

TEST_F(RunNewTest, NewMakesTheShippedPairAndSaysHowToWatchIt)
{
    const std::string made = work + "/mine";
    runToEnd({"--new", made});
    ASSERT_EQ(child.status, 0) << output();
    for (const char* name : {"kolor.vert", "kolor.frag"})
        EXPECT_TRUE(readFile(made + "/" + name) == readFile(std::string(SHADERS_DIR) + "/" + name))
            << name << " is not the shipped one";
    EXPECT_NE(output().find("--watch " + made), std::string::npos) << output();
    runToEnd({"--out", picture, made});
    EXPECT_EQ(child.status, 0) << "the new pair does not run: " << output();
}

/* A name that begins with a dash is suggested after "--", which ./run takes as the end of its
   options. */
TEST_F(RunNewTest, NameStartingWithADashRunsAsSuggested)
{
    runToEnd({"--new", "-x"});
    ASSERT_EQ(child.status, 0) << output() << childStderr(child);
    EXPECT_NE(output().find(std::string("  ") + RUN_SCRIPT + " -- -x "), std::string::npos)
        << output();
    runToEnd({"--out", picture, "--", "-x"});
    EXPECT_EQ(child.status, 0) << output() << childStderr(child);
    EXPECT_EQ(output(), picture + "\n");
}

/* On a disk with room for one file of the pair, --new makes neither, says why, and a --new
   once there is room makes both. */
TEST_F(RunNewTest, NewOnAFullDiskMakesNothing)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a small file system is mounted, which needs root";
    const std::string full = work + "/full";
    fs::create_directory(full);
    ASSERT_EQ(mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k"), 0);
    mounted = full;
    std::ofstream(full + "/taken") << std::string(size_t{60} * 1024, 'x');
    runToEnd({"--new", full + "/mine"});
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(childStderr(child), "run: cannot make " + full +
                                      "/mine/kolor.vert and kolor.frag: No space left on device; "
                                      "nothing was changed\n");
    EXPECT_FALSE(fs::exists(full + "/mine")) << "half a pair was made";
    fs::remove(full + "/taken");
    runToEnd({"--new", full + "/mine"});
    EXPECT_EQ(child.status, 0) << childStderr(child);
    EXPECT_TRUE(readFile(full + "/mine/kolor.frag") ==
                readFile(std::string(SHADERS_DIR) + "/kolor.frag"));
    EXPECT_EQ(std::distance(fs::directory_iterator(full + "/mine"), fs::directory_iterator()), 2);
}

TEST_F(RunNewTest, NewLeavesAnExistingPairAlone)
{
    const std::string before = readFile(pair + "/kolor.frag");
    runToEnd({"--new", pair});
    EXPECT_NE(child.status, 0);
    EXPECT_NE(childStderr(child).find("kolor.vert"), std::string::npos) << childStderr(child);
    EXPECT_EQ(readFile(pair + "/kolor.frag"), before);
}

/* Each row: what --new is given, the status, and a line that its output must hold. */
struct NewCase {
    const char* name = "";
    std::vector<std::string> args;  // "@WORK@" stands for the working directory
    int status = 0;
    const char* line = "";
};

void PrintTo(const NewCase& c, std::ostream* os) { *os << c.name; }

class NewCaseTest : public RunNewTest, public ::testing::WithParamInterface<NewCase> {};

TEST_P(NewCaseTest, MakesAWholePairOrNothing)
{
    const NewCase& c = GetParam();
    // A dangling link where kolor.frag would go, in "linked".
    fs::create_directory(work + "/linked");
    fs::create_symlink("nowhere", work + "/linked/kolor.frag");
    std::vector<std::string> args;
    args.reserve(c.args.size());
    for (const std::string& arg : c.args)
        args.push_back(replaceAll(arg, "@WORK@", work));
    runToEnd(args);
    EXPECT_EQ(child.status, c.status) << output() << childStderr(child);
    auto all = lines(output() + childStderr(child));
    const std::string line = replaceAll(replaceAll(c.line, "@WORK@", work), "@RUN@", RUN_SCRIPT);
    EXPECT_NE(std::find(all.begin(), all.end(), line), all.end())
        << output() << childStderr(child);
    EXPECT_FALSE(fs::exists(work + "/linked/kolor.vert")) << "half a pair was made";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewCaseTest,
    ::testing::Values(
        NewCase{"NameStartingWithADash", {"--new", "-x"}, 0,
                "  @RUN@ --watch -- -x   run it again on every save"},
        NewCase{"NameThatTheShellWouldRun",
                {"--new", "@WORK@/a b$(id)"},
                0,
                "  @RUN@ --watch @WORK@/a\\ b\\$\\(id\\)   run it again on every save"},
        NewCase{"DanglingLinkInTheWay", {"--new", "@WORK@/linked"}, 1,
                "run: @WORK@/linked/kolor.frag already exists; nothing was changed"},
        NewCase{"AnotherOption", {"--new", "@WORK@/other", "--watch"}, 2,
                "run: --new takes no other option (see @RUN@ --help)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
