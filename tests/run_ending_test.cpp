// ./run ended from outside: two signals in a row, SIGKILL, SIGINT from a starter that ignores
// it, a turn interrupted with a child that does not end on SIGTERM; nothing of it may stay.
#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "program.h"
#include "run_script.h"

namespace fs = std::filesystem;

namespace {

class RunEndingTest : public RunScriptTest {
protected:
    /* ./run --watch without a display, once it wrote its first picture: what runs below it. */
    std::map<pid_t, std::string> startWatching()
    {
        start({"--watch", "--out", picture, pair});
        waitForPictureLines(1);
        // Idle, with the next kolory waiting for the next save (started by then, and soon
        // kolory by name).
        EXPECT_TRUE(waitUntil([&] { return loopIsIdle(); }, runDeadlineMs)) << output();
        EXPECT_TRUE(waitUntil([&] { return hasCommand(descendants(child.pid), "kolory"); },
                              runDeadlineMs));
        auto started = descendants(child.pid);
        EXPECT_TRUE(hasCommand(started, "Xvfb"));
        EXPECT_TRUE(hasCommand(started, "inotifywait"));
        return started;
    }
};

/* A second signal while ./run cleans up after the first: Ctrl-C pressed twice, a service
   manager that repeats its SIGTERM, the terminal closed. */
struct Signals {
    const char* name;
    int signal;
    int gapMs;
    int status;
};

void PrintTo(const Signals& s, std::ostream* os) { *os << s.name; }

class TwoSignalsTest : public RunEndingTest, public ::testing::WithParamInterface<Signals> {};

TEST_P(TwoSignalsTest, LeaveNoProcessAndNoTemporaryFile)
{
    const Signals& s = GetParam();
    auto started = startWatching();
    kill(child.pid, s.signal);
    std::this_thread::sleep_for(std::chrono::milliseconds(s.gapMs));
    kill(child.pid, s.signal);
    ASSERT_TRUE(waitChild(child, runDeadlineMs)) << "./run did not end";
    EXPECT_EQ(child.status, s.status);
    EXPECT_EQ(stillRunning(started), "") << "still running";
    EXPECT_EQ(leftFiles(), "") << "left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TwoSignalsTest,
    ::testing::Values(Signals{"TwoSigintsAtOnce", SIGINT, 0, 130},
                      Signals{"TwoSigintsTenMsApart", SIGINT, 10, 130},
                      Signals{"TwoSigtermsAtOnce", SIGTERM, 0, 143},
                      Signals{"TwoSigtermsTenMsApart", SIGTERM, 10, 143},
                      Signals{"TwoHangupsTenMsApart", SIGHUP, 10, 129}),
    [](const auto& info) { return std::string(info.param.name); });

/* SIGKILL runs no clean-up: the children end because their parent did. */
class KilledRunTest : public RunEndingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KilledRunTest, ItsChildrenEndWithIt)
{
    std::map<pid_t, std::string> started;
    if (GetParam()) {
        startDisplay();
        start({"--watch", pair}, server.display);
        ASSERT_NE(findWindow(dpy, programTitle, runDeadlineMs), 0u) << output();
        ASSERT_TRUE(waitUntil([&] { return loopIsIdle(); }, runDeadlineMs)) << output();
        // The window's and the next one's, waiting for the next save.
        EXPECT_TRUE(waitUntil(
            [&] {
                started = descendants(child.pid);
                return std::count_if(started.begin(), started.end(), [](const auto& p) {
                           return p.second == "kolory";
                       }) == 2;
            },
            runDeadlineMs));
    } else {
        started = startWatching();
    }
    kill(child.pid, SIGKILL);
    ASSERT_TRUE(waitChild(child, runDeadlineMs));
    EXPECT_TRUE(waitUntil([&] { return stillRunning(started).empty(); }, runDeadlineMs))
        << "still running:" << stillRunning(started);
}

