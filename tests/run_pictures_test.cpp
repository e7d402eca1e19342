// ./run's pictures: a fixed frame repeatable to the byte and showing its angle, the whole
// window, the default name, and the full turn.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program.h"
#include "run_script.h"

namespace fs = std::filesystem;

namespace {

class RunPictureTest : public RunScriptTest {};

TEST_F(RunPictureTest, SameFrameTwiceGivesTheSameBytes)
{
    runToEnd({"--frame", "300", "--out", work + "/a.png", pair});
    ASSERT_EQ(child.status, 0) << output();
    runToEnd({"--frame", "300", "--out", work + "/b.png", pair});
    ASSERT_EQ(child.status, 0) << output();
    std::string a = readFile(work + "/a.png");
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == readFile(work + "/b.png")) << "two pictures of frame 300 differ";
}

TEST_F(RunPictureTest, NeighbouringFramesDiffer)
{
    runToEnd({"--frame", "300", "--out", work + "/a.png", pair});
    runToEnd({"--frame", "301", "--out", work + "/b.png", pair});
    Image a = loadPng(work + "/a.png"), b = loadPng(work + "/b.png");
    ASSERT_EQ(a.width, 400);
    ASSERT_EQ(b.width, 400);
    EXPECT_NE(a.rgb, b.rgb) << "frames 300 and 301 are the same picture";
}

TEST_F(RunPictureTest, PictureIsTheWholeWindow)
{
    runToEnd({"--out", picture, pair});
    ASSERT_EQ(child.status, 0) << output();
    Image img = loadPng(picture);
    EXPECT_EQ(img.width, 400);
    EXPECT_EQ(img.height, 400);
    EXPECT_EQ(probeRegion(img, 0, 0, 400, 2, white, 0), "") << "the top rows";
    EXPECT_EQ(probeRegion(img, 0, 0, 2, 400, white, 0), "") << "the left columns";
    EXPECT_EQ(probeRegion(img, 190, 190, 20, 20, teapotPink, 3), "") << "the teapot's middle";
}

TEST_F(RunPictureTest, DefaultIsTheFirstFrameNamedAfterThePairAndPrintedLast)
{
    // A name no pair of the user's has, so that no picture of theirs in build/shots is touched.
    const std::string shot = BUILD_DIR "/shots/kolory-test-default-picture.png";
    fs::rename(pair, work + "/kolory-test-default-picture");
    pair = work + "/kolory-test-default-picture";
    runToEnd({pair});
    ASSERT_EQ(child.status, 0) << output();
    auto all = lines(output());
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), shot);
    std::string bytes = readFile(shot);
    fs::remove(shot);
    runToEnd({"--frame", "1", "--out", picture, pair});
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == readFile(picture)) << "the default picture is not frame 1";
}

/* Frame N shows the angle of N - 1 steps of 0.1 degree. Turned by 180 degrees the teapot is
   its mirror image, and turned by 90 or 270 it faces the eye and is its own. */
struct Angle {
    const char* name;
    int frame, mirroredFrame;
    bool mirrors;
};

void PrintTo(const Angle& a, std::ostream* os) { *os << a.name; }

class FrameAngleTest : public RunPictureTest, public ::testing::WithParamInterface<Angle> {};

