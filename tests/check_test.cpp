// kolory-check as a process on real shader pairs, with no X server and DISPLAY unset.
#include <gtest/gtest.h>

#include <fnmatch.h>
#include <signal.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "headless.h"

namespace fs = std::filesystem;

namespace {

// A bound, not a timing: a sanitized build on two busy cores needs this long at worst.
const int deadlineMs = 120000;

/* A file to place: a fixture of tests/fixtures/shaders, one of tests/fixtures when the name
   has a directory, or one of these. */
const char* const emptyFile = "<empty>";
// Compared by its text in place, which then makes a directory under the file's name. That gives
// the checker a kolor.vert that exists but is not a regular file.
const char* const directory = "<directory>";
// A fragment shader whose one expression has 30,000 terms, on which Mesa's compiler crashes.
const char* const deepExpression = "<deep expression>";

// Holds borrowed pointers and copies nothing, so both strings must outlive the call of place that
// reads them. Literals in the tables do; a name built at run time has to be kept in a variable of
// its own first.
struct File {
    // May name directories that do not exist yet, as in "pair/kolor.vert": place creates the
    // parents. No path may be placed twice from a fixture in one test, since the copy refuses to
    // overwrite.
    const char* path;  // in the working directory
    // Tried in this order: one of the three markers above, then a name with a '/' in it, taken
    // from the fixtures directory itself, then a bare name, taken from its shaders directory. So
    // "typo.vert" is read from shaders/typo.vert and "mistakes/gl-colour.frag" from
    // mistakes/gl-colour.frag.
    const char* content;
};

// One run of the checker: the files to place, its arguments, and the output and status it must
// give. The tables fill it by position, so a new field goes at the end or every row has to change.
struct Pairs {
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // must be unique there and made of letters, digits or underscores, as GoogleTest requires of
    // such names.
    const char* name = "";
    std::vector<File> files;
    // Passed in order, after @DIR@ is replaced in each. When empty, the checker takes the pair in
    // its working directory, as the CurrentDirectory row shows.
    std::vector<std::string> args;
    /* The whole output, line by line: * matches any text within a line, and @DIR@
       stands for the working directory. */
    const char* expected = "";
    // 0 when the pairs would build, even with a warning (WarningOnly), and 1 when a pair would
    // not. Runs that must end with 2 have tests of their own further down.
    int status = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it, a failing test would print the parameter as raw bytes instead of its name.
void PrintTo(const Pairs& c, std::ostream* os) { *os << c.name; }

// Generated at run time rather than kept as a fixture: the expression is one line of about 180,000
// characters, 30,000 terms of "1.0" joined by 29,999 times " + 1.0".
void writeDeepExpression(const fs::path& to)
{
    std::ofstream out(to, std::ios::binary);
    out << "void main()\n{\n    float x = 1.0";
    // Starts at 1 because the first term is already written above. The sum is a single expression,
    // so the nesting that the compiler has to walk grows with the count.
    for (int i = 1; i < 30000; ++i)
        out << " + 1.0";
    // Uses x in the result, so that the shader is a complete and valid one: its size is what the
    // driver fails on, not an error in it.
    out << ";\n    gl_FragColor = vec4(x);\n}\n";
}

// The base of the suites here. place fills the working directory, then check runs the checker in
// it and leaves the process in child, where the tests read its status. Each further run overwrites
// child, so a status must be read or saved before the next one.
class CheckTest : public HeadlessTest {
protected:
    // Throws a filesystem error when a fixture is missing or the target of a copy exists already,
    // which fails the test at once instead of letting it check the wrong files.
    void place(const File& file)
    {
        // The path must be relative: joined to an absolute one, dir would be dropped and the file
        // would land outside the working directory.
        fs::path to = fs::path(dir) / file.path;
        // Does nothing when the directory exists, so the second file of a pair can be placed like
        // the first.
        fs::create_directories(to.parent_path());
        // Copied into a string so that the comparisons with the markers below are of the text, not
        // of the pointers.
        std::string content = file.content;
        if (content == directory)
            fs::create_directory(to);
        else if (content == emptyFile)
            std::ofstream created(to, std::ios::binary);
        else if (content == deepExpression)
            writeDeepExpression(to);
        else if (content.find('/') != std::string::npos)
            fs::copy_file(fs::path(FIXTURES_DIR) / content, to);
        else
            fs::copy_file(fs::path(FIXTURES_DIR) / "shaders" / content, to);
    }