INSTANTIATE_TEST_SUITE_P(Displays, KilledRunTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "Desktop" : "NoDisplay");
                         });

/* A hangup of the whole session (the terminal closed) while kolory draws a picture: kolory ends
   on it and has ended before ./run, held meanwhile, sees the signal, so that ./run's own wait
   is the one that the signal cuts short. Xvfb, which takes SIGHUP as a reset, must still end. */
TEST_F(RunEndingTest, HangupOfTheSessionWhileAPictureIsMadeLeavesNothing)
{
    std::vector<std::string> env{"DISPLAY=", "TMPDIR=" + tmp, "KOLORY_PREBUILT=1"};
    child = startChild("/usr/bin/setsid", work,
                       {RUN_SCRIPT, "--frame", "1000000", "--out", picture, pair}, env);
    ASSERT_GT(child.pid, 0);
    pid_t kolory = -1;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& [pid, comm] : descendants(child.pid))
                if (comm == "kolory")
                    kolory = pid;
            return kolory > 0;
        },
        runDeadlineMs))
        << childStderr(child);
    auto started = descendants(child.pid);
    kill(child.pid, SIGSTOP);
    kill(-child.pid, SIGHUP);
    ASSERT_TRUE(waitUntil([&] { return !hasCommand(descendants(child.pid), "kolory"); },
                          runDeadlineMs));
    kill(child.pid, SIGCONT);
    ASSERT_TRUE(waitChild(child, runDeadlineMs)) << "./run did not end";
    EXPECT_EQ(child.status, 129);
    EXPECT_EQ(stillRunning(started), "") << "still running";
    EXPECT_EQ(leftFiles(), "") << "left behind";
    EXPECT_FALSE(fs::exists(picture));
}

TEST_F(RunEndingTest, SigintEndsItWhenItsStarterIgnoresIt)
{
    // As a script's background job starts: with SIGINT ignored, which exec keeps.
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old);
    auto started = startWatching();
    sigaction(SIGINT, &old, nullptr);
    kill(child.pid, SIGINT);
    ASSERT_TRUE(waitChild(child, runDeadlineMs)) << "./run did not end on SIGINT";
    EXPECT_EQ(child.status, 130);
    EXPECT_EQ(stillRunning(started), "") << "still running";
}

TEST_F(RunEndingTest, InterruptedTurnLeavesNoFramesEvenWithAChildThatIgnoresSigterm)
{
    const std::string gif = work + "/turn.gif";
    const std::string held = work + "/held";
    // Held by the preload once the animation beside the GIF has data, kolory takes no SIGTERM
    // from then on: only SIGKILL ends it.
    start({"--turn", "--out", gif, pair}, "",
          {std::string("LD_PRELOAD=") + HELD_TURN_LIB, "KOLORY_TEST_HELD=" + held});
    ASSERT_TRUE(waitUntil([&] { return fs::exists(held) || !childRunning(child); },
                          runDeadlineMs))
        << "kolory was not held";
    ASSERT_TRUE(fs::exists(held)) << "./run ended first; " << output() << childStderr(child);
    auto started = descendants(child.pid);
    EXPECT_TRUE(hasCommand(started, "kolory"));
    bool partial = false;
    for (const auto& entry : fs::directory_iterator(work))
        partial = partial || (entry.path().filename().string().rfind(".kolory-", 0) == 0 &&
                              fs::file_size(entry.path()) > 0);
    EXPECT_TRUE(partial) << "no animation written beside the GIF";
    kill(child.pid, SIGINT);
    ASSERT_TRUE(waitChild(child, runDeadlineMs)) << "./run did not end";
    EXPECT_EQ(child.status, 130);
    EXPECT_EQ(stillRunning(started), "") << "still running";
    EXPECT_EQ(leftFiles(), "") << "left behind";
    EXPECT_FALSE(fs::exists(gif));
}

}  // namespace
