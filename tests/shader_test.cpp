// The real program started on chosen shader files: what it writes, how it ends, and what it draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program.h"

namespace {

/* A file for kolor.vert or kolor.frag: a fixture's name, or one of these. */
const char* const missing = "";
const char* const emptyFile = "<empty>";
const char* const directory = "<directory>";

struct Failure {
    const char* name;
    const char* vert;
    const char* frag;
    const char* firstLine;  // the program's own line, byte for byte
    const char* logNames;   // a word the driver's log must name; null when no log follows
    const char* logOmits;   // a word it must not name
};

void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }

class ShaderFailureTest : public ProgramTest, public ::testing::WithParamInterface<Failure> {
protected:
    // Puts one shader file into the test directory under the name given in as. The missing case
    // creates nothing and also removes nothing, so it relies on no file of that name being there
    // already.
    void place(const char* file, const std::string& as)
    {
        // As a std::string the comparisons below look at characters; two const char pointers would
        // be compared by address.
        std::string name = file;
        if (name == missing)
            return;
        if (name == emptyFile)
            writeFile(as, "");
        else if (name == directory)
            std::filesystem::create_directory(dir + "/" + as);
        else
            useShader(name, as);
    }
};

TEST_P(ShaderFailureTest, WritesItsLineAndEndsWithStatusOne)
{
    const Failure& f = GetParam();
    place(f.vert, "kolor.vert");
    place(f.frag, "kolor.frag");
    start();
    waitForExit();
    EXPECT_EQ(child.status, 1);

    std::string out = childStdout(child);
    std::string first = std::string(f.firstLine) + "\n";
    // This has to be fatal: if the output were shorter than the expected line, the substr() below
    // would throw. Here substr(0, n) merely yields a shorter string, which fails the comparison.
    ASSERT_EQ(out.substr(0, first.size()), first) << "whole output:\n" << out;
    std::string log = out.substr(first.size());
    if (!f.logNames) {
        EXPECT_EQ(log, "") << "nothing may follow the line";
        return;
    }
    EXPECT_NE(log.find(f.logNames), std::string::npos) << "the log does not name " << f.logNames
                                                       << ":\n" << log;
    // In NeitherCompiles the log must name vertexTypo but not fragmentTypo, so the run has to end
    // without reporting the fragment shader as well.
    if (f.logOmits) {
        EXPECT_EQ(log.find(f.logOmits), std::string::npos) << "the log names " << f.logOmits
                                                           << ":\n" << log;
    }
    EXPECT_EQ(log.back(), '\n');
    // The search starts at index 1 because the expected message may itself sit at index 0; a hit
    // after that is a repeat or the other message.
    EXPECT_EQ(out.find(compileMessage, 1), std::string::npos) << "a second report";
    EXPECT_EQ(out.find(linkMessage, 1), std::string::npos) << "a second report";
}

// Each entry's name ends its test's name, so it must be unique and free of spaces and punctuation.
// BothMissing expects the vertex message: that file is reported first.
INSTANTIATE_TEST_SUITE_P(
    Files, ShaderFailureTest,
    ::testing::Values(
        Failure{"VertexMissing", missing, "passthrough.frag", vertMessage, nullptr, nullptr},
        Failure{"FragmentMissing", "passthrough.vert", missing, fragMessage, nullptr, nullptr},
        Failure{"BothMissing", missing, missing, vertMessage, nullptr, nullptr},
        Failure{"VertexIsADirectory", directory, "passthrough.frag", vertMessage, nullptr, nullptr},
        Failure{"VertexDoesNotCompile", "typo.vert", "passthrough.frag", compileMessage,
                "vertexTypo", nullptr},
        Failure{"FragmentDoesNotCompile", "passthrough.vert", "typo.frag", compileMessage,
                "fragmentTypo", nullptr},
        Failure{"NeitherCompiles", "typo.vert", "typo.frag", compileMessage, "vertexTypo",
                "fragmentTypo"},
        Failure{"LinkFails", "passthrough.vert", "unwritten.frag", linkMessage, "shade", nullptr},
        Failure{"VertexEmpty", emptyFile, "passthrough.frag", compileMessage, "end of file",
                nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, DrawsThroughTheInstalledProgram)
{
    useShader("passthrough.vert", "kolor.vert");
    useShader("solid.frag", "kolor.frag");
    start();
    Image img = waitForFrame();
    keep(img, "frame");
    // The two patches work together: a run that draws nothing fails the first, and one that floods
    // the window with the fixture's colour fails the second.
    EXPECT_EQ(probeRegion(img, 190, 190, 20, 20, Rgb{0, 128, 255}, 3), "") << "fixture colour";
    EXPECT_EQ(probeRegion(img, 2, 2, 40, 40, white, 3), "") << "background";
    EXPECT_TRUE(childRunning(child));
    EXPECT_EQ(childStdout(child), "");
}

TEST_F(ProgramTest, ShippedPairDrawsAShadedTeapot)
{
    useShader("shipped/kolor.vert", "kolor.vert");
    useShader("shipped/kolor.frag", "kolor.frag");
    start();
    Image img = waitForFrame();
    keep(img, "shipped");
    // No exact colour is fixed here. A teapot filled with one colour would give that colour nearly
    // the whole share, and 0.9 is the limit.
    EXPECT_LT(largestColourShare(img, white, 8), 0.9) << "a flat silhouette";
    EXPECT_TRUE(childRunning(child));
    EXPECT_EQ(childStdout(child), "");
}

}  // namespace