    // Runs the checker to its end and returns its standard output. It uses EXPECT rather than
    // ASSERT because ASSERT returns without a value, which a function that returns a string cannot
    // do. It also demands an empty standard error, so a test that expects text there has to call
    // startChild itself. The entries of env have the form NAME=VALUE.
    std::string check(const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {})
    {
        // Kept in the fixture and not in a local, since callers read child.status after this
        // function has returned.
        child = startChild(CHECK_EXE, dir, args, env);
        EXPECT_GT(child.pid, 0) << "cannot start " << CHECK_EXE;
        // Waits before the output is read below, so that the text compared is the whole of what
        // the process wrote.
        EXPECT_TRUE(waitChild(child, deadlineMs)) << "kolory-check did not end";
        // Reports and messages about a failed check belong on standard output in the default
        // format, so anything on standard error, such as a sanitizer's report, fails the test.
        EXPECT_EQ(childStderr(child), "");
        return childStdout(child);
    }
};

// WithParamInterface adds GetParam to a fixture that already derives from the GoogleTest base
// through CheckTest; TestWithParam would bring in that base a second time.
class CheckPairsTest : public CheckTest, public ::testing::WithParamInterface<Pairs> {};

// Runs once for each row of the table below: places the files, runs the checker, then compares the
// whole output, so an extra line fails the test as much as a missing one.
TEST_P(CheckPairsTest, ReportsEveryFaultAtItsPlaceAndEndsWithItsStatus)
{
    const Pairs& c = GetParam();
    for (const File& file : c.files)
        place(file);
    // The directory is known only at run time, so the rows write @DIR@ and it is replaced here,
    // giving the checker an absolute path such as the one of FragmentMissingFromAnAbsoluteDir.
    std::vector<std::string> args;
    args.reserve(c.args.size());
    for (const std::string& arg : c.args)
        args.push_back(replaceAll(arg, "@DIR@", dir));
    std::string out = check(args);
    // The same replacement as for the arguments, so that a message that names the absolute
    // directory can be compared with the row's text.
    std::string expected = replaceAll(c.expected, "@DIR@", dir);
    // The pattern comes first and the text second: swapped, a * in the expected text would no
    // longer match anything but itself.
    EXPECT_TRUE(matchesLines(expected, out)) << "expected:\n" << expected << "observed:\n" << out;
    EXPECT_EQ(child.status, c.status) << out;
}

// A pair for which the checker prints nothing and ends with 0, as the Valid row proves. The tests
// of the huge line and of the missing context place it too, so that what they see cannot come from
// a fault in this pair.
const std::vector<File> validPair{{"pair/kolor.vert", "passthrough.vert"},
                                  {"pair/kolor.frag", "passthrough.frag"}};

// Columns count from 1, and a tab is one column: in TabIndentedLine two tabs, "gl_FragColor =", a
// tab and "c + " make 21, so tabTypo stands at 22, and the caret line repeats the tabs to stay
// aligned at any tab width. The vertex file is reported before the fragment file. Good pairs print
// nothing, and the summary line comes at the end of a run on several directories. A literal [ is
// written \\[, as the expected text is a pattern.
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
              "pair/kolor.frag:2:15: error: cannot link: *shade*\n"
              "varying float shade;\n"
              "              ^\n"
              "pair/kolor.vert:2:1: note: kolor.vert must declare it and give it a value: write 'varying float shade;' above its main, and 'shade = ...;' in it\n"
              "void main()\n"
              "^\n",
              1},
        Pairs{"VertexMissing",
              {{"pair/kolor.frag", "passthrough.frag"}},
              {"pair"},
              "pair/kolor.vert:1:1: error: cannot read: missing (in @DIR@/pair)\n",
              1},
        Pairs{"FragmentMissingFromAnAbsoluteDir",
              {{"pair/kolor.vert", "passthrough.vert"}},
              {"@DIR@/pair"},
              "@DIR@/pair/kolor.frag:1:1: error: cannot read: missing\n",
              1},
        Pairs{"VertexIsADirectory",
              {{"pair/kolor.vert", directory}, {"pair/kolor.frag", "typo.frag"}},
              {"pair"},
              "pair/kolor.vert:1:1: error: cannot read: not a regular file (in @DIR@/pair)\n"
              "pair/kolor.frag:4:20: error: *fragmentTypo*\n"
              "    gl_FragColor = fragmentTypo;\n"
              "                   ^\n",
              1},
        Pairs{"VertexEmpty",
              {{"pair/kolor.vert", emptyFile}, {"pair/kolor.frag", "passthrough.frag"}},
              {"pair"},
              "pair/kolor.vert:1:1: error: *end of file*\n"
              "pair/kolor.vert:1:1: note: the file is empty: *\n",
              1},
        Pairs{"TabIndentedLine",
              {{"pair/kolor.vert", "passthrough.vert"}, {"pair/kolor.frag", "tabbed.frag"}},
              {"pair"},
              "pair/kolor.frag:5:22: error: *tabTypo*\n"
              "\t\tgl_FragColor =\tc + tabTypo;\n"
              "\t\t              \t    ^\n",
              1},
        Pairs{"WarningOnly",
              {{"pair/kolor.vert", "passthrough.vert"}, {"pair/kolor.frag", "uninitialised.frag"}},
              {"pair"},
              "pair/kolor.frag:5:25: warning: *`x'*\n"
              "    gl_FragColor = vec4(x);\n"
              "                        ^\n"
              "pair/kolor.frag:4:11: note: give 'x' a value where it is declared, as 'float x = 0.0;'\n"
              "    float x;\n"
              "          ^\n",
              0},
        Pairs{"CurrentDirectory",
              {{"kolor.vert", "typo.vert"}},
              {},
              "kolor.vert:4:21: error: *vertexTypo*\n"
              "    gl_FrontColor = vertexTypo;\n"
              "                    ^\n"
              "kolor.frag:1:1: error: cannot read: missing (in @DIR@)\n",
              1},
        Pairs{"ControlCharactersInDirectoryNames",
              {{"esc\x1b[31m/kolor.vert", "passthrough.vert"}, {"esc\x1b[31m/kolor.frag", "typo.frag"}},
              {"esc\x1b[31m", "gone\x1b[0m"},
              "esc<U+001B>\\[31m/kolor.frag:4:20: error: *fragmentTypo*\n"
              "    gl_FragColor = fragmentTypo;\n"
              "                   ^\n"
              "gone<U+001B>\\[0m/kolor.vert:1:1: error: cannot read: missing (in @DIR@/gone<U+001B>\\[0m)\n"
              "gone<U+001B>\\[0m/kolor.frag:1:1: error: cannot read: missing (in @DIR@/gone<U+001B>\\[0m)\n"
              "kolory-check: 2 of 2 pairs would not build: esc<U+001B>\\[31m, gone<U+001B>\\[0m\n",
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

/* A mistake that learners make, in a pair whose other file is the pass-through one: every
   place and note exactly, the driver's own words loosely, since they differ between Mesa's
   versions. */
struct Mistake {
    // Ends the test's name, under the same rules as the name of a Pairs row.
    const char* name;
    const char* vert;  // of tests/fixtures/mistakes; the pass-through shader when empty
    // Chosen like vert: a name within mistakes, or empty for the pass-through fragment shader. The
    // rows that fill both are those whose fault lies between the two files, such as a varying
    // declared with two types.
    const char* frag;
    // A pattern for the whole output. Empty means that the pair builds, and the test then expects
    // status 0 instead of 1. A row whose text held just a warning would wrongly be asked for 1;
    // such a case belongs in the Pairs table, which states its status.
    const char* expected;
};

void PrintTo(const Mistake& c, std::ostream* os) { *os << c.name; }

// A suite of its own because a parameterised suite takes one parameter type, and this one is
// Mistake.
class MistakeTest : public CheckTest, public ::testing::WithParamInterface<Mistake> {};

// Places the faulty file beside a pass-through one, so that the output can be traced to the
// mistake alone, then compares place, source line, caret and notes.
TEST_P(MistakeTest, IsShownAtItsTokenWithItsRemedy)
{
    const Mistake& c = GetParam();
    // Looks at the first character, which is the terminator for an empty name; the pointer itself
    // must not be null. The prefix also gives the name its '/', which makes place look outside the
    // shaders directory.
    std::string vert = *c.vert ? std::string("mistakes/") + c.vert : "passthrough.vert";
    std::string frag = *c.frag ? std::string("mistakes/") + c.frag : "passthrough.frag";
    // vert and frag are named variables because File keeps just the pointer that c_str gives, and
    // the text has to live until place has copied the file.
    place({"pair/kolor.vert", vert.c_str()});
    place({"pair/kolor.frag", frag.c_str()});
    std::string out = check({"pair"});
    EXPECT_TRUE(matchesLines(c.expected, out)) << "expected:\n" << c.expected << "observed:\n" << out;
    // Relies on each row with expected text describing a pair that would not build.
    // CompatibilityProfile is the row with empty text, and so the one that must end with 0.
    EXPECT_EQ(child.status, *c.expected ? 1 : 0) << out;
}

// A missing token is placed just after the text before it: in MissingSemicolon the line has 21
// characters, so the error is at column 22, and the CrLf row demands the same place. In
// ControlCharacters the column counts the file's characters, 39, while the caret stands 14 places
// further right, since each of two escape characters is shown as the eight of <U+001B>. The
// characters *, ? and [ are escaped where they are meant literally.
INSTANTIATE_TEST_SUITE_P(
    Learners, MistakeTest,
    ::testing::Values(
        Mistake{"MissingSemicolon", "", "missing-semicolon.frag",
              "pair/kolor.frag:4:22: error: *\n"
              "    vec4 c = gl_Color\n"
              "                     ^\n"
              "pair/kolor.frag:4:22: note: write ';' here\n"},
        Mistake{"MissingSemicolonCrLf", "", "missing-semicolon-crlf.frag",
              "pair/kolor.frag:4:22: error: *\n"
              "    vec4 c = gl_Color\n"
              "                     ^\n"
              "pair/kolor.frag:4:22: note: write ';' here\n"},
        Mistake{"MissingParenthesis", "", "missing-paren.frag",
              "pair/kolor.frag:4:36: error: *\n"
              "    vec4 c = vec4(gl_Color.rgb, 1.0;\n"
              "                                   ^\n"
              "pair/kolor.frag:4:18: note: write ')' where the error stands, to match this '('\n"
              "    vec4 c = vec4(gl_Color.rgb, 1.0;\n"
              "                 ^\n"},
        Mistake{"MissingBrace", "", "missing-brace.frag",
              "pair/kolor.frag:5:33: error: *\n"
              "        gl_FragColor = gl_Color;\n"
              "                                ^\n"
              "pair/kolor.frag:5:33: note: write '}' here, where the indentation of the block ends, to close the '{' of line 4\n"},
        Mistake{"UnclosedCall", "", "unclosed-call.frag",
              "pair/kolor.frag:4:38: error: *\n"
              "    gl_FragColor = vec4(gl_Color.rgb,\n"
              "                                     ^\n"
              "pair/kolor.frag:4:24: note: write ')' at the end to close this '('\n"
              "    gl_FragColor = vec4(gl_Color.rgb,\n"
              "                       ^\n"},
        Mistake{"UnterminatedIf", "", "unterminated-if.frag",
              "pair/kolor.frag:2:1: error: *\n"
              "#ifdef FOO\n"
              "^\n"
              "pair/kolor.frag:2:1: note: end it with '#endif'\n"},
        Mistake{"IntInitialiser", "", "int-initialiser.frag",
              "pair/kolor.frag:4:15: error: *\n"
              "    float x = 1;\n"
              "              ^\n"
              "pair/kolor.frag:4:15: note: write '1.0': GLSL 1.10 does not turn an int into a float\n"},
        Mistake{"IntOperand", "", "int-operand.frag",
              "pair/kolor.frag:4:41: error: *\n"
              "    gl_FragColor = vec4(vec3(1, 0, 0) \\* 2, 1.0);\n"
              "                                        ^\n"
              "pair/kolor.frag:4:41: note: write '2.0': GLSL 1.10 does not turn an int into a float\n"},
        Mistake{"IntReturned", "", "int-return.frag",
              "pair/kolor.frag:4:12: error: *\n"
              "    return 1;\n"
              "           ^\n"
              "pair/kolor.frag:4:12: note: write '1.0': GLSL 1.10 does not turn an int into a float\n"},
        Mistake{"Vec3ToFragColor", "", "vec3-fragcolor.frag",
              "pair/kolor.frag:4:20: error: *\n"
              "    gl_FragColor = vec3(1.0, 0.0, 0.0);\n"
              "                   ^\n"
              "pair/kolor.frag:4:20: note: write 'vec4(vec3(1.0, 0.0, 0.0), 1.0)' to make it a vec4, with an alpha of 1.0\n"},
        Mistake{"Vec4IntoVec3", "", "vec4-into-vec3.frag",
              "pair/kolor.frag:4:14: error: *\n"
              "    vec3 c = gl_Color;\n"
              "             ^\n"
              "pair/kolor.frag:4:14: note: write 'gl_Color.rgb' (or '.xyz') to take the vec3 that the vec4 begins with\n"},
        Mistake{"GlColour", "", "gl-colour.frag",
              "pair/kolor.frag:4:20: error: *\n"
              "    gl_FragColor = gl_Colour;\n"
              "                   ^\n"
              "pair/kolor.frag:4:20: note: did you mean 'gl_Color'\\?\n"},
        Mistake{"GlFragColour", "", "gl-fragcolour.frag",
              "pair/kolor.frag:4:5: error: *\n"
              "    gl_FragColour = gl_Color;\n"
              "    ^\n"
              "pair/kolor.frag:4:5: note: did you mean 'gl_FragColor'\\?\n"},
        Mistake{"Normalise", "normalise.vert", "",
              "pair/kolor.vert:5:9: error: *\n"
              "    n = normalise(gl_NormalMatrix \\* gl_Normal);\n"
              "        ^\n"
              "pair/kolor.vert:5:9: note: did you mean 'normalize'\\?\n"},
        Mistake{"ModelViewProjection", "gl-modelviewprojection.vert", "",
              "pair/kolor.vert:5:19: error: *\n"
              "    gl_Position = gl_ModelViewProjection \\* gl_Vertex;\n"
              "                  ^\n"
              "pair/kolor.vert:5:19: note: did you mean 'gl_ModelViewProjectionMatrix'\\?\n"},
        Mistake{"GlNormall", "gl-normall.vert", "",
              "pair/kolor.vert:5:9: error: *\n"
              "    n = gl_Normall;\n"
              "        ^\n"
              "pair/kolor.vert:5:9: note: did you mean 'gl_Normal'\\?\n"},
        Mistake{"MisspeltLocal", "", "misspelt-local.frag",
              "pair/kolor.frag:5:20: error: *\n"
              "    gl_FragColor = color;\n"
              "                   ^\n"
              "pair/kolor.frag:5:20: note: did you mean 'colour'\\?\n"},
        Mistake{"MisspeltFunction", "", "misspelt-function.frag",
              "pair/kolor.frag:4:25: error: *\n"
              "    gl_FragColor = vec4(clmap(gl_Color.r, 0.0, 1.0));\n"
              "                        ^\n"
              "pair/kolor.frag:4:25: note: did you mean 'clamp'\\?\n"},
        Mistake{"Texture", "", "texture.frag",
              "pair/kolor.frag:5:20: error: *\n"
              "    gl_FragColor = texture(tex, gl_TexCoord\\[0\\].st);\n"
              "                   ^\n"
              "pair/kolor.frag:5:20: note: did you mean 'texture2D'\\? GLSL 1.10 names each lookup after its sampler's type, here a sampler2D\n"},
        Mistake{"Modulo", "", "modulo.frag",
              "pair/kolor.frag:4:33: error: *\n"
              "    int i = int(gl_FragCoord.x) % 2;\n"
              "                                ^\n"
              "pair/kolor.frag:4:33: note: GLSL 1.10 and 1.20 have no '%': write 'mod(a, b)', which takes floats\n"},
        Mistake{"ArrayConstructor", "", "array-constructor.frag",
              "pair/kolor.frag:4:18: error: *\n"
              "    float a\\[2\\] = float\\[2\\](0.5, 1.0);\n"
              "                 ^\n"
              "pair/kolor.frag:1:1: note: put '#version 120' on the first line: GLSL 1.20 has it\n"
              "// An array constructor in GLSL 1.10.\n"
              "^\n"
              "pair/kolor.frag:4:18: note: or, in GLSL 1.10, give each element its value: write 'float a\\[2\\]; a\\[0\\] = 0.5; a\\[1\\] = 1.0;'\n"
              "    float a\\[2\\] = float\\[2\\](0.5, 1.0);\n"
              "                 ^\n"},
        Mistake{"UniformInitialiser", "", "uniform-initialiser.frag",
              "pair/kolor.frag:2:19: error: *\n"
              "uniform float k = 0.5;\n"
              "                  ^\n"
              "pair/kolor.frag:1:1: note: put '#version 120' on the first line: GLSL 1.20 has it\n"
              "// A uniform with an initialiser in GLSL 1.10.\n"
              "^\n"},
        Mistake{"MatrixCast", "matrix-cast.vert", "",
              "pair/kolor.vert:4:14: error: *\n"
              "    mat3 m = mat3(gl_ModelViewMatrix);\n"
              "             ^\n"
              "pair/kolor.vert:1:1: note: put '#version 120' on the first line: GLSL 1.20 has it\n"
              "// A matrix made from a matrix in GLSL 1.10.\n"
              "^\n"},
        Mistake{"OutWithoutVersion", "out-without-version.vert", "",
              "pair/kolor.vert:2:1: error: *\n"
              "out vec4 c;\n"
              "^\n"
              "pair/kolor.vert:2:1: note: GLSL 1.10 and 1.20 say 'varying' here; or put '#version 130' on the first line, which has 'out'\n"},
        Mistake{"InWithoutVersion", "", "in-without-version.frag",
              "pair/kolor.frag:2:1: error: *\n"
              "in vec4 c;\n"
              "^\n"
              "pair/kolor.frag:2:1: note: GLSL 1.10 and 1.20 say 'varying' here; or put '#version 130' on the first line, which has 'in'\n"},
        Mistake{"Precision", "", "precision.frag",
              "pair/kolor.frag:1:1: error: *\n"
              "precision mediump float;\n"
              "^\n"
              "pair/kolor.frag:1:1: note: GLSL before 1.30 has no 'precision', which is OpenGL ES's: leave the line out\n"},
        Mistake{"ByteOrderMark", "", "byte-order-mark.frag",
              "pair/kolor.frag:1:1: error: *\n"
              "\xEF\xBB\xBF" "void main()\n"
              "^\n"
              "pair/kolor.frag:1:1: note: the file begins with a UTF-8 byte order mark (bytes EF BB BF), which GLSL does not allow: save it without one\n"},
        Mistake{"EmptyFile", "", "empty.frag",
              "pair/kolor.frag:1:1: error: *\n"
              "pair/kolor.frag:1:1: note: the file is empty: a shader needs at least its main, as 'void main() { gl_FragColor = gl_Color; }'\n"},
        Mistake{"CoreProfile", "core-profile.vert", "",
              "pair/kolor.vert:1:14: error: '#version 330 core' is the core profile, which has none of the compatibility built-ins used here: gl_FrontColor, gl_Color, gl_ModelViewProjectionMatrix and gl_Vertex\n"
              "#version 330 core\n"
              "             ^\n"
              "pair/kolor.vert:1:14: note: write '#version 330 compatibility' (kolory's context has them), or '#version 120'\n"},
        Mistake{"CompatibilityProfile", "compatibility-profile.vert", "", ""},
        Mistake{"Recursion", "", "recursion.frag",
              "pair/kolor.frag:4:26: error: *\n"
              "    return x < 1.0 \\? x : f(x - 1.0);\n"
              "                         ^\n"
              "pair/kolor.frag:4:26: note: 'f' calls itself here\n"},
        Mistake{"VaryingMisspelt", "varying-normal.vert", "varying-normall.frag",
              "pair/kolor.frag:2:14: error: cannot link: *\n"
              "varying vec3 normall;\n"
              "             ^\n"
              "pair/kolor.vert:2:14: note: 'normal' is written here; did you mean it\\?\n"
              "varying vec3 normal;\n"
              "             ^\n"
              "pair/kolor.frag:2:14: note: a varying has one name in both files: write 'normal' for 'normall' here and where it is used, the name kolor.vert gives it\n"
              "varying vec3 normall;\n"
              "             ^\n"},
        Mistake{"VaryingTypesDiffer", "varying-normal.vert", "varying-vec4-normal.frag",
              "pair/kolor.frag:2:9: error: cannot link: *\n"
              "varying vec4 normal;\n"
              "        ^\n"
              "pair/kolor.vert:2:9: note: 'normal' is declared here as vec3\n"
              "varying vec3 normal;\n"
              "        ^\n"
              "pair/kolor.frag:2:9: note: a varying has one type in both files: write 'vec3' here, or 'vec4' in kolor.vert, whichever the value is\n"
              "varying vec4 normal;\n"
              "        ^\n"},
        Mistake{"UniformTypesDiffer", "uniform-float.vert", "uniform-vec2.frag",
              "pair/kolor.vert:2:9: error: cannot link: *\n"
              "uniform float k;\n"
              "        ^\n"
              "pair/kolor.frag:2:9: note: 'k' is declared here as vec2\n"
              "uniform vec2 k;\n"
              "        ^\n"
              "pair/kolor.vert:2:9: note: a uniform has one type in both files: write 'vec2' here, or 'float' in kolor.frag, whichever the value is\n"
              "uniform float k;\n"
              "        ^\n"},
        Mistake{"NoMain", "", "no-main.frag",
              "pair/kolor.frag:3:6: error: cannot link: *\n"
              "vec4 shade()\n"
              "     ^\n"
              "pair/kolor.frag:3:6: note: a shader begins at its main: add 'void main() { gl_FragColor = shade(); }' at the end\n"},
        Mistake{"NoFunction", "", "no-function.frag",
              "pair/kolor.frag:1:1: error: cannot link: *\n"
              "// Declares a varying and nothing else.\n"
              "^\n"
              "pair/kolor.frag:1:1: note: a shader begins at its main: add 'void main() { gl_FragColor = gl_Color; }' at the end\n"},
        Mistake{"NoPosition", "no-position.vert", "",
              "pair/kolor.vert:10:1: error: cannot link: *\n"
              "}\n"
              "^\n"
              "pair/kolor.vert:10:1: note: write 'gl_Position = ftransform();' here, before main's '}'\n"},
        Mistake{"LineDirective", "", "line-directive.frag",
              "pair/kolor.frag:5:20: error: *\n"
              "    gl_FragColor = typo;\n"
              "                   ^\n"},
        Mistake{"ControlCharacters", "", "control-characters.frag",
              "pair/kolor.frag:4:39: error: *\n"
              "    /\\* <U+001B>\\[31mred<U+001B>\\[0m \\*/ gl_FragColor = typo;\n"
              "                                                    ^\n"}),
    [](const auto& info) { return std::string(info.param.name); });

/* One typo gives one error; --all shows every line the driver wrote, those that follow from
   it too, with the same first error and note. */
TEST_F(CheckTest, AllShowsTheErrorsThatFollowFromOne)
{
    // The name contains '/', so place takes it from rules/folding under the fixtures directory and
    // not from shaders.
    place({"pair/kolor.vert", "rules/folding/typo-in-a-call.vert"});
    place({"pair/kolor.frag", "rules/folding/typo-in-a-call.frag"});
    // Keeps the first lines of errors and drops notes, source lines and carets. The colons and
    // spaces around the word are part of the search, so a source line that merely mentions an
    // error is not counted.
    auto errors = [](const std::string& out) {
        std::vector<std::string> found;
        for (const std::string& line : lines(out)) {
            if (line.find(": error: ") != std::string::npos)
                found.push_back(line);
        }
        return found;
    };
    // The default run, whose result is the base for the comparison: the same files are then
    // checked again with --all, with nothing placed in between.
    std::string folded = check({"pair"});
    EXPECT_EQ(child.status, 1);
    // Run second and kept in a separate string. Its status is tested as well, since showing more
    // lines must not change the verdict.
    std::string all = check({"--all", "pair"});
    EXPECT_EQ(child.status, 1);
    std::vector<std::string> one = errors(folded), every = errors(all);
    // An assertion that ends the test, because one.front() below needs an element. The count must
    // be exactly one: the errors that follow from the typo are folded into it.
    ASSERT_EQ(one.size(), 1U) << folded;
    EXPECT_GT(every.size(), 2U) << all;
    // The first error must be the same line in both runs, so that --all adds to the report without
    // moving or rewording what the default one begins with.
    EXPECT_EQ(every.front(), one.front()) << all;
    // A plain search, not a pattern, so the question mark is written without the backslashes that
    // the tables need.
    EXPECT_NE(all.find("note: did you mean 'gl_Normal'?"), std::string::npos) << all;
}

// A very long identifier makes the driver's message and the quoted source line very long too. The
// test asks that the report still begins with the error in full form and still ends with the
// summary, with nothing lost around the long text.
TEST_F(CheckTest, KeepsEveryLineOfAPairWithAHugeLine)
{
    for (const File& file : validPair)
        place(file);
    // Placed once, outside the loop, because a second copy to the same path would throw. It also
    // creates the directory huge, which the stream below needs, as opening a file does not create
    // its parents.
    place({"huge/kolor.frag", "passthrough.frag"});
    // Two sizes, so that a limit which the smaller line stays under can still be met by the larger
    // one, of a million characters.
    for (size_t length : {50000, 1000000}) {
        // A temporary stream: it is closed at the end of the statement, so the file is complete
        // before the checker starts. Opening it truncates the file, which lets the second turn
        // replace the first turn's shader.
        std::ofstream(fs::path(dir) / "huge/kolor.vert")
            << "void main()\n{\n    gl_FrontColor = vec4(" << std::string(length, 'a')
            << ");\n    gl_Position = ftransform();\n}\n";
        // The valid pair goes along so that the run covers two directories and ends with a summary
        // line.
        std::string out = check({"pair", "huge"});
        std::vector<std::string> got = lines(out);
        // Stops here if the error and the summary are not both there: front and back below would
        // otherwise name the same line, or none.
        ASSERT_GE(got.size(), 2U) << length;
        // Compares the first 31 characters, the length of the expected text, and leaves the long
        // rest alone. The column follows from the line: four spaces, "gl_FrontColor", " = " and
        // "vec4(" make 25 characters, so the identifier starts at 26.
        EXPECT_EQ(got.front().compare(0, 31, "huge/kolor.vert:3:26: error: `a"), 0) << length;
        // The last line has to be the summary in full, which shows that the output was not cut off
        // after the long line.
        EXPECT_EQ(got.back(), "kolory-check: 1 of 2 pairs would not build: huge") << length;
        EXPECT_EQ(child.status, 1) << length;
    }
}

/* kolory-check started by the shell with its standard output redirected by REDIRECTION. */
struct Redirected {
    // Ends the test's name, so it follows the rules given for Pairs.
    const char* name;
    // Shell syntax, pasted unquoted after the command, so that the shell acts on it before the
    // checker starts.
    const char* redirection;
    // Compared exactly, with its newline, and not as a pattern.
    const char* error;  // on stderr
};

void PrintTo(const Redirected& c, std::ostream* os) { *os << c.name; }

// Its tests start the checker through a shell and read its standard error, so they use place from
// CheckTest but not check, which would demand that standard error be empty.
class LostOutputTest : public CheckTest, public ::testing::WithParamInterface<Redirected> {};

// A report that cannot be written must not pass for a verdict: the pair has an error, which alone
// would give 1, yet the run must end with 2 and say why on standard error.
TEST_P(LostOutputTest, IsReportedWithStatusTwo)
{
    // A faulty vertex shader, so that there is a report to write. A valid pair prints nothing, and
    // the loss of nothing would not show.
    place({"pair/kolor.vert", "typo.vert"});
    place({"pair/kolor.frag", "passthrough.frag"});
    // The argument after the script becomes $0, so the checker's path needs no quoting inside the
    // script. The shell runs, for example, exec "$0" pair >/dev/full. With exec the checker takes
    // the shell's place, so the status and the standard error read below are its own.
    child = startChild("/bin/sh", dir,
                       {"-c", std::string("exec \"$0\" pair ") + GetParam().redirection, CHECK_EXE},
                       {});
    ASSERT_TRUE(waitChild(child, deadlineMs));
    EXPECT_EQ(childStderr(child), GetParam().error);
    // 2 stands for a run that could not do its work, as opposed to 1 for a pair that would not
    // build, so a caller can tell the two apart.
    EXPECT_EQ(child.status, 2);
}

// On Linux /dev/full opens normally and fails each write with "No space left on device", so the
// error shows up when the report is written out. With >&- the checker starts with no descriptor 1
// at all, which has a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Stdout, LostOutputTest,
    ::testing::Values(
        Redirected{"FullDevice", ">/dev/full",
                   "kolory-check: cannot write its report: No space left on device\n"},
        Redirected{"Closed", ">&-",
                   "kolory-check: cannot write its report: standard output is closed\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Four runs in one directory, each overwriting child, so every status is tested before the next
// run starts.
TEST_F(CheckTest, AnswersItsOptionsAsACommandLineTool)
{
    std::string out = check({"--help"});
    // Compares the first 20 characters, the length of the text with its final space, so the
    // wording of the rest of the help can change freely.
    EXPECT_EQ(out.compare(0, 20, "usage: kolory-check "), 0) << out;
    EXPECT_EQ(child.status, 0);

    // No pair has been placed yet, so this also shows that --renderer answers without any shader
    // files.
    out = check({"--renderer"});
    EXPECT_TRUE(matchesLines("renderer: *\nversion: *\nthrough: EGL surfaceless (libEGL_*.so*)\n", out))
        << out;
    EXPECT_EQ(child.status, 0);

    // A directory may have an option's name after "--".
    place({"--help/kolor.vert", "passthrough.vert"});
    // The typo makes the run print something that names the directory. With a valid pair, silence
    // would not tell a checked directory from an ignored one.
    place({"--help/kolor.frag", "typo.frag"});
    out = check({"--", "--help"});
    // The pattern covers three lines: the diagnostic, the quoted source line and a line that ends
    // in the caret.
    EXPECT_TRUE(matchesLines("--help/kolor.frag:4:20: error: *\n*\n*^\n", out)) << out;
    EXPECT_EQ(child.status, 1);

    // Started directly, since check would fail on the message that an unknown option puts on
    // standard error.
    child = startChild(CHECK_EXE, dir, {"--bogus", "pair"}, {});
    ASSERT_TRUE(waitChild(child, deadlineMs));
    EXPECT_EQ(childStdout(child), "");
    // at throws when there is no line, which fails the test cleanly where operator[] would read
    // past the end. Just the first line is compared, so more help may follow it.
    EXPECT_EQ(lines(childStderr(child)).at(0), "kolory-check: unknown option '--bogus'");
    // A wrong command line ends with 2, like other runs that give no verdict on a pair.
    EXPECT_EQ(child.status, 2);
}

// Takes away the driver in two ways, by an EGL vendor file that does not exist and by an OpenGL
// version that is too low. Each time the checker must end with 2, though the pair itself is valid
// and would give 0.
TEST_F(CheckTest, WithoutAContextSaysSoInOneLineAndEndsWithStatusTwo)
{
    for (const File& file : validPair)
        place(file);
    // No EGL vendor at all: what a machine without Mesa's EGL looks like to the checker.
    std::string out = check({"pair"}, {"__EGL_VENDOR_LIBRARY_FILENAMES=" + dir + "/none.json"});
    // In the default format the reason is part of standard output; check has already made sure
    // that standard error is empty.
    EXPECT_TRUE(matchesLines("kolory-check: cannot check: *\n", out)) << out;
    EXPECT_EQ(child.status, 2);

    // A report for tools is not begun, so that no tool reads half a document: the line that
    // says why goes to stderr.
    for (const char* format : {"json", "sarif"}) {
        // Started directly and not through check, because for these formats the reason is expected
        // on standard error.
        child = startChild(CHECK_EXE, dir, {"--format", format, "pair"},
                           {"__EGL_VENDOR_LIBRARY_FILENAMES=" + dir + "/none.json"});
        ASSERT_TRUE(waitChild(child, deadlineMs));
        // Must be wholly empty: even an opening bracket would be the start of a document that a
        // tool fails to parse.
        EXPECT_EQ(childStdout(child), "") << format;
        EXPECT_TRUE(matchesLines("kolory-check: cannot check: *\n", childStderr(child))) << format;
        EXPECT_EQ(child.status, 2) << format;
    }

    // A driver that gives less than OpenGL 2.0, where kolory would refuse to start.
    out = check({"pair"}, {"MESA_GL_VERSION_OVERRIDE=1.5"});
    // Checked for its own wording, so that a context which is too old is told apart from one that
    // could not be made.
    EXPECT_TRUE(matchesLines("kolory-check: cannot check: no OpenGL 2.0 *\n", out)) << out;
    EXPECT_EQ(child.status, 2);
}

/* The pairs of one call, in whatever the child that runs the driver makes of them. */
struct Batch {
    // Ends the test's name in both suites that use this type, so it follows the rules given for
    // Pairs.
    const char* name = "";
    std::vector<File> files;
    // Passed to the checker in this order, which the report follows. DriverCrashTest also works
    // out the expected text from the names: "deep" at the start means a pair that crashes the
    // driver, "bad" one with the fragment typo, and another name a pair that prints nothing. A
    // pair added to its table has to be named to suit.
    std::vector<std::string> dirs;
};

void PrintTo(const Batch& c, std::ostream* os) { *os << c.name; }

// Shares the Batch type with ToolFormatTest further down but has a table of its own, since its
// expected output depends on how the directories are named.
class DriverCrashTest : public CheckTest, public ::testing::WithParamInterface<Batch> {};

// Builds the expected report from the directory names and compares it with the real one. A crash
// in one pair must cost the verdict on that pair alone, with the pairs after it still checked and
// reported in their places.
TEST_P(DriverCrashTest, IsReportedWithStatusTwoAndTheOtherPairsAreStillChecked)
{
    for (const File& file : GetParam().files)
        place(file);
    // Not through check, whose demand for an empty standard error a sanitized build could not meet
    // here.
    child = startChild(CHECK_EXE, dir, GetParam().dirs, {});
    ASSERT_TRUE(waitChild(child, deadlineMs)) << "kolory-check did not end";
    // A sanitized build reports the driver's stack overflow itself, on stderr and by status.
    std::string expected;
    // Collected in the order of the arguments, which is the order in which the summary line has to
    // name them.
    std::vector<std::string> bad;
    // Appends the lines of each pair in the order given, so the comparison also proves that the
    // report keeps that order. A good pair adds nothing, as it prints nothing.
    for (const std::string& pair : GetParam().dirs) {
        // Compares the first four characters, so that "deep1" and "deep2" count as well as "deep".
        if (pair.compare(0, 4, "deep") == 0) {
            expected += pair + "/kolor.frag:1:1: error: cannot check: the OpenGL driver * while "
                               "compiling this file, so nothing is known of it\n";
        } else if (pair.compare(0, 3, "bad") == 0) {
            // Three lines as a pattern: the error, the quoted source line and the line that ends
            // in the caret.
            expected += pair + "/kolor.frag:4:20: error: *fragmentTypo*\n*\n*^\n";
            bad.push_back(pair);
        }
    }
    // Joins names as the summary does: the separator is written only once something precedes it,
    // so "deep1" and "deep2" give "deep1, deep2" and a single name stands alone.
    auto listed = [](const std::vector<std::string>& names) {
        std::string out;
        for (const std::string& name : names)
            out += (out.empty() ? "" : ", ") + name;
        return out;
    };
    size_t crashes = 0;
    std::vector<std::string> deep;
    for (const std::string& pair : GetParam().dirs) {
        if (pair.compare(0, 4, "deep") == 0)
            deep.push_back(pair);
    }
    crashes = deep.size();
    // Counts the pairs of the whole call, the crashed ones included, as both summary lines give
    // their number out of this total.
    std::string total = std::to_string(GetParam().dirs.size());
    if (!bad.empty())
        expected += "kolory-check: " + std::to_string(bad.size()) + " of " + total +
                    " pairs would not build: " + listed(bad) + "\n";
    // Comes after the line about pairs that would not build. For the batch FirstAndTwiceInARow the
    // two lines read "1 of 4 pairs would not build: bad" and "2 of 4 pairs could not be checked:
    // deep1, deep2".
    expected += "kolory-check: " + std::to_string(crashes) + " of " + total +
                " pairs could not be checked: " + listed(deep) + "\n";
    std::string out = childStdout(child);
    EXPECT_TRUE(matchesLines(expected, out)) << "expected:\n" << expected << "observed:\n" << out;
    // The batches hold a pair with a typo as well, which alone would give 1, so this shows that a
    // pair left unchecked outweighs one that would not build.
    EXPECT_EQ(child.status, 2);
}

// The first batch has a crash with a checked pair on either side. The second begins with one,
// before any pair has succeeded, and has another straight after it, so the checker must be able to
// carry on more than once in a run.
INSTANTIATE_TEST_SUITE_P(
    Calls, DriverCrashTest,
    ::testing::Values(
        Batch{"BetweenTwoPairs",
              {{"good/kolor.vert", "passthrough.vert"}, {"good/kolor.frag", "passthrough.frag"},
               {"deep/kolor.vert", "passthrough.vert"}, {"deep/kolor.frag", deepExpression},
               {"bad/kolor.vert", "passthrough.vert"}, {"bad/kolor.frag", "typo.frag"}},
              {"good", "deep", "bad"}},
        Batch{"FirstAndTwiceInARow",
              {{"deep1/kolor.vert", "passthrough.vert"}, {"deep1/kolor.frag", deepExpression},
               {"deep2/kolor.vert", "passthrough.vert"}, {"deep2/kolor.frag", deepExpression},
               {"bad/kolor.vert", "passthrough.vert"}, {"bad/kolor.frag", "typo.frag"},
               {"good/kolor.vert", "passthrough.vert"}, {"good/kolor.frag", "passthrough.frag"}},
              {"deep1", "deep2", "bad", "good"}}),
    [](const auto& info) { return std::string(info.param.name); });

/* A signal that ends the checker ends the child that checks for it first: when the checker has
   ended, nothing of it runs on. */
TEST_F(CheckTest, EndedBySigtermLeavesNoChildRunning)
{
    // Many pairs, so that the checker still has work left when the signal arrives. Had it finished
    // by then, its status would be that of a normal end and the test would fail.
    std::vector<std::string> dirs;
    for (int i = 0; i < 400; ++i) {
        // name, vert and frag are variables because File stores pointers: the text has to live
        // until place has returned.
        const std::string name = "pair" + std::to_string(i);
        const std::string vert = name + "/kolor.vert", frag = name + "/kolor.frag";
        place({vert.c_str(), "passthrough.vert"});
        place({frag.c_str(), "passthrough.frag"});
        dirs.push_back(name);
    }
    // Started without check, which would wait for the end, while this test has to act on the
    // running process.
    child = startChild(CHECK_EXE, dir, dirs, {});
    ASSERT_GT(child.pid, 0);
    // No process has this number, so the loop below can tell whether a child has been seen.
    pid_t checking = -1;
    // Asks again until the checker has a descendant, as the child appears some time after the
    // start. If there are several, the last one listed is kept. The number has to be noted now:
    // once the checker has ended, its descendants can no longer be found through it.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& [pid, comm] : descendants(child.pid))
                checking = pid;
            return checking > 0;
        },
        deadlineMs))
        << "kolory-check started no child";
    // Sent to the checker alone and not to a process group, so if its child ends too, that is not
    // the work of this signal reaching it directly.
    kill(child.pid, SIGTERM);
    ASSERT_TRUE(waitChild(child, deadlineMs)) << "kolory-check did not end";
    // 128 plus the signal's number, the way shells report such an end: SIGTERM is 15, so 143.
    EXPECT_EQ(child.status, 128 + SIGTERM);
    // Signal 0 delivers nothing and just tests whether the process exists, so -1 means that it is
    // gone. A process that has ended but has not been reaped still exists for this call, so the
    // child must have been collected too.
    EXPECT_EQ(kill(checking, 0), -1) << "its child " << checking << " still runs";
}

/* The diagnostic lines of the default format, FILE:LINE:COLUMN: SEVERITY: MESSAGE, without the
   source lines and carets that follow them. */
std::vector<std::string> diagnosticLines(const std::string& text)
{
    std::vector<std::string> found;
    for (const std::string& line : lines(text)) {
        // Without flags, * also matches '/', so a path with directories fits. The digit straight
        // after each colon keeps out the summary, "kolory-check: 1 of 3 pairs ...", where a space
        // follows the colon, and the three words keep out source lines.
        if (fnmatch("*:[0-9]*:[0-9]*: error: *", line.c_str(), 0) == 0 ||
            fnmatch("*:[0-9]*:[0-9]*: warning: *", line.c_str(), 0) == 0 ||
            fnmatch("*:[0-9]*:[0-9]*: note: *", line.c_str(), 0) == 0)
            found.push_back(line);
    }
    return found;
}

// Each diagnostic and each of its notes as the default format writes its first line.
const char* const jsonAsLines =
    ".pairs[].diagnostics[] | \"\\(.file):\\(.line):\\(.column): \\(.severity): \\(.message)\","
    " (.notes[] | \"\\(.file):\\(.line):\\(.column): note: \\(.message)\")";
// The comma makes jq print a result and then its notes, which is the order of the text format. The
// ? after relatedLocations[] lets a result without notes pass, where iterating over a missing list
// would be an error and end jq with a failure.
const char* const sarifAsLines =
    ".runs[].results[] | (.locations[0].physicalLocation | \"\\(.artifactLocation.uri):"
    "\\(.region.startLine):\\(.region.startColumn)\") + \": \\(.level): \\(.message.text)\","
    " (.relatedLocations[]? | (.physicalLocation | \"\\(.artifactLocation.uri):"
    "\\(.region.startLine):\\(.region.startColumn)\") + \": note: \\(.message.text)\")";

// Runs the same pairs in several formats and reduces each report to the lines of the default one,
// so that the formats can be compared as plain lists. report writes a file into the working
// directory, and jq reads it from there by its relative name.
class ToolFormatTest : public CheckTest, public ::testing::WithParamInterface<Batch> {
protected:
    /* The checker's report in FORMAT, kept in a file, and its status. */
    std::string report(const std::string& format, int* status)
    {
        // The "--" ends the options, so a directory's name cannot be taken for one.
        std::vector<std::string> args{"--format", format, "--"};
        args.insert(args.end(), GetParam().dirs.begin(), GetParam().dirs.end());
        std::string out = check(args);
        *status = child.status;
        // Written by a temporary stream that is closed at the end of the statement, so that the
        // file is complete when jq or the validator opens it.
        std::ofstream(fs::path(dir) / ("report." + format), std::ios::binary) << out;
        return "report." + format;
    }

