// kolory-check as a process on real shader pairs, with no X server and DISPLAY unset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "headless.h"

namespace fs = std::filesystem;

namespace {

// A bound, not a timing: a sanitized build on two busy cores needs this long at worst.
const int deadlineMs = 120000;

/* A file to place: a fixture of tests/fixtures/shaders, or one of these. */
const char* const emptyFile = "<empty>";
const char* const directory = "<directory>";

struct File {
    const char* path;  // in the working directory
    const char* content;
};

struct Pairs {
    const char* name = "";
    std::vector<File> files;
    std::vector<std::string> args;
    /* The whole output, line by line: * matches any text within a line, and @DIR@
       stands for the working directory. */
    const char* expected = "";
    int status = 0;
};

void PrintTo(const Pairs& c, std::ostream* os) { *os << c.name; }

class CheckTest : public HeadlessTest {
protected:
    void place(const File& file)
    {
        fs::path to = fs::path(dir) / file.path;
        fs::create_directories(to.parent_path());
        std::string content = file.content;
        if (content == directory)
            fs::create_directory(to);
        else if (content == emptyFile)
            std::ofstream created(to, std::ios::binary);
        else
            fs::copy_file(fs::path(FIXTURES_DIR) / "shaders" / content, to);
    }

    std::string check(const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {})
    {
        child = startChild(CHECK_EXE, dir, args, env);
        EXPECT_GT(child.pid, 0) << "cannot start " << CHECK_EXE;
        EXPECT_TRUE(waitChild(child, deadlineMs)) << "kolory-check did not end";
        EXPECT_EQ(childStderr(child), "");
        return childStdout(child);
    }
};

class CheckPairsTest : public CheckTest, public ::testing::WithParamInterface<Pairs> {};

TEST_P(CheckPairsTest, ReportsEveryFaultAtItsPlaceAndEndsWithItsStatus)
{
    const Pairs& c = GetParam();
    for (const File& file : c.files)
        place(file);
    std::vector<std::string> args;
    args.reserve(c.args.size());
    for (const std::string& arg : c.args)
        args.push_back(replaceAll(arg, "@DIR@", dir));
    std::string out = check(args);
    std::string expected = replaceAll(c.expected, "@DIR@", dir);
    EXPECT_TRUE(matchesLines(expected, out)) << "expected:\n" << expected << "observed:\n" << out;
    EXPECT_EQ(child.status, c.status) << out;
}

const std::vector<File> validPair{{"pair/kolor.vert", "passthrough.vert"},
                                  {"pair/kolor.frag", "passthrough.frag"}};

INSTANTIATE_TEST_SUITE_P(
    Dirs, CheckPairsTest,
    ::testing::Values(
        Pairs{"Valid", validPair, {"pair"}, "", 0},
        Pairs{"VertexTypo",
              {{"pair/kolor.vert", "typo.vert"}, {"pair/kolor.frag", "passthrough.frag"}},
              {"pair"},
              "pair/kolor.vert:4:21: error: *vertexTypo*\n"
              "    gl_FrontColor = vertexTypo;\n"
              "                    ^\n",
              1},
        Pairs{"FragmentTypo",
              {{"pair/kolor.vert", "passthrough.vert"}, {"pair/kolor.frag", "typo.frag"}},
              {"pair/"},
              "pair/kolor.frag:4:20: error: *fragmentTypo*\n"
              "    gl_FragColor = fragmentTypo;\n"
              "                   ^\n",
              1},
        Pairs{"BothBroken",
              {{"pair/kolor.vert", "typo.vert"}, {"pair/kolor.frag", "typo.frag"}},
              {"pair"},
              "pair/kolor.vert:4:21: error: *vertexTypo*\n"
              "    gl_FrontColor = vertexTypo;\n"
              "                    ^\n"
              "pair/kolor.frag:4:20: error: *fragmentTypo*\n"
              "    gl_FragColor = fragmentTypo;\n"
              "                   ^\n",
              1},
        Pairs{"LinkFails",
              {{"pair/kolor.vert", "passthrough.vert"}, {"pair/kolor.frag", "unwritten.frag"}},
              {"pair"},
              "pair/kolor.vert, pair/kolor.frag: error: cannot link: *shade*\n"
              "pair/kolor.vert, pair/kolor.frag: .\n",
              1},
        Pairs{"VertexMissing",
              {{"pair/kolor.frag", "passthrough.frag"}},
              {"pair"},
              "pair/kolor.vert: error: cannot read: missing (in @DIR@/pair)\n",
              1},
        Pairs{"FragmentMissingFromAnAbsoluteDir",
              {{"pair/kolor.vert", "passthrough.vert"}},
              {"@DIR@/pair"},
              "@DIR@/pair/kolor.frag: error: cannot read: missing\n",
              1},
        Pairs{"VertexIsADirectory",
              {{"pair/kolor.vert", directory}, {"pair/kolor.frag", "typo.frag"}},
              {"pair"},
              "pair/kolor.vert: error: cannot read: not a regular file (in @DIR@/pair)\n"
              "pair/kolor.frag:4:20: error: *fragmentTypo*\n"
              "    gl_FragColor = fragmentTypo;\n"
              "                   ^\n",
              1},
        Pairs{"VertexEmpty",
              {{"pair/kolor.vert", emptyFile}, {"pair/kolor.frag", "passthrough.frag"}},
              {"pair"},
              "pair/kolor.vert:1:1: error: *end of file*\n",
              1},
        Pairs{"TabIndentedLine",
              {{"pair/kolor.vert", "passthrough.vert"}, {"pair/kolor.frag", "tabbed.frag"}},
              {"pair"},
              "pair/kolor.frag:5:22: error: *tabTypo*\n"
              "\t\tgl_FragColor =\tc + tabTypo;\n"
              "\t\t              \t    ^\n"
              "pair/kolor.frag:5:18: error: *\n"
              "\t\tgl_FragColor =\tc + tabTypo;\n"
              "\t\t              \t^\n",
              1},
        Pairs{"WarningOnly",
              {{"pair/kolor.vert", "passthrough.vert"}, {"pair/kolor.frag", "uninitialised.frag"}},
              {"pair"},
              "pair/kolor.frag:5:25: warning: *`x'*\n"
              "    gl_FragColor = vec4(x);\n"
              "                        ^\n",
              0},
        Pairs{"CurrentDirectory",
              {{"kolor.vert", "typo.vert"}},
              {},
              "kolor.vert:4:21: error: *vertexTypo*\n"
              "    gl_FrontColor = vertexTypo;\n"
              "                    ^\n"
              "kolor.frag: error: cannot read: missing (in @DIR@)\n",
              1},
        Pairs{"SeveralDirsOneFailing",
              {{"good/kolor.vert", "passthrough.vert"}, {"good/kolor.frag", "passthrough.frag"},
               {"bad/kolor.vert", "passthrough.vert"}, {"bad/kolor.frag", "typo.frag"},
               {"also/kolor.vert", "passthrough.vert"}, {"also/kolor.frag", "solid.frag"}},
              {"good", "bad", "also"},
              "bad/kolor.frag:4:20: error: *fragmentTypo*\n"
              "    gl_FragColor = fragmentTypo;\n"
              "                   ^\n"
              "kolory-check: 1 of 3 pairs would not build: bad\n",
              1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckTest, WithoutAContextSaysSoInOneLineAndEndsWithStatusTwo)
{
    for (const File& file : validPair)
        place(file);
    // No EGL vendor at all: what a machine without Mesa's EGL looks like to the checker.
    std::string out = check({"pair"}, {"__EGL_VENDOR_LIBRARY_FILENAMES=" + dir + "/none.json"});
    EXPECT_TRUE(matchesLines("kolory-check: cannot check: *\n", out)) << out;
    EXPECT_EQ(child.status, 2);
}

}  // namespace
