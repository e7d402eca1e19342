// ./run --probe: a shader's value at pixels exactly as the driver computed it, the background,
// discarded and unreached pixels told apart, vertex values, errors at their column, the range
// and its picture, and the learner's files left as they were.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "run_script.h"

namespace fs = std::filesystem;

namespace {

class RunProbeTest : public RunScriptTest {
protected:
    /* ./run --probe SPEC --at X,Y for each pixel (plus `extra`), to its end; the lines of
       each pixel by its "X,Y". */
    std::map<std::string, std::string> probeAt(const std::string& spec,
                                               const std::vector<std::string>& pixels,
                                               const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args{"--probe", spec};
        for (const std::string& p : pixels) {
            args.push_back("--at");
            args.push_back(p);
        }
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(pair);
        runToEnd(args);
        std::map<std::string, std::string> at;
        for (const std::string& line : lines(output())) {
            size_t colon = line.find(": ");
            if (colon != std::string::npos && line.compare(0, 7, "probe: ") != 0)
                at[line.substr(0, colon)] = line.substr(colon + 2);
        }
        return at;
    }

    void useShipped()
    {
        for (const char* name : {"kolor.vert", "kolor.frag"})
            fs::copy_file(fs::path(SHADERS_DIR) / name, fs::path(pair) / name,
                          fs::copy_options::overwrite_existing);
    }
};

/* The components of a value as printed: "vec2(1, 2.5)", "0.1", "NaN", "bvec2(true, false)". */
std::vector<float> components(const std::string& text)
{
    std::string inner = text;
    size_t open = text.find('(');
    if (open != std::string::npos && text.back() == ')')
        inner = text.substr(open + 1, text.size() - open - 2);
    std::vector<float> values;
    size_t from = 0;
    while (from <= inner.size()) {
        size_t comma = inner.find(", ", from);
        std::string one = inner.substr(from, comma == std::string::npos ? std::string::npos
                                                                         : comma - from);
        if (one == "true" || one == "false")
            values.push_back(one == "true" ? 1.0f : 0.0f);
        else if (one == "infinity" || one == "-infinity")
            values.push_back(one[0] == '-' ? -INFINITY : INFINITY);
        else
            values.push_back(std::strtof(one.c_str(), nullptr));
        if (comma == std::string::npos)
            break;
        from = comma + 2;
    }
    return values;
}

bool sameBits(float a, float b)
{
    std::uint32_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

/* The pixels as --at takes them, X,Y. */
std::vector<std::string> places(const std::vector<std::pair<int, int>>& pixels)
{
    std::vector<std::string> at;
    at.reserve(pixels.size());
    for (auto [x, y] : pixels)
        at.push_back(std::to_string(x) + "," + std::to_string(y));
    return at;
}

/* gl_FragCoord is the pixel's centre: X + 0.5 across, and up from the bottom row of the 400 ×
   400 window, 399 - Y + 0.5. */
TEST_F(RunProbeTest, FragCoordIsThePixelsCentre)
{
    const std::vector<std::pair<int, int>> pixels{{200, 200}, {120, 230}, {300, 250},
                                                  {200, 110}, {30, 190},  {395, 148}};
    const std::vector<std::string> at = places(pixels);
    auto lines = probeAt("gl_FragCoord.xy", at);
    ASSERT_EQ(child.status, 0) << output();
    EXPECT_TRUE(output().find("probe: gl_FragCoord.xy, a vec2, where main of kolor.frag ends, "
                              "frame 1\n") == 0)
        << output();
    for (size_t i = 0; i < pixels.size(); ++i) {
        auto [x, y] = pixels[i];
        const std::string& line = lines[at[i]];
        ASSERT_EQ(line.compare(0, 5, "vec2("), 0) << at[i] << ": " << line;
        std::vector<float> v = components(line);
        ASSERT_EQ(v.size(), 2u) << line;
        EXPECT_TRUE(sameBits(v[0], static_cast<float>(x) + 0.5f)) << at[i] << ": " << line;
        EXPECT_TRUE(sameBits(v[1], static_cast<float>(399 - y) + 0.5f)) << at[i] << ": " << line;
    }
}

/* Each constant comes back bit for bit, its sign included; what is not a number is named. */
struct Constant {
    const char* name;
    const char* expr;
    const char* expected;  // as strtof reads it
};

void PrintTo(const Constant& c, std::ostream* os) { *os << c.name; }

class ProbeConstantTest : public RunProbeTest, public ::testing::WithParamInterface<Constant> {};

TEST_P(ProbeConstantTest, ReadsBackBitForBit)
{
    const Constant& c = GetParam();
    auto lines = probeAt(c.expr, {"200,200"});
    ASSERT_EQ(child.status, 0) << output();
    const std::string& line = lines["200,200"];
    const std::string expected = c.expected;
    if (expected == "NaN") {
        EXPECT_EQ(line, "NaN");
        return;
    }
    std::vector<float> v = components(line);
    ASSERT_EQ(v.size(), 1u) << line;
    const float want = expected == "infinity" ? INFINITY : std::strtof(c.expected, nullptr);
    EXPECT_TRUE(sameBits(v[0], want)) << c.expr << " printed as " << line;
    if (std::isinf(want)) {
        EXPECT_EQ(line, "infinity");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Constants, ProbeConstantTest,
    ::testing::Values(Constant{"Zero", "0.0", "0"}, Constant{"NegativeZero", "-0.0", "-0"},
                      Constant{"One", "1.0", "1"}, Constant{"MinusOne", "-1.0", "-1"},
                      Constant{"OneTenth", "0.1", "0.1"}, Constant{"Tiny", "1e-20", "1e-20"},
                      Constant{"Huge", "3.4e38", "3.4e38"},
                      Constant{"SmallestNormal", "1.17549435e-38", "1.17549435e-38"},
                      Constant{"Infinity", "1.0 / 0.0", "infinity"},
                      Constant{"NotANumber", "0.0 / 0.0", "NaN"},
                      Constant{"IntAsFloat", "int(gl_FragCoord.x)", "200"}),
    [](const auto& info) { return std::string(info.param.name); });

/* gl_Color on the shipped pair, where its fragment shader writes it as the colour, is the
   picture's pixel within one step of 8 bits; at frame 300 too. */
TEST_F(RunProbeTest, ColourAgreesWithThePicture)
{
    useShipped();
    const std::vector<std::pair<int, int>> pixels{{200, 200}, {120, 230}, {300, 250},
                                                  {200, 110}, {160, 150}, {250, 290}};
    const std::vector<std::string> at = places(pixels);
    for (const char* frame : {"1", "300"}) {
        runToEnd({"--frame", frame, "--out", picture, pair});
        ASSERT_EQ(child.status, 0) << output();
        Image img = loadPng(picture);
        ASSERT_EQ(img.width, 400);
        auto lines = probeAt("gl_Color", at, {"--frame", frame});
        ASSERT_EQ(child.status, 0) << output();
        for (size_t i = 0; i < pixels.size(); ++i) {
            std::vector<float> v = components(lines[at[i]]);
            ASSERT_EQ(v.size(), 4u) << at[i] << ": " << lines[at[i]];
            Rgb seen = img.at(pixels[i].first, pixels[i].second);
            const int channel[3] = {seen.r, seen.g, seen.b};
            for (int c = 0; c < 3; ++c) {
                const float expected = std::fmin(std::fmax(v[c], 0.0f), 1.0f) * 255.0f;
                EXPECT_LE(std::fabs(expected - static_cast<float>(channel[c])), 1.0f)
                    << "frame " << frame << ", " << at[i] << ", channel " << c << ": probed "
                    << lines[at[i]] << ", the picture has " << channel[c];
            }
        }
    }
}

/* What a pixel shows when there is no value: the background, a discarded fragment, a line that
   its fragment did not run; and a loop's line at its last pass, a return's branch. */
struct Place {
    const char* name;
    const char* frag;
    const char* spec;
    const char* pixel;
    const char* expected;  // the pixel's line after "X,Y: "
};

void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

class ProbePlaceTest : public RunProbeTest, public ::testing::WithParamInterface<Place> {};

TEST_P(ProbePlaceTest, SaysWhatThePixelShows)
{
    const Place& p = GetParam();
    save("kolor.frag", p.frag);
    auto lines = probeAt(p.spec, {p.pixel});
    ASSERT_EQ(child.status, 0) << output();
    EXPECT_EQ(lines[p.pixel], p.expected) << output();
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, ProbePlaceTest,
    ::testing::Values(
        Place{"Background", "passthrough.frag", "gl_Color", "0,0",
              "the background: no fragment was drawn there"},
        Place{"BackgroundBelow", "passthrough.frag", "gl_Color", "200,399",
              "the background: no fragment was drawn there"},
        Place{"Discarded", "discard-left.frag", "gl_FragCoord.x", "150,200",
              "discarded: every fragment there was discarded"},
        Place{"KeptBesideTheDiscarded", "discard-left.frag", "gl_FragCoord.x", "250,200",
              "250.5"},
        Place{"UnbracedBodyNotReached", "discard-left.frag", "kolor.frag:5:gl_FragCoord.x",
              "250,200", "not reached: this pixel's fragment did not run kolor.frag:5"},
        Place{"LineNotReached", "branches.frag", "kolor.frag:6:gl_FragCoord.x", "250,200",
              "not reached: this pixel's fragment did not run kolor.frag:6"},
        Place{"LineReached", "branches.frag", "kolor.frag:6:gl_FragCoord.x", "150,200",
              "150.5"},
        Place{"LoopAtItsLastPass", "branches.frag", "kolor.frag:11:ivec2(i, sum)", "150,200",
              "ivec2(3, 3)"},
        Place{"AfterTheLoop", "branches.frag", "kolor.frag:13:sum", "150,200", "6"},
        Place{"AtAnEarlyReturn", "early-return.frag", "side", "250,200", "1"},
        Place{"WhereMainEnds", "early-return.frag", "side", "150,200", "-1"},
        Place{"ColourAtAnEarlyReturn", "early-return.frag", "gl_FragColor", "250,200",
              "vec4(0, 0, 1, 1)"}),
    [](const auto& info) { return std::string(info.param.name); });

/* A vertex shader's expression reaches the pixel as a varying does: the normals example's
   normal, probed in its vertex shader, is what its fragment shader reads, bit for bit; an int
   is carried as a float. */
TEST_F(RunProbeTest, VertexExpressionIsInterpolatedAsAVarying)
{
    for (const char* name : {"kolor.vert", "kolor.frag"})
        fs::copy_file(fs::path(SHADERS_DIR) / "examples" / "normals" / name,
                      fs::path(pair) / name, fs::copy_options::overwrite_existing);
    const std::vector<std::string> at{"200,200", "120,230", "300,250", "200,110", "0,0"};
    // Line 13 of its kolor.vert sets gl_Position, after the normal.
    auto vertex = probeAt("kolor.vert:13:normal", at);
    ASSERT_EQ(child.status, 0) << output();
    EXPECT_NE(output().find("handed on to each pixel as a varying is, interpolated between the "
                            "corners of its triangle"),
              std::string::npos)
        << output();
    auto fragment = probeAt("normal", at);
    ASSERT_EQ(child.status, 0) << output();
    for (const std::string& p : at) {
        EXPECT_EQ(vertex[p], fragment[p]) << p;
        EXPECT_FALSE(vertex[p].empty()) << p;
    }
    EXPECT_EQ(vertex["0,0"], "the background: no fragment was drawn there");

    auto counted = probeAt("kolor.vert:13:7", {"200,200"});
    ASSERT_EQ(child.status, 0) << output();
    EXPECT_NE(output().find("(varyings are floats only: the int is carried as a float)"),
              std::string::npos)
        << output();
    std::vector<float> v = components(counted["200,200"]);
    ASSERT_EQ(v.size(), 1u) << output();
    EXPECT_NEAR(v[0], 7.0f, 1e-5f) << output();
}

/* gl_FragColor written through a macro reads as the colour written, as the same colour
   written out in the expression does. */
TEST_F(RunProbeTest, ColourWrittenThroughAMacro)
{
    save("kolor.frag", "macro.frag");
    auto macro = probeAt("gl_FragColor", {"200,200", "120,230"});
    ASSERT_EQ(child.status, 0) << output();
    auto plain = probeAt("vec4(vec3(gl_Color.g), 1.0)", {"200,200", "120,230"});
    ASSERT_EQ(child.status, 0) << output();
    for (const char* p : {"200,200", "120,230"}) {
        EXPECT_EQ(macro[p], plain[p]) << p;
        EXPECT_EQ(macro[p].rfind("vec4(", 0), 0u) << p << ": " << macro[p];
    }
}

/* A vertex line that only some vertices run: a pixel of a triangle that no corner ran says so,
   one that every corner ran shows the value, and the range leaves out the triangles between,
   whose values are mixed with 0. */
TEST_F(RunProbeTest, VertexLineReachedBySomeCorners)
{
    save("kolor.vert", "branch.vert");
    auto at = probeAt("kolor.vert:6:gl_Vertex.x", {"100,200", "300,200"});
    ASSERT_EQ(child.status, 0) << output();
    EXPECT_EQ(at["100,200"], "not reached: no corner of this pixel's triangle ran kolor.vert:6");
    std::vector<float> v = components(at["300,200"]);
    ASSERT_EQ(v.size(), 1u) << output();
    EXPECT_GT(v[0], 0.0f) << "only vertices right of the middle run the line";

    runToEnd({"--probe", "kolor.vert:6:gl_Vertex.x", "--out", picture, pair});
    ASSERT_EQ(child.status, 0) << output();
    const std::string range = lines(output()).at(0);
    const std::string from = "frame 1; handed on to each pixel as a varying is, interpolated "
                             "between the corners of its triangle: from ";
    const size_t at_from = range.find(from);
    ASSERT_NE(at_from, std::string::npos) << range;
    EXPECT_GT(std::strtof(range.c_str() + at_from + from.size(), nullptr), 0.0f) << range;
    EXPECT_NE(range.find(" more, in triangles only some of whose corners ran kolor.vert:6, left "
                         "out)"),
              std::string::npos)
        << range;
}

/* An expression that does not compile is shown at its column within the expression, with
   status 1; one the probe refuses, likewise; a line that starts no statement at its line. */
struct BadProbe {
    const char* name;
    const char* spec;
    const char* first;  // the first line of the output
    int column;         // of the caret under the expression, from 1
};

void PrintTo(const BadProbe& b, std::ostream* os) { *os << b.name; }

class BadProbeTest : public RunProbeTest, public ::testing::WithParamInterface<BadProbe> {};

TEST_P(BadProbeTest, IsShownAtItsColumn)
{
    const BadProbe& b = GetParam();
    save("kolor.frag", "branches.frag");
    runToEnd({"--probe", b.spec, "--at", "200,200", pair});
    EXPECT_EQ(child.status, 1) << output();
    auto all = lines(output());
    ASSERT_GE(all.size(), 3u) << output();
    EXPECT_EQ(all[0], b.first) << output();
    EXPECT_EQ(all[2], std::string(4 + static_cast<size_t>(b.column) - 1, ' ') + "^") << output();
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, BadProbeTest,
    ::testing::Values(
        BadProbe{"Undeclared", "colour.r + sunm", "--probe:1:12: error: `sunm' undeclared", 12},
        BadProbe{"NotClosed", "max(colour.r, 0.5", "--probe:1:4: error: '(' is not closed", 4},
        BadProbe{"ChangesAVariable", "sum = 1.0",
                 "--probe:1:5: error: the probe only reads: '=' would change a variable", 5},
        BadProbe{"EndsTheStatement", "sum; discard",
                 "--probe:1:4: error: ';' cannot be part of an expression", 4},
        BadProbe{"OutOfScopeAtMainsEnd", "float(i)", "--probe:1:7: error: `i' undeclared", 7},
        BadProbe{"BeforeItsDeclaration", "kolor.frag:7:sum", "--probe:1:1: error: `sum' undeclared",
                 1},
        BadProbe{"NoSuchLine", "kolor.frag:99:sum",
                 "--probe:1:12: error: kolor.frag has no line 99: it has 14", 12},
        BadProbe{"NoLineNumber", "kolor.frag:x:sum",
                 "--probe:1:12: error: after the file's name come the line's number and ':', "
                 "then the expression, as kolor.frag:12:EXPR",
                 12},
        BadProbe{"OpensABody", "kolor.frag:3:sum",
                 "kolor.frag:3:1: error: line 3 opens a function's body: the probe stops before "
                 "a statement inside it",
                 1},
        BadProbe{"InsideAStatement", "kolor.frag:10:i",
                 "kolor.frag:10:10: error: line 10 does not start a statement: the probe stops "
                 "before a statement's first line",
                 10}),
    [](const auto& info) { return std::string(info.param.name); });

/* A matrix, an array or a structure is said as not shown, with what to probe instead; an
   element of the array and a member of the structure are shown. */
TEST_F(RunProbeTest, MatrixArrayAndStructureAreSaidAsNotShown)
{
    save("kolor.frag", "array.frag");
    runToEnd({"--probe", "gl_ModelViewMatrix", "--at", "200,200", pair});
    EXPECT_EQ(child.status, 1) << output();
    EXPECT_EQ(output(), "probe: gl_ModelViewMatrix, a mat4, which the probe does not show: "
                        "probe one column, as (gl_ModelViewMatrix)[0]\n");
    runToEnd({"--probe", "weights", "--at", "200,200", pair});
    EXPECT_EQ(child.status, 1) << output();
    EXPECT_EQ(output(), "--probe:1:1: error: 'weights' is an array, which the probe does not "
                        "show: probe one element, as weights[0]\n    weights\n    ^\n");
    runToEnd({"--probe", "light", "--at", "200,200", pair});
    EXPECT_EQ(child.status, 1) << output();
    EXPECT_EQ(output(), "--probe:1:1: error: 'light' is a Light, which the probe does not show: "
                        "it shows a float, an int, a bool or a vector of them\n    light\n    ^\n");
    auto lines = probeAt("light.direction", {"200,200"});
    ASSERT_EQ(child.status, 0) << output();
    EXPECT_EQ(lines["200,200"], "vec3(0, 1, 0)");
    lines = probeAt("weights[1]", {"200,200"});
    ASSERT_EQ(child.status, 0) << output();
    EXPECT_EQ(lines["200,200"], "0.3");
    lines = probeAt("gl_ModelViewMatrix[3]", {"200,200"});
    ASSERT_EQ(child.status, 0) << output();
    EXPECT_EQ(lines["200,200"], "vec4(0, 0, -10, 1)") << "the camera 10 units away";
}

/* --watch probes again on every save, a broken save said and the loop going on; Ctrl-C leaves
   nothing behind. */
TEST_F(RunProbeTest, WatchProbesAgainOnEverySave)
{
    start({"--watch", "--probe", "gl_FragColor", "--at", "200,200", pair});
    auto valueLines = [&] {
        std::vector<std::string> found;
        for (const std::string& line : lines(output()))
            if (line.compare(0, 9, "200,200: ") == 0)
                found.push_back(line.substr(9));
        return found;
    };
    waitForIdle(0);
    EXPECT_EQ(valueLines().size(), 1u) << output();
    save("kolor.frag", "typo.frag");
    waitForIdle(1);
    EXPECT_NE(output().find("the pair does not build, so there is nothing to probe"),
              std::string::npos)
        << output();
    save("kolor.frag", "solid.frag");
    waitForIdle(2);
    ASSERT_EQ(valueLines().size(), 2u) << output();
    EXPECT_EQ(valueLines()[1], "vec4(0, 0.5, 1, 1)") << output();
    kill(child.pid, SIGINT);
    ASSERT_TRUE(waitChild(child, runDeadlineMs)) << "./run did not end on SIGINT";
    EXPECT_EQ(leftFiles(), "");
}

/* Without --at, each save of the watch makes the picture again; a broken save takes away the
   picture of the last one, so that it is not taken for the new pair's. */
TEST_F(RunProbeTest, WatchRemakesThePictureAndABrokenSaveTakesItAway)
{
    start({"--watch", "--probe", "gl_FragColor", "--out", picture, pair});
    waitForIdle(0);
    EXPECT_EQ(pictureLines(), 1) << output();
    EXPECT_TRUE(fs::exists(picture));
    save("kolor.frag", "typo.frag");
    waitForIdle(1);
    EXPECT_NE(output().find("the pair does not build, so there is nothing to probe"),
              std::string::npos)
        << output();
    EXPECT_FALSE(fs::exists(picture)) << "the last pair's picture stayed";
    save("kolor.frag", "solid.frag");
    waitForIdle(2);
    EXPECT_EQ(pictureLines(), 2) << output();
    EXPECT_EQ(probeRegion(loadPng(picture), 190, 190, 20, 20, solidBlue, 2), "") << "the frame";
}

/* Ended while kolory draws the copy (a late frame, so that it is caught at it), by each of the
   signals a user or the system sends: no process and no temporary file stays, the copy's
   directory included, and the pair is as it was. */
class ProbeSignalTest : public RunProbeTest, public ::testing::WithParamInterface<int> {};

TEST_P(ProbeSignalTest, LeavesNothing)
{
    const std::string frag = readFile(pair + "/kolor.frag");
    start({"--probe", "gl_FragCoord.x", "--frame", "1000000", "--out", picture, pair});
    std::map<pid_t, std::string> started;
    ASSERT_TRUE(waitUntil(
        [&] {
            started = descendants(child.pid);
            return hasCommand(started, "kolory");
        },
        runDeadlineMs))
        << output();
    kill(child.pid, GetParam());
    ASSERT_TRUE(waitChild(child, runDeadlineMs)) << "./run did not end";
    EXPECT_EQ(child.status, 128 + GetParam());
    EXPECT_EQ(stillRunning(started), "") << "still running";
    EXPECT_EQ(leftFiles(), "") << "left behind";
    EXPECT_FALSE(fs::exists(picture));
    EXPECT_EQ(readFile(pair + "/kolor.frag"), frag);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProbeSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                             return std::string(info.param == SIGINT    ? "Interrupt"
                                                : info.param == SIGTERM ? "Terminate"
                                                                        : "HangUp");
                         });

/* On a desktop the probe runs on a private Xvfb all the same, and says the same. */
TEST_F(RunProbeTest, WorksOnADesktop)
{
    auto headless = probeAt("gl_FragCoord.xy", {"200,200", "0,0"});
    ASSERT_EQ(child.status, 0) << output();
    EXPECT_EQ(headless["200,200"], "vec2(200.5, 199.5)") << output();
    const std::string said = output();
    startDisplay();
    start({"--probe", "gl_FragCoord.xy", "--at", "200,200", "--at", "0,0", pair},
          server.display);
    ASSERT_TRUE(waitChild(child, runDeadlineMs));
    EXPECT_EQ(child.status, 0) << output();
    EXPECT_EQ(output(), said);
    start({"--probe", "gl_FragCoord.xy", "--out", picture, pair}, server.display);
    ASSERT_TRUE(waitChild(child, runDeadlineMs));
    EXPECT_EQ(child.status, 0) << output();
    EXPECT_EQ(loadPng(picture).width, 800);
}

/* Options that do not go together are refused before anything runs, with status 2. */
struct Refused {
    const char* name = "";
    std::vector<std::string> args;
    const char* said = "";  // what follows "run: " on standard error
};

void PrintTo(const Refused& r, std::ostream* os) { *os << r.name; }

class ProbeOptionTest : public RunProbeTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(ProbeOptionTest, IsRefused)
{
    const Refused& r = GetParam();
    std::vector<std::string> args = r.args;
    args.push_back(pair);
    runToEnd(args);
    EXPECT_EQ(child.status, 2) << childStderr(child);
    EXPECT_EQ(output(), "");
    const std::string said = std::string("run: ") + r.said + " (see " + RUN_SCRIPT + " --help)\n";
    EXPECT_EQ(childStderr(child), said);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ProbeOptionTest,
    ::testing::Values(
        Refused{"AtWithoutProbe", {"--at", "1,1"}, "--at goes with --probe"},
        Refused{"AtOutsideThePicture", {"--probe", "x", "--at", "400,0"},
                "--at takes a pixel X,Y of the 400 × 400 picture, from 0,0 (the top left) to "
                "399,399"},
        Refused{"AtNotAPixel", {"--probe", "x", "--at", "1;2"},
                "--at takes a pixel X,Y of the 400 × 400 picture, from 0,0 (the top left) to "
                "399,399"},
        Refused{"AtWithOut", {"--probe", "x", "--at", "1,1", "--out", "p.png"},
                "--at prints the values instead of a picture: it takes no --out"},
        Refused{"WithTurn", {"--probe", "x", "--turn"}, "--probe takes neither --turn nor --new"},
        Refused{"Empty", {"--probe", ""}, "--probe takes a GLSL expression"},
        Refused{"Twice", {"--probe", "x", "--probe", "y"}, "--probe is given once at most"}),
    [](const auto& info) { return std::string(info.param.name); });

/* A pair that does not build has nothing to probe: the checker's lines on the pair follow one
   line that says so, at the files as the user named them. */
struct BrokenPair {
    const char* name;
    const char* vert;  // a fixture; "" removes the file, "-" leaves it empty
    const char* frag;
    const char* faulty;  // the file of the first fault
};

void PrintTo(const BrokenPair& b, std::ostream* os) { *os << b.name; }

class ProbeBrokenPairTest : public RunProbeTest, public ::testing::WithParamInterface<BrokenPair> {};

TEST_P(ProbeBrokenPairTest, ShowsItsOwnFaults)
{
    const BrokenPair& b = GetParam();
    for (auto [name, fixture] : {std::pair{"kolor.vert", b.vert}, std::pair{"kolor.frag", b.frag}}) {
        const std::string file = pair + "/" + name, given = fixture;
        if (given.empty())
            fs::remove(file);
        else if (given == "-")
            std::ofstream(file, std::ios::trunc);
        else
            save(name, fixture);
    }
    Child check = startChild(BUILD_DIR "/check/kolory-check", work, {"--", pair}, {"DISPLAY="});
    ASSERT_TRUE(waitChild(check, runDeadlineMs));
    ASSERT_EQ(check.status, 1) << childStdout(check);
    const std::string faults = childStdout(check);
    EXPECT_EQ(faults.rfind(pair + "/" + b.faulty + ":", 0), 0u) << faults;

    runToEnd({"--probe", "gl_Color", "--at", "200,200", pair});
    EXPECT_EQ(child.status, 1) << output();
    EXPECT_EQ(output(),
              "run: the pair does not build, so there is nothing to probe; its faults:\n" + faults);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ProbeBrokenPairTest,
    ::testing::Values(BrokenPair{"VertexTypo", "typo.vert", "passthrough.frag", "kolor.vert"},
                      BrokenPair{"FragmentTypo", "passthrough.vert", "typo.frag", "kolor.frag"},
                      BrokenPair{"FragmentMissing", "passthrough.vert", "", "kolor.frag"},
                      BrokenPair{"BothEmpty", "-", "-", "kolor.vert"}),
    [](const auto& info) { return std::string(info.param.name); });

/* The range of a known ramp, gl_FragCoord.x, runs from the silhouette's leftmost column to its
   rightmost, each at a pixel of the teapot; the picture holds the frame as ./run draws it, the
   value beside it. */
TEST_F(RunProbeTest, RangeOfARampSpansTheSilhouette)
{
    runToEnd({"--out", work + "/frame.png", pair});
    ASSERT_EQ(child.status, 0) << output();
    Image frame = loadPng(work + "/frame.png");
    Box box = foreground(frame, white, 0);
    ASSERT_GT(box.count, 0);

    runToEnd({"--probe", "gl_FragCoord.x", "--out", picture, pair});
    ASSERT_EQ(child.status, 0) << output();
    auto all = lines(output());
    ASSERT_EQ(all.size(), 2u) << output();
    EXPECT_EQ(all[1], picture);
    const std::string& range = all[0];
    const std::string head = "probe: gl_FragCoord.x, a float, where main of kolor.frag ends, "
                             "frame 1: from ";
    ASSERT_EQ(range.compare(0, head.size(), head), 0) << range;
    float low = 0, high = 0;
    int lowX = 0, lowY = 0, highX = 0, highY = 0;
    long pixels = 0;
    ASSERT_EQ(std::sscanf(range.c_str() + head.size(), "%f at %d,%d to %f at %d,%d (over %ld",
                          &low, &lowX, &lowY, &high, &highX, &highY, &pixels),
              7)
        << range;
    EXPECT_EQ(low, static_cast<float>(box.x0) + 0.5f) << range;
    EXPECT_EQ(high, static_cast<float>(box.x1) + 0.5f) << range;
    EXPECT_EQ(lowX, box.x0);
    EXPECT_EQ(highX, box.x1);
    EXPECT_EQ(probeRegion(frame, lowX, lowY, 1, 1, white, 0).empty(), false) << "not the teapot";
    EXPECT_EQ(probeRegion(frame, highX, highY, 1, 1, white, 0).empty(), false) << "not the teapot";
    EXPECT_EQ(pixels, box.count) << "every pixel of the teapot holds a value";

    Image probed = loadPng(picture);
    ASSERT_EQ(probed.width, 800) << "the frame and the value side by side";
    Image left;
    left.width = 400;
    left.height = 400;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            Rgb c = probed.at(x, y);
            left.rgb.insert(left.rgb.end(), {static_cast<std::uint8_t>(c.r),
                                             static_cast<std::uint8_t>(c.g),
                                             static_cast<std::uint8_t>(c.b)});
        }
    }
    EXPECT_EQ(compareImages(frame, left, 0), "") << "the frame beside the value";
}

