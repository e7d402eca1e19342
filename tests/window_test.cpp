// The real program in a real window: title, size, picture, animation, resizing, keys and exits.
#include <gtest/gtest.h>

#include <algorithm>

#include "program.h"

namespace {

// Starts the program in a real window for each test and judges it from outside, by window
// properties, captured pixels, exit status and output. The tests share the fixture's display,
// window and child process, so start() comes first and a wait comes before each capture or key.
// The resizing test measures the teapot in the square window and uses that as the yardstick for
// the other shapes.
const int tol = 3;

/* The silhouette's height, and the width of the lid's knob: a solid of revolution
   about the axis the teapot turns on, so its width stays the same at every angle. */
struct Proportions {
    int height = 0;
    int knobWidth = 0;
};

// Scans only the top 8 percent of the silhouette's height, where the knob is, and keeps the widest
// row. A silhouette 200 pixels high gives 17 rows, since both ends of the range count.
Proportions measure(const Image& img)
{
    Proportions p;
    Box box = foreground(img, white, 8);
    p.height = box.height();
    for (int y = box.y0; y <= box.y0 + p.height * 8 / 100; ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < img.width; ++x) {
            Rgb c = img.at(x, y);
            // A pixel counts once any channel is more than 8 below 255, in step with the threshold
            // given to foreground().
            if (c.r < 247 || c.g < 247 || c.b < 247) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        // A row with no such pixel leaves left at -1 and must not count as a width of 1.
        if (left >= 0)
            p.knobWidth = std::max(p.knobWidth, right - left + 1);
    }
    return p;
}

void expectUndistorted(const Image& img, const Proportions& square, double scale, const char* shape)
{
    Proportions p = measure(img);
    EXPECT_NEAR(p.height, square.height * scale, square.height * scale * 0.02)
        << shape << ": teapot height in pixels";
    // The knob is only a few pixels wide, so it gets 10 percent plus one pixel: 20 pixels at scale
    // 1.5 must measure 30, give or take 4.
    EXPECT_NEAR(p.knobWidth, square.knobWidth * scale, square.knobWidth * scale * 0.1 + 1)
        << shape << ": width of the lid's knob, against " << square.knobWidth
        << " pixels in the square window";
}

}  // namespace

class WindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        usePassthrough();
    }
};

TEST_F(WindowTest, OpensTitled400By400)
{
    start();
    ASSERT_TRUE(waitForWindow());
    EXPECT_EQ(windowTitle(dpy, win), programTitle);
    int w, h;
    windowSize(dpy, win, w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 400);
}

TEST_F(WindowTest, DrawsPinkTeapotOnWhite)
{
    start();
    Image img = waitForFrame();
    keep(img, "frame");
    // Each 40 by 40 patch stays 2 pixels clear of the edges of the 400 by 400 window, as 358 + 40
    // = 398.
    const int corners[][2] = {{2, 2}, {358, 2}, {2, 358}, {358, 358}};
    for (const auto& c : corners)
        EXPECT_EQ(probeRegion(img, c[0], c[1], 40, 40, white, tol), "") << "background";
    EXPECT_EQ(probeRegion(img, 190, 190, 20, 20, teapotPink, tol), "") << "teapot body";
}

TEST_F(WindowTest, Turns)
{
    start();
    Box first = foreground(waitForFrame(), white, 8);
    Box later;
    bool turned = waitUntil(
        [&] {
            later = foreground(capture(dpy, win), white, 8);
            // Any change in the pixel count or in the left or right edge is enough, so the test
            // needs no particular angle or speed.
            return later.count != first.count || later.x0 != first.x0 || later.x1 != first.x1;
        },
        120000);
    EXPECT_TRUE(turned) << "the silhouette stays " << first.width() << "x" << first.height()
                        << " with " << first.count << " pixels";
}

TEST_F(WindowTest, KeepsProportionsWhenResized)
{
    start();
    Proportions square = measure(waitForFrame());
    // With a knob of zero width the later comparisons would pass on an equally empty measurement.
    ASSERT_GT(square.knobWidth, 10);

    // The field of view is 45 degrees vertically: a wider window shows more at the
    // sides at the same scale, a taller one shows everything larger.
    resizeWindow(dpy, win, 800, 400);
    Image wide = waitForFrameOfSize(800, 400);
    keep(wide, "wide");
    expectUndistorted(wide, square, 1.0, "800x400");

    resizeWindow(dpy, win, 300, 600);
    Image tall = waitForFrameOfSize(300, 600);
    keep(tall, "tall");
    // Scale follows the height alone: 600 / 400 = 1.5, although the window is now narrower.
    expectUndistorted(tall, square, 1.5, "300x600");
}

TEST_F(WindowTest, EscapeEndsWithStatusZeroAndNoOutput)
{
    start();
    waitForFrame();
    ASSERT_TRUE(sendKey(dpy, win, "Escape"));
    waitForExit();
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(childStdout(child), "");
    EXPECT_EQ(childStderr(child), "");
}

TEST_F(WindowTest, OtherKeysAreIgnored)
{
    start();
    Image img = waitForFrame();
    for (const char* key : {"q", "a", "Left"}) {
        ASSERT_TRUE(sendKey(dpy, win, key));
        // Waits for two further changes of the picture, so that the check below sees a program
        // still drawing after the key was sent.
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

void PrintTo(Output output, std::ostream* os)
{
    *os << (output == Output::File ? "stdout to a file" : "stdout to a pipe");
}

// Runs the refusal with stdout as a file and as a pipe, because C stdio normally buffers both
// fully and text left unflushed at an abnormal exit would be lost.
class OldOpenGlTest : public ProgramTest, public ::testing::WithParamInterface<Output> {};

TEST_P(OldOpenGlTest, RefusesToRunWithMessageAndBlankLine)
{
    usePassthrough();
    // Mesa reports the overridden version, so the refusal can be tested on a newer driver.
    start({}, {"MESA_GL_VERSION_OVERRIDE=1.5"}, GetParam());
    waitForExit();
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(childStdout(child), "OpenGL 2.0 nie jest wspierany\n\n");
}

INSTANTIATE_TEST_SUITE_P(Stdout, OldOpenGlTest, ::testing::Values(Output::File, Output::Pipe),
                         [](const auto& info) {
                             return info.param == Output::File ? "ToFile" : "ToPipe";
                         });
