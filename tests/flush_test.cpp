// A failure's lines reach a file even when the X server stops answering before the program ends.
#include <gtest/gtest.h>

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>

#include "program.h"

namespace {

/* A vertex shader that fails to compile only after a moment of preprocessing: each macro
   doubles the one before. It has only to outlast the few milliseconds between the test
   seeing the file read and the server's stop; longer, it would only slow a sanitized build. */
std::string slowTypo()
{
    const int doublings = 20;
    std::string source = "#define A0 1.0\n";
    for (int i = 1; i <= doublings; ++i)
        source += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + "+A" +
                  std::to_string(i - 1) + "\n";
    return source + "vertexTypo A" + std::to_string(doublings) +
           "\nvoid main() { gl_Position = ftransform(); }\n";
}

/* The process's main thread is asleep, waiting on something; a busy machine keeps a
   thread that computes runnable, never asleep. */
bool asleep(pid_t pid)
{
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    size_t end = stat.rfind(") ");
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S';
}

const int boundMs = 240000;

TEST_F(ProgramTest, FailureIsWrittenWhileTheServerIsStopped)
{
    writeFile("kolor.vert", slowTypo());
    useShader("passthrough.frag", "kolor.frag");
    int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (dir + "/kolor.vert").c_str(), IN_CLOSE_NOWRITE), 0);
    start();
    ASSERT_NE(waitForWindow(), 0u);

    // Once the program has read its vertex shader, its start-up asks nothing more of the
    // server while it compiles: only the toolkit's exit handler then waits on it.
    pollfd read{watch, POLLIN, 0};
    bool vertRead = poll(&read, 1, boundMs) == 1;
    close(watch);
    ASSERT_TRUE(vertRead) << "the program did not read kolor.vert";
    ASSERT_TRUE(childRunning(child)) << "the program ended before the server could be stopped";
    kill(server.pid, SIGSTOP);

    /* The program compiles, then writes its lines and waits on the server. Without them
       written by then, nothing more comes: a second of sleep ends the wait. */
    const std::string first = std::string(compileMessage) + "\n";
    const int asleepLooks = 50;
    int looks = 0;
    bool written = false;
    waitUntil(
        [&] {
            written = childStdout(child).rfind(first, 0) == 0;
            looks = asleep(child.pid) ? looks + 1 : 0;
            return written || looks >= asleepLooks || !childRunning(child);
        },
        boundMs);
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
