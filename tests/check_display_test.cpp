// kolory-check on a display: it builds through GLX there, as kolory does, and both agree on each pair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless.h"
#include "program.h"

namespace {

// A bound, not a timing: a sanitized build on two busy cores needs this long at worst.
const int deadlineMs = 120000;

class CheckDisplayTest : public ProgramTest {
protected:
    /* kolory-check in the working directory, on the test's display. */
    std::string check(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      int* status)
    {
        std::vector<std::string> fullEnv{"DISPLAY=" + server.display};
        fullEnv.insert(fullEnv.end(), env.begin(), env.end());
        Child checker = startChild(CHECK_EXE, dir, args, fullEnv);
        EXPECT_TRUE(waitChild(checker, deadlineMs)) << "kolory-check did not end";
        EXPECT_EQ(childStderr(checker), "");
        *status = checker.status;
        return childStdout(checker);
    }

    /* Whether kolory builds the pair in the working directory: it draws a frame, or it ends. */
    bool koloryBuilds()
    {
        start();
        bool decided = waitUntil(
            [&] {
                if (!childRunning(child))
                    return true;
                win = win ? win : findWindow(dpy, programTitle, 0);
                return win && isDrawnFrame(capture(dpy, win));
            },
            deadlineMs);
        EXPECT_TRUE(decided) << "kolory neither drew nor ended";
        bool builds = childRunning(child);
        killChild(child);
        win = 0;
        return builds;
    }
};

TEST_F(CheckDisplayTest, BuildsThroughGlxEvenWithoutMesasEgl)
{
    useShader("passthrough.vert", "kolor.vert");
    useShader("typo.frag", "kolor.frag");
    for (const std::vector<std::string>& env :
         {std::vector<std::string>{},
          std::vector<std::string>{"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json"}}) {
        SCOPED_TRACE(env.empty() ? "with EGL" : "without EGL");
        int status = -1;
        std::string out = check({"--renderer"}, env, &status);
        std::string expected = "renderer: *\nversion: *\nthrough: GLX on display " +
                               server.display + " (libGLX_*.so*)\n";
        EXPECT_TRUE(matchesLines(expected, out)) << out;
        EXPECT_EQ(status, 0);

        out = check({}, env, &status);
        EXPECT_TRUE(matchesLines("kolor.frag:4:20: error: *fragmentTypo*\n*\n*^\n", out)) << out;
        EXPECT_EQ(status, 1);
    }
}

TEST_F(CheckDisplayTest, RefusesAContextOlderThanOpenGl2AsKoloryDoes)
{
    // What indirect GLX (as over `ssh -X`) gives, and what Mesa gives when asked for 1.5:
    // kolory does not start there, and the checker must not call the shaders right or wrong.
    useShader("passthrough.vert", "kolor.vert");
    useShader("passthrough.frag", "kolor.frag");
    for (const char* version : {"1.5", "1.4"}) {
        SCOPED_TRACE(version);
        const std::string override = std::string("MESA_GL_VERSION_OVERRIDE=") + version;
        int status = -1;
        std::string out = check({}, {override}, &status);
        EXPECT_TRUE(matchesLines("kolory-check: cannot check: no OpenGL 2.0 on display " +
                                     server.display + " through GLX, which gives OpenGL " +
                                     version + " *: kolory would not start there, whatever "
                                     "the shaders\n",
                                 out))
            << out;
        EXPECT_EQ(status, 2);

        start({}, {override});
        waitForExit();
        EXPECT_EQ(childStdout(child), "OpenGL 2.0 nie jest wspierany\n\n");
        EXPECT_EQ(child.status, 1);
    }
}

struct Pair {
    const char* name;
    const char* vert;  // of tests/fixtures
    const char* frag;
};

void PrintTo(const Pair& c, std::ostream* os) { *os << c.name; }

class AgreementTest : public CheckDisplayTest, public ::testing::WithParamInterface<Pair> {};

TEST_P(AgreementTest, CheckerAndKoloryGiveOneVerdict)
{
    useShader(std::string("../") + GetParam().vert, "kolor.vert");
    useShader(std::string("../") + GetParam().frag, "kolor.frag");
    int status = -1;
    std::string out = check({}, {}, &status);
    bool builds = koloryBuilds();
    EXPECT_EQ(status, builds ? 0 : 1) << "kolory " << (builds ? "builds" : "refuses")
                                      << " the pair; kolory-check says:\n" << out;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, AgreementTest,
    ::testing::Values(
        Pair{"Valid", "shaders/passthrough.vert", "shaders/passthrough.frag"},
        Pair{"CompileFault", "shaders/passthrough.vert", "mistakes/gl-colour.frag"},
        Pair{"LinkFault", "mistakes/varying-normal.vert", "mistakes/varying-normall.frag"},
        Pair{"NoPosition", "mistakes/no-position.vert", "shaders/passthrough.frag"},
        Pair{"CoreProfile", "mistakes/core-profile.vert", "shaders/passthrough.frag"},
        Pair{"CompatibilityProfile", "mistakes/compatibility-profile.vert",
             "shaders/passthrough.frag"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
