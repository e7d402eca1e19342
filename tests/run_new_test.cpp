// ./run --new: a starting pair made, one that exists left alone, awkward names and options.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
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

// The problem matcher applied to each line as VS Code applies it: the first pattern that
// matches gives the file, the line, the column, the severity (its own, or the matcher's) and
// the message.
const char* const matched =
    ".tasks[0].problemMatcher as $m | $out | split(\"\\n\")[] | select(length > 0) as $line"
    " | [$m[] | . as $x | $line | match($x.pattern.regexp) | [.captures[].string] as $g"
    " | \"\\($g[$x.pattern.file - 1]):\\($g[$x.pattern.line - 1]):\\($g[$x.pattern.column - 1]):"
    " \\(if $x.pattern.severity then $g[$x.pattern.severity - 1] else $x.severity end):"
    " \\($g[$x.pattern.message - 1])\"] | select(length > 0) | .[0]";

TEST_F(RunNewTest, NewPutsAVsCodeTaskThatShowsErrorsWarningsAndNotes)
{
    const std::string made = work + "/mine";
    runToEnd({"--new", made});
    ASSERT_EQ(child.status, 0) << output();
    EXPECT_NE(output().find("Terminal > Run Build Task"), std::string::npos) << output();
    const std::string tasks = made + "/.vscode/tasks.json";
    ASSERT_TRUE(fs::exists(tasks)) << output();
    fs::copy_file(std::string(FIXTURES_DIR) + "/mistakes/gl-colour.frag", made + "/kolor.frag",
                  fs::copy_options::overwrite_existing);

    // The task's command as VS Code starts it, with no kolory-check on the PATH: the clone's.
    Child task = startChild(
        "/bin/sh", made,
        {"-c", "exec \"$(jq -r '.tasks[0].command' \"$0\")\" \"$@\"", tasks, "-c",
         "exec bash -c \"$(jq -r '.tasks[0].args[1]' \"$0\")\" \"$(jq -r '.tasks[0].args[2]' \"$0\")\"",
         tasks},
        {"PATH=/usr/bin:/bin"});
    ASSERT_TRUE(waitChild(task, runDeadlineMs)) << "the task did not end";
    std::string out = childStdout(task);
    EXPECT_EQ(task.status, 1) << out << childStderr(task);
    std::vector<std::string> expected;
    for (const std::string& line : lines(out)) {
        for (const char* severity : {"error", "warning", "note"}) {
            size_t at = line.find(std::string(": ") + severity + ": ");
            if (at != std::string::npos && line.compare(0, 11, "kolor.frag:") == 0)
                expected.push_back(line.substr(0, at + 2) +
                                   (std::string(severity) == "note" ? "info" : severity) +
                                   line.substr(at + 2 + std::strlen(severity)));
        }
    }
    ASSERT_GE(expected.size(), 2U) << "an error and its note:\n" << out;

    std::ofstream(made + "/output.txt", std::ios::binary) << out;
    Child reader = startChild("/usr/bin/env", made,
                              {"jq", "-r", "--rawfile", "out", "output.txt", matched, tasks}, {});
    ASSERT_TRUE(waitChild(reader, runDeadlineMs));
    EXPECT_EQ(reader.status, 0) << childStderr(reader);
    EXPECT_EQ(lines(childStdout(reader)), expected) << out;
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
    std::vector<std::string> made;
    for (const fs::directory_entry& e : fs::directory_iterator(full + "/mine"))
        made.push_back(e.path().filename().string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{".vscode", "kolor.frag", "kolor.vert"}));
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