    /* What jq makes of FILE with the FILTER, line by line. */
    std::vector<std::string> jq(const std::string& filter, const std::string& file)
    {
        // A local Child, so that the fixture's child keeps describing the checker. env looks jq up
        // in PATH, and -r prints strings without JSON quotes and escapes, which lets them be
        // compared with the checker's own text.
        Child reader = startChild("/usr/bin/env", dir, {"jq", "-r", filter, file}, {});
        EXPECT_TRUE(waitChild(reader, deadlineMs)) << "jq did not end";
        // A report that is not well-formed JSON shows up here, as jq then ends with a status other
        // than 0.
        EXPECT_EQ(reader.status, 0) << "jq cannot read " << file << ": " << childStderr(reader);
        return lines(childStdout(reader));
    }
};

// Takes the default format as the reference and asks that the other two hold the same diagnostics
// and notes, with the same places and words, in the same order, and end with the same status.
TEST_P(ToolFormatTest, JsonAndSarifHoldEveryDiagnosticAtItsPlace)
{
    for (const File& file : GetParam().files)
        place(file);
    std::vector<std::string> args{"--"};
    args.insert(args.end(), GetParam().dirs.begin(), GetParam().dirs.end());
    std::string text = check(args);
    // The text run's status is saved now, as each report runs the checker again and overwrites
    // child. The other two start at -1, which no run ends with, so a status that was never set
    // cannot pass for a match.
    int textStatus = child.status, jsonStatus = -1, sarifStatus = -1;
    std::vector<std::string> expected = diagnosticLines(text);
    // Stops if the pairs gave no diagnostics, since two empty lists would be equal and prove
    // nothing.
    ASSERT_FALSE(expected.empty()) << text;
    // Compared before the loop below rewrites expected: JSON holds file names as they are, SARIF
    // holds them as URIs.
    EXPECT_EQ(jq(jsonAsLines, report("json", &jsonStatus)), expected) << text;
    // SARIF names a file by a URI, in which a byte that is not a letter, a digit or one of
    // "-._~/" is written %XX.
    for (std::string& line : expected) {
        std::string uri;
        // Takes the part before the first colon as the file name, so no directory in the table may
        // have a colon in its name. It goes byte by byte, so a UTF-8 letter of two bytes becomes
        // two escapes.
        for (char c : line.substr(0, line.find(':'))) {
            // The cast is needed because isalnum is undefined for negative values, which the bytes
            // of UTF-8 letters are where char is signed.
            if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~/", c)) {
                uri += c;
            } else {
                // Room for the percent sign, two hexadecimal digits and the terminator.
                char escape[4];
                // Without the cast a byte above 7F could be widened as a negative int and print as
                // eight digits, cut off by the buffer. With it, 'ż', the bytes C5 BC, becomes
                // %C5%BC, and a space becomes %20.
                std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
                uri += escape;
            }
        }
        // Adds the old line from its first colon on, with place, severity and message unchanged,
        // so that only the file name is rewritten.
        line = uri.append(line, line.find(':'), std::string::npos);
    }
    EXPECT_EQ(jq(sarifAsLines, report("sarif", &sarifStatus)), expected) << text;
    // Read only now, after both calls of report have filled the variables in.
    EXPECT_EQ(jsonStatus, textStatus);
    EXPECT_EQ(sarifStatus, textStatus);
}

