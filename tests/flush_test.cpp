// A failure's lines reach a file even when the X server stops answering before the program ends.
#include <gtest/gtest.h>

#include <signal.h>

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
    start();
    ASSERT_NE(waitForWindow(), 0u);
    ASSERT_TRUE(childRunning(child)) << "the program ended before the server could be stopped";

    // From here the toolkit's exit handler waits on the server for as long as it is stopped.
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
