// A failure's lines reach a file even when the X server stops answering before the program ends.
#include <gtest/gtest.h>

#include <limits.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>

#include "program.h"

namespace {

/* A vertex shader that fails to compile only after seconds of preprocessing: each macro
   doubles the one before, so the window is up long before the compiler gives up. */
std::string slowTypo()
{
    const int doublings = 22;
    std::string source = "#define A0 1.0\n";
    for (int i = 1; i <= doublings; ++i)
        source += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + "+A" +
                  std::to_string(i - 1) + "\n";
    return source + "vertexTypo A" + std::to_string(doublings) +
           "\nvoid main() { gl_Position = ftransform(); }\n";
}

TEST_F(ProgramTest, FailureIsWrittenWhileTheServerIsStopped)
{
    writeFile("kolor.vert", slowTypo());
    useShader("passthrough.frag", "kolor.frag");
    int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (dir + "/kolor.vert").c_str(), IN_CLOSE_NOWRITE), 0);
    start();
    ASSERT_NE(waitForWindow(), 0u);

    // Once the program has read its vertex shader, its start-up asks nothing more of the
    // server, and the compile takes seconds: only the toolkit's exit handler then waits on it.
    char event[sizeof(inotify_event) + NAME_MAX + 1];
    bool vertRead = waitUntil([&] { return ::read(watch, event, sizeof event) > 0; }, 30000);
    close(watch);
    ASSERT_TRUE(vertRead) << "the program did not read kolor.vert";
    ASSERT_TRUE(childRunning(child)) << "the program ended before the server could be stopped";
    kill(server.pid, SIGSTOP);
    const std::string first = std::string(compileMessage) + "\n";
    bool written = waitUntil([&] { return childStdout(child).rfind(first, 0) == 0; }, 30000);
    bool stuck = childRunning(child);
    std::string out = childStdout(child);
    kill(server.pid, SIGCONT);

    EXPECT_TRUE(written) << "nothing but \"" << out << "\" while the server is stopped";
    EXPECT_TRUE(stuck) << "the program ended without waiting on the server";
    EXPECT_GT(out.size(), first.size()) << "the driver's log is not out";
    waitForExit();
    EXPECT_EQ(child.status, 1);
}

}  // namespace