// Checks the report against the SARIF rules themselves, which the comparison with the text format
// cannot do. Where the validator is not installed, the test is skipped and does not fail.
TEST_P(ToolFormatTest, SarifPassesTheValidatorOfTheEcosystem)
{
    for (const File& file : GetParam().files)
        place(file);
    int status = -1;
    // The status is not tested here; the test above compares it with that of the default format.
    std::string sarif = report("sarif", &status);
    // scripts/deps test installs it with npm, where npm's registry can be reached.
    Child validator = startChild(
        "/bin/sh", dir,
        {"-c",
         "command -v sarif-multitool >/dev/null || { echo 'sarif-multitool is not installed: "
         "scripts/deps test installs it with npm, which could not reach its registry'; exit 3; }; "
         "exec sarif-multitool validate --output validation.sarif \"$0\"",
         sarif},
        {});
    ASSERT_TRUE(waitChild(validator, deadlineMs)) << "the validator did not end";
    // Decides by the result file and not by the status: the script's exit 3 leaves no such file,
    // while a validator that ran and found faults has written one and must not be skipped.
    if (!fs::exists(fs::path(dir) / "validation.sarif"))
        GTEST_SKIP() << "no SARIF validator here: " << childStdout(validator)
                     << childStderr(validator);
    // The validator's own result is a SARIF file as well, so jq can read it. Findings below the
    // level of an error are left out and do not fail the test.
    std::vector<std::string> errors =
        jq(".runs[].results[] | select(.level == \"error\") | .message.text",
           "validation.sarif");
    EXPECT_TRUE(errors.empty()) << childStdout(validator);
    EXPECT_EQ(validator.status, 0) << childStdout(validator);
}