/* The pair is only read: both files stay byte for byte, and nothing of the probe is left in
   the pair's directory, in TMPDIR or beside the picture, whatever the probe's end. */
TEST_F(RunProbeTest, LeavesTheFilesAsTheyWereAndNothingBehind)
{
    save("kolor.frag", "early-return.frag");
    const std::string vert = readFile(pair + "/kolor.vert"), frag = readFile(pair + "/kolor.frag");
    const std::vector<std::vector<std::string>> runs{
        {"--probe", "side", "--out", picture, pair},
        {"--probe", "side", "--at", "200,200", pair},
        {"--probe", "kolor.frag:6:side", "--at", "200,200", pair},
        {"--probe", "sid", "--at", "200,200", pair},
        {"--probe", "kolor.vert:4:gl_Color", "--out", picture, pair}};
    for (const auto& args : runs) {
        runToEnd(args);
        EXPECT_LE(child.status, 1) << output();
        EXPECT_EQ(readFile(pair + "/kolor.vert"), vert) << args[1];
        EXPECT_EQ(readFile(pair + "/kolor.frag"), frag) << args[1];
        EXPECT_EQ(leftFiles(), "") << args[1];
        std::vector<std::string> inPair;
        for (const auto& entry : fs::directory_iterator(pair))
            inPair.push_back(entry.path().filename().string());
        EXPECT_EQ(inPair.size(), 2u) << args[1];
    }
}

}  // namespace
