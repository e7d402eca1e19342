// Every example pair of shaders/examples runs as its comments say: shaded, flat, or failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "program.h"

namespace {

// Runs the named directories of shipped/examples one at a time as a vertex and fragment pair in
// the program, and judges the outcome along one of two paths. A pair that must not compile has to
// end the child with status 1 and its message on standard output. The others must draw a frame,
// whose pixels are then probed while the child is still alive and silent. The table at the end of
// the file feeds names and expectations to the one parameterised test.
enum class Shows : std::uint8_t { Shading, FlatPink, CompileFailure };

struct Example {
    const char* name;
    Shows shows;
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

class ExampleTest : public ProgramTest, public ::testing::WithParamInterface<Example> {};

TEST_P(ExampleTest, RunsAsDescribed)
{
    const std::string dir = std::string("shipped/examples/") + GetParam().name + "/";
    useShader(dir + "kolor.vert", "kolor.vert");
    useShader(dir + "kolor.frag", "kolor.frag");
    start();

    if (GetParam().shows == Shows::CompileFailure) {
        waitForExit();
        EXPECT_EQ(child.status, 1);
        std::string out = childStdout(child);
        // Searching backwards from position 0 can match only at the start, so the result 0 means
        // the message is the first line.
        EXPECT_EQ(out.rfind(std::string(compileMessage) + "\n", 0), 0u) << out;
        EXPECT_NE(out.find("gl_Colour"), std::string::npos) << out;
        return;
    }
    Image img = waitForFrame();
    keep(img, GetParam().name);
    if (GetParam().shows == Shows::FlatPink)
        EXPECT_EQ(probeRegion(img, 190, 190, 20, 20, teapotPink, 3), "");
    else
        EXPECT_LT(largestColourShare(img, white, 8), 0.9) << "a flat silhouette";
    EXPECT_TRUE(childRunning(child));
    EXPECT_EQ(childStdout(child), "");
}

INSTANTIATE_TEST_SUITE_P(Pairs, ExampleTest,
                         ::testing::Values(Example{"current-colour", Shows::FlatPink},
                                           Example{"normals", Shows::Shading},
                                           Example{"diffuse", Shows::Shading},
                                           Example{"blinn-phong", Shows::Shading},
                                           Example{"toon", Shows::Shading},
                                           Example{"gradient", Shows::Shading},
                                           Example{"broken", Shows::CompileFailure}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // GoogleTest takes only letters, digits and underscores in a test's
                             // name, so "blinn-phong" becomes "blinnphong".
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