// NotesInBothFiles has a compile error and a link error whose notes point into either file. In
// UnreadableWarnedAndNonAscii, dir has a directory for its kolor.vert and no kolor.frag, warn
// gives a warning without failing, and the last name has spaces and non-ASCII letters, which make
// the URI escapes differ from the plain names.
INSTANTIATE_TEST_SUITE_P(
    Calls, ToolFormatTest,
    ::testing::Values(
        Batch{"NotesInBothFiles",
              {{"typo/kolor.vert", "passthrough.vert"}, {"typo/kolor.frag", "mistakes/gl-colour.frag"},
               {"link/kolor.vert", "mistakes/varying-normal.vert"},
               {"link/kolor.frag", "mistakes/varying-normall.frag"},
               {"good/kolor.vert", "passthrough.vert"}, {"good/kolor.frag", "passthrough.frag"}},
              {"typo", "link", "good"}},
        Batch{"UnreadableWarnedAndNonAscii",
              {{"dir/kolor.vert", directory},
               {"warn/kolor.vert", "passthrough.vert"}, {"warn/kolor.frag", "uninitialised.frag"},
               {"zażółć gęślą/kolor.vert", "passthrough.vert"},
               {"zażółć gęślą/kolor.frag", "mistakes/misspelt-local.frag"}},
              {"dir", "warn", "zażółć gęślą"}}),
    [](const auto& info) { return std::string(info.param.name); });

// KOLORY_VERSION is a macro set outside this test. The output is compared exactly, so nothing may
// stand beside the name and the version.
TEST_F(CheckTest, SaysItsVersionFromTheProject)
{
    std::string out = check({"--version"});
    EXPECT_EQ(out, std::string("kolory-check ") + KOLORY_VERSION + "\n");
    EXPECT_EQ(child.status, 0);
}

}  // namespace
