// ./run in its own words: kolory crashed or killed, a missing TMPDIR, a display that cannot be
// opened, a plain desktop run whose window shows only white, an --out given twice.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "program.h"
#include "run_script.h"

namespace {

class RunMessageTest : public RunScriptTest {};

/* kolory in a plain desktop run, ended by a signal from outside: the line is ./run's, with no
   line of bash's about its job, and the status is kolory's. */
struct Ending {
    const char* name;
    int signal;
    int status;
    const char* line;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class KoloryEndingTest : public RunMessageTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(KoloryEndingTest, IsSaidInTheRunnersWords)
{
    const Ending& e = GetParam();
    startDisplay();
    start({pair}, server.display);
    ASSERT_NE(findWindow(dpy, programTitle, runDeadlineMs), 0u) << childStderr(child);
    pid_t kolory = -1;
    for (const auto& [pid, comm] : descendants(child.pid))
        if (comm == "kolory")
            kolory = pid;
    ASSERT_GT(kolory, 0);
    kill(kolory, e.signal);
    ASSERT_TRUE(waitChild(child, runDeadlineMs)) << "./run did not end";
    EXPECT_EQ(child.status, e.status);
    EXPECT_EQ(childStderr(child), std::string(e.line) + "\n");
    EXPECT_EQ(output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, KoloryEndingTest,
    ::testing::Values(Ending{"Crash", SIGSEGV, 139, "run: kolory crashed (SIGSEGV, status 139)"},
                      Ending{"Killed", SIGKILL, 137,
                             "run: kolory was ended by SIGKILL (status 137)"}),
    [](const auto& info) { return std::string(info.param.name); });

/* What ./run cannot do without, said in one line of its own before anything runs. */
struct Refusal {
    const char* name = "";
    std::vector<std::string> args;  // @WORK@ is the working directory, @PAIR@ the pair
    std::vector<std::string> env;
    const char* display = "";       // DISPLAY, or "" for none
    int status = 0;
    const char* stderrLines = "";   // @WORK@ as above, @RUN@ ./run; * is any text in a line
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusalTest : public RunMessageTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, SaysWhyInOneLineOfItsOwn)
{
    const Refusal& r = GetParam();
    auto fill = [&](const std::string& text) {
        return replaceAll(replaceAll(replaceAll(text, "@WORK@", work), "@PAIR@", pair), "@RUN@",
                          RUN_SCRIPT);
    };
    std::vector<std::string> args, env;
    for (const std::string& arg : r.args)
        args.push_back(fill(arg));
    for (const std::string& kv : r.env)
        env.push_back(fill(kv));
    start(args, r.display, env);
    ASSERT_TRUE(waitChild(child, runDeadlineMs)) << "./run did not end";
    EXPECT_EQ(child.status, r.status);
    EXPECT_TRUE(matchesLines(fill(r.stderrLines), childStderr(child))) << childStderr(child);
    EXPECT_EQ(output(), "");
    EXPECT_EQ(leftFiles(), "") << "left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(
        Refusal{"MissingTmpdir", {"--out", "@WORK@/a.png", "@PAIR@"}, {"TMPDIR=@WORK@/gone"}, "",
                1, "run: the temporary directory @WORK@/gone (TMPDIR) does not exist\n"},
        Refusal{"DisplayThatCannotBeOpened", {"@PAIR@"}, {}, ":65000", 1,
                "freeglut (*): failed to open display ':65000'\n"
                "run: cannot open the display ':65000' (DISPLAY): kolory needs an X server "
                "there\n"},
        Refusal{"OutTwice", {"--out", "@WORK@/a.png", "--out", "@WORK@/b.png", "@PAIR@"}, {}, "",
                2, "run: --out is given once at most (see @RUN@ --help)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

/* A plain run on a desktop looks at the first frame as the watch does. */
TEST_F(RunMessageTest, BlankWindowIsNamedOnAPlainDesktopRun)
{
    save("kolor.frag", "white.frag");
    startDisplay();
    start({pair}, server.display);
    waitForOutput("run: the window shows only the white background; the usual causes:");
    EXPECT_TRUE(childRunning(child)) << "kolory runs on";
}

}  // namespace
