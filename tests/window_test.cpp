// The real program in a real window: title, size, picture, animation, resizing, keys and exits.
#include <gtest/gtest.h>

#include "program.h"

namespace {

const int tol = 3;

/* Teapot width over height, over a whole turn, as drawn undistorted. */
const double narrowestTeapot = 1.20;
const double widestTeapot = 1.75;

void expectUndistorted(const Box& box, int expectedHeight, const char* shape)
{
    double aspect = static_cast<double>(box.width()) / box.height();
    EXPECT_NEAR(box.height(), expectedHeight, expectedHeight * 0.05)
        << shape << ": teapot height in pixels";
    EXPECT_GE(aspect, narrowestTeapot) << shape << ": teapot squeezed, " << box.width() << "x"
                                       << box.height();
    EXPECT_LE(aspect, widestTeapot) << shape << ": teapot stretched, " << box.width() << "x"
                                    << box.height();
}

}  // namespace

class WindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        useFixture("passthrough");
    }
};

TEST_F(WindowTest, OpensTitled400By400)
{
    start();
    ASSERT_TRUE(waitForWindow());
    EXPECT_EQ(windowTitle(dpy, win), "Kolory w shaderze");
    int w, h;
    windowSize(dpy, win, w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 400);
}

TEST_F(WindowTest, DrawsPinkTeapotOnWhite)
{
    start();
    Image img = waitForFrame();
    ASSERT_EQ(img.width, 400);
    keep(img, "frame");
    const int corners[][2] = {{0, 0}, {360, 0}, {0, 360}, {360, 360}};
    for (const auto& c : corners)
        EXPECT_EQ(probeRegion(img, c[0], c[1], 40, 40, white, tol), "") << "background";
    EXPECT_EQ(probeRegion(img, 190, 190, 20, 20, teapotPink, tol), "") << "teapot body";
}

TEST_F(WindowTest, Turns)
{
    start();
    Image first = waitForFrame();
    Image later = waitForChange(first);
    Box a = foreground(first, white, 8), b = foreground(later, white, 8);
    EXPECT_TRUE(a.count != b.count || a.x0 != b.x0 || a.x1 != b.x1)
        << "the silhouette stays the same";
}

TEST_F(WindowTest, KeepsProportionsWhenResized)
{
    start();
    Image square = waitForFrame();
    Box box = foreground(square, white, 8);
    expectUndistorted(box, box.height(), "400x400");

    resizeWindow(dpy, win, 800, 400);
    Image wide = waitForFrameOfSize(800, 400);
    keep(wide, "wide");
    expectUndistorted(foreground(wide, white, 8), box.height(), "800x400");

    resizeWindow(dpy, win, 300, 600);
    Image tall = waitForFrameOfSize(300, 600);
    keep(tall, "tall");
    expectUndistorted(foreground(tall, white, 8), box.height() * 3 / 2, "300x600");
}

TEST_F(WindowTest, EscapeEndsWithStatusZeroAndNoOutput)
{
    start();
    waitForFrame();
    ASSERT_TRUE(sendKey(dpy, win, "Escape"));
    waitForExit();
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(childStdout(child), "");
}

TEST_F(WindowTest, OtherKeysAreIgnored)
{
    start();
    Image img = waitForFrame();
    for (const char* key : {"q", "a", "Left"}) {
        ASSERT_TRUE(sendKey(dpy, win, key));
        img = waitForChange(waitForChange(img));
        EXPECT_TRUE(childRunning(child)) << "ended after the key " << key;
    }
    sendKey(dpy, win, "Escape");
    waitForExit();
    EXPECT_EQ(child.status, 0);
}

TEST_F(WindowTest, IgnoresUnknownCommandLineWords)
{
    start({"--colour", "green", "kolor.vert"});
    waitForFrame();
    sendKey(dpy, win, "Escape");
    waitForExit();
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(childStdout(child), "");
}

class OldOpenGlTest : public ProgramTest, public ::testing::WithParamInterface<Output> {};

TEST_P(OldOpenGlTest, RefusesToRunWithMessageAndBlankLine)
{
    useFixture("passthrough");
    start({}, {"MESA_GL_VERSION_OVERRIDE=1.5"}, GetParam());
    waitForExit();
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(childStdout(child), "OpenGL 2.0 nie jest wspierany\n\n");
}

INSTANTIATE_TEST_SUITE_P(Stdout, OldOpenGlTest, ::testing::Values(Output::File, Output::Pipe),
                         [](const auto& info) {
                             return info.param == Output::File ? "ToFile" : "ToPipe";
                         });