TEST_P(FrameAngleTest, SilhouetteIsTheTurnedTeapot)
{
    const Angle& angle = GetParam();
    for (int frame : {angle.frame, angle.mirroredFrame}) {
        runToEnd({"--frame", std::to_string(frame), "--out",
                  work + "/" + std::to_string(frame) + ".png", pair});
        ASSERT_EQ(child.status, 0) << output();
    }
    Image a = loadPng(work + "/" + std::to_string(angle.frame) + ".png");
    Image b = loadPng(work + "/" + std::to_string(angle.mirroredFrame) + ".png");
    ASSERT_EQ(a.width, 400);
    ASSERT_EQ(b.width, 400);
    long differ = mirrorMismatch(a, b);
    long silhouette = foreground(a, white, 0).count;
    // Apart from a pixel or two on an edge: a tenth of a degree off moves some seventy.
    if (angle.mirrors)
        EXPECT_LE(differ, 20) << differ << " of " << silhouette << " pixels";
    else
        EXPECT_GT(differ, silhouette / 20) << differ << " of " << silhouette << " pixels";
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameAngleTest,
                         ::testing::Values(Angle{"HalfTurnMirrorsTheFirst", 1801, 1, true},
                                           Angle{"QuarterTurnIsSymmetric", 901, 901, true},
                                           Angle{"ThreeQuartersIsSymmetric", 2701, 2701, true},
                                           Angle{"FirstIsNotSymmetric", 1, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

/* A pair that builds and shows nothing: the picture is saved, its path printed last, the
   status 0, and one line before it names the usual causes. A faint colour or a flat one is a
   picture of the teapot, and gets no such line. */
struct Shows {
    const char* name = "";
    const char* vert = "";  // fixtures, or a pair of shaders/examples when frag is null
    const char* frag = nullptr;
    bool blank = false;
    const char* warnings = "";  // the checker's, before the picture's lines; @PAIR@ the pair
};

void PrintTo(const Shows& c, std::ostream* os) { *os << c.name; }

class BlankPictureTest : public RunPictureTest, public ::testing::WithParamInterface<Shows> {};

std::string blankLine()
{
    return std::string("run: the picture shows only the white background; the usual causes: "
                       "the colour is white, gl_Position is not transformed (the teapot lies "
                       "outside the view, or the view inside it), or the pair reads values "
                       "that the program never sets (uniforms, attributes, matrices of its "
                       "own); see ") +
           SOURCE_DIR + "/docs/shaders.md, \"When it shows nothing\"";
}

TEST_P(BlankPictureTest, IsNamedWithItsUsualCauses)
{
    const Shows& c = GetParam();
    if (c.frag) {
        save("kolor.vert", c.vert);
        save("kolor.frag", c.frag);
    } else {
        for (const char* name : {"kolor.vert", "kolor.frag"})
            fs::copy_file(fs::path(SHADERS_DIR) / "examples" / c.vert / name,
                          fs::path(pair) / name, fs::copy_options::overwrite_existing);
    }
    runToEnd({"--out", picture, pair});
    EXPECT_EQ(child.status, 0) << output();
    const std::string expected = replaceAll(c.warnings, "@PAIR@", pair) +
                                 (c.blank ? blankLine() + "\n" + picture + "\n" : picture + "\n");
    EXPECT_EQ(output(), expected);
    EXPECT_EQ(foreground(loadPng(picture), white, 0).count == 0, c.blank) << "the picture itself";
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, BlankPictureTest,
    ::testing::Values(Shows{"WhiteColour", "passthrough.vert", "white.frag", true},
                      Shows{"PositionAtOnePoint", "zero.vert", "passthrough.frag", true},
                      Shows{"PositionNotTransformed", "untransformed.vert", "passthrough.frag",
                            true,
                            "@PAIR@/kolor.vert:5:19: warning: gl_Position is given the vertex as the teapot's model has it, through no matrix: the teapot is not drawn where the camera sees it, and does not turn\n"
                            "    gl_Position = gl_Vertex;\n"
                            "                  ^\n"
                            "@PAIR@/kolor.vert:5:19: note: write 'gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;' (or 'gl_Position = ftransform();')\n"},
                      Shows{"ValuesNeverSet", "unset.vert", "passthrough.frag", true,
                            "@PAIR@/kolor.vert:3:14: warning: the matrices are uniforms here, as the modern tutorials have them, and kolory sets no uniform of its own: 'projection' and 'modelView' are all zero, so every vertex lands on one point and the picture stays white\n"
                            "uniform mat4 projection;\n"
                            "             ^\n"
                            "@PAIR@/kolor.vert:3:14: note: use the matrices that kolory sets: 'gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;' (or 'ftransform()'), gl_ModelViewMatrix, gl_ProjectionMatrix, gl_NormalMatrix\n"
                            "@PAIR@/kolor.vert:5:16: note: kolory feeds no attribute of its own, so 'position' is always 0\n"
                            "attribute vec3 position;\n"
                            "               ^\n"},
                      Shows{"PaleColour", "passthrough.vert", "pale.frag", false},
                      Shows{"FlatSilhouette", "current-colour", nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

/* The turn loops for ever, 72 frames of the whole window 5 degrees apart, each within the
   quantisation's few levels of the picture of that frame. */
TEST_F(RunPictureTest, TurnLeavesAnAnimationOfOneFullTurn)
{
    const std::string gif = work + "/turn.gif";
    runToEnd({"--turn", "--out", gif, pair});
    ASSERT_EQ(child.status, 0) << output() << childStderr(child);
    auto printed = lines(output());
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.back(), gif);
    int width = 0, height = 0;
    std::vector<Image> frames = loadGifFrames(gif, width, height);
    ASSERT_EQ(frames.size(), 72u) << "a frame every 5 degrees";
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 400);
    EXPECT_NE(readFile(gif).find(std::string("NETSCAPE2.0\x03\x01\0\0", 15)), std::string::npos)
        << "the animation loops for ever";
    for (int n : {0, 1, 35, 71}) {
        const std::string png = work + "/" + std::to_string(n) + ".png";
        runToEnd({"--frame", std::to_string(1 + 50 * n), "--out", png, pair});
        ASSERT_EQ(child.status, 0) << output();
        EXPECT_EQ(compareImages(loadPng(png), frames[n], 8), "") << "frame " << n;
    }
}

}  // namespace
