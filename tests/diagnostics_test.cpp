// The log parser of kolory-check: one line in each driver's format, and what it becomes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "output.h"
#include "text.h"

namespace {

// One row of the driver table: a log as the driver writes it and the whole text expected from it,
// excerpt and caret included.
struct Line {
    const char* name;
    const char* log;
    // Compared in full, so a row also fixes what must not appear, such as an excerpt for a line
    // that the source does not have.
    const char* expected;
};

// GoogleTest finds this by the argument's type and prints the row's name in a failure, not the
// bytes of its pointers.
void PrintTo(const Line& c, std::ostream* os) { *os << c.name; }

/* Line 2 is indented with a tab and has a run of blanks and a comment inside. */
const char* const source =
    "void main()\n"
    "\tgl_FragColor =  /* c */ vec4(typo);\n"
    "}\n";

class LogLineTest : public ::testing::TestWithParam<Line> {};

// The first shader is the one that the log is about and the second is its partner; the flag in
// each is true for the vertex shader. In the expected text the caret line repeats the tab that the
// source line starts with, so the caret stands under its column at any tab width.
TEST_P(LogLineTest, BecomesTheCompilersForm)
{
    // Every line of the log, so that each is seen as the driver wrote it.
    EXPECT_EQ(formatCompileLog({"d/kolor.frag", source, false}, {"d/kolor.vert", "", true},
                               GetParam().log, true),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, LogLineTest,
    ::testing::Values(
        // Mesa's compiler counts on preprocessed text: " gl_FragColor = vec4(typo)".
        Line{"MesaError", "0:2(22): error: `typo' undeclared\n",
             "d/kolor.frag:2:31: error: `typo' undeclared\n"
             "\tgl_FragColor =  /* c */ vec4(typo);\n"
             "\t                             ^\n"},
        Line{"MesaWarning", "0:2(17): warning: something\n",
             "d/kolor.frag:2:26: warning: something\n"
             "\tgl_FragColor =  /* c */ vec4(typo);\n"
             "\t                        ^\n"},
        Line{"MesaOnTheRunOfBlanks", "0:2(1): error: here\n",
             "d/kolor.frag:2:1: error: here\n"
             "\tgl_FragColor =  /* c */ vec4(typo);\n"
             "^\n"},
        // Its preprocessor counts on the file itself.
        Line{"MesaPreprocessor", "0:2(17): preprocessor error: bad\n",
             "d/kolor.frag:2:17: error: bad\n"
             "\tgl_FragColor =  /* c */ vec4(typo);\n"
             "\t               ^\n"},
        Line{"MesaSamePlaceTwice", "0:1(1): error: one\n0:1(1): error: two\n",
             "d/kolor.frag:1:1: error: one\nvoid main()\n^\nd/kolor.frag:1:1: error: two\n"},
        Line{"MesaBeyondTheLastLine", "0:9(1): error: syntax error, unexpected end of file\n",
             "d/kolor.frag:9:1: error: syntax error, unexpected end of file\n"},
        Line{"MesaLineZero", "0:0(0): error: no version\n",
             "d/kolor.frag:1:1: error: no version\nvoid main()\n^\n"},
        Line{"NvidiaError", "0(2) : error C1008: undefined variable \"typo\"\n",
             "d/kolor.frag:2:2: error: C1008: undefined variable \"typo\"\n"
             "\tgl_FragColor =  /* c */ vec4(typo);\n"
             "\t^\n"},
        Line{"NvidiaWarning", "0(3) : warning C7050: \"x\" might be used before being initialized",
             "d/kolor.frag:3:1: warning: C7050: \"x\" might be used before being initialized\n}\n^\n"},
        Line{"NvidiaFatal", "0(1) : fatal error C9999: out of memory\n",
             "d/kolor.frag:1:1: error: C9999: out of memory\nvoid main()\n^\n"},
        Line{"AmdIntelError", "ERROR: 0:2: 'typo' : undeclared identifier\n",
             "d/kolor.frag:2:2: error: 'typo' : undeclared identifier\n"
             "\tgl_FragColor =  /* c */ vec4(typo);\n"
             "\t^\n"},
        Line{"AmdIntelWarning", "WARNING: 0:1: unused\r\n",
             "d/kolor.frag:1:1: warning: unused\nvoid main()\n^\n"},
        Line{"AmdSummaryPassesThrough",
             "ERROR: error(#273) 1 compilation errors.  No code generated\n",
             "d/kolor.frag:1:1: note: ERROR: error(#273) 1 compilation errors.  No code generated\n"
             "void main()\n^\n"},
        Line{"AmdHeaderPassesThrough",
             "Fragment shader failed to compile with the following errors:\n",
             "d/kolor.frag:1:1: note: Fragment shader failed to compile with the following errors:\n"
             "void main()\n^\n"},
        Line{"HugeLinePassesThrough", "0:12345678901(1): error: far\n",
             "d/kolor.frag:1:1: note: 0:12345678901(1): error: far\nvoid main()\n^\n"},
        Line{"EmptyLinesAddNothing", "\n\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

/* A line of any length is read without recursion. */
TEST(LongLogLineTest, MillionCharactersBecomeTheCompilersForm)
{
    // The length is in the quoted name, the part that a recursive matcher would take one character
    // at a time, using up the stack.
    std::string message = "`" + std::string(1000000, 'a') + "' undeclared";
    std::string out = formatCompileLog({"d/kolor.frag", source, false}, {"d/kolor.vert", "", true},
                                       "0:1(1): error: " + message, true);
    // Compared whole, so that a mismatch does not print a million characters.
    EXPECT_TRUE(out == "d/kolor.frag:1:1: error: " + message + "\nvoid main()\n^\n");
}

/* A driver's message and the source it is about, where no remedy fits. */
struct Unadvised {
    const char* name;
    const char* source;  // of a fragment shader
    // A single error in Mesa's form, so what decides is whether a remedy fits and not whether the
    // line can be parsed.
    const char* log;
};

void PrintTo(const Unadvised& c, std::ostream* os) { *os << c.name; }

class UnadvisedTest : public ::testing::TestWithParam<Unadvised> {};

// The log goes in without the flag that asks for each line, since that one turns lines it cannot
// place into notes. Looking for "error:" as well shows that the message itself came through, so an
// empty result cannot pass.
TEST_P(UnadvisedTest, GetsNoNote)
{
    std::string out = formatCompileLog({"d/kolor.frag", GetParam().source, false},
                                       {"d/kolor.vert", "varying vec3 normal;", true},
                                       GetParam().log);
    EXPECT_EQ(out.find("note:"), std::string::npos) << out;
    EXPECT_NE(out.find("error:"), std::string::npos) << out;
}

// Each row stops just short of a remedy. `zzz` has no similar name in the source. `aa` is one
// letter away from ab, ac, ad and ae alike, so no candidate stands out. The name of many letters
// is too long to be compared. Column 30 of the syntax error is the second '='. In the recursion
// row the log speaks of f(float), which the source does not define, so there is no place to point
// at.
INSTANTIATE_TEST_SUITE_P(
    Messages, UnadvisedTest,
    ::testing::Values(
        Unadvised{"NoNameIsNear", "void main() { gl_FragColor = vec4(zzz); }",
                  "0:1(36): error: `zzz' undeclared\n"},
        Unadvised{"FourNamesAreAsNear", "float ab, ac, ad, ae;\nvoid main() { gl_FragColor = vec4(aa); }",
                  "0:2(36): error: `aa' undeclared\n"},
        Unadvised{"TooLongToCorrect",
                  "void main() { gl_FragColor = vec4(aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa); }",
                  "0:1(36): error: `aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' undeclared\n"},
        Unadvised{"SyntaxErrorElsewhere", "void main() { gl_FragColor = = gl_Color; }",
                  "0:1(30): error: syntax error, unexpected '='\n"},
        Unadvised{"PrecisionInGlsl130", "#version 130\nprecision mediump float;\nvoid main() {}",
                  "0:2(1): error: syntax error, unexpected NEW_IDENTIFIER\n"},
        Unadvised{"ARecursionOfAFunctionNotFound", "void main() {}",
                  "0:0(0): error: function `float f(float)' has static recursion\n"},
        Unadvised{"AMessageOutsideTheTable", "void main() { discard; }",
                  "0:1(15): error: something else entirely\n"}),
    [](const auto& info) { return std::string(info.param.name); });

/* A driver's message, the source it is about and the note that the structure of the source
   gives, where the driver's words alone would give none. */
struct Advised {
    // Becomes the end of the test's name, so it has to be unique in the table and made of letters
    // and digits.
    const char* name;
    const char* source;  // of a fragment shader
    const char* log;
    // Compared as a whole line without its newline, so it fixes the place of the note as well as
    // its words.
    const char* note;    // the first note's line
};

void PrintTo(const Advised& c, std::ostream* os) { *os << c.name; }

class AdvisedTest : public ::testing::TestWithParam<Advised> {};

// Only the first note is compared, so a row does not fail over later ones. The last check applies
// to each row: a name that belongs to the other kind of shader must not bring advice about a core
// profile, whether the source states a profile or not.
TEST_P(AdvisedTest, GetsTheNoteOfItsStructure)
{
    std::string out = formatCompileLog({"d/kolor.frag", GetParam().source, false},
                                       {"d/kolor.vert", "varying vec3 normal;", true},
                                       GetParam().log);
    std::vector<std::string> got = lines(out);
    auto note = std::find_if(got.begin(), got.end(),
                             [](const std::string& l) { return l.find(": note: ") != std::string::npos; });
    // This has to be fatal: the next line dereferences `note`, which must not be end().
    ASSERT_NE(note, got.end()) << out;
    EXPECT_EQ(*note, GetParam().note) << out;
    EXPECT_EQ(out.find("core profile"), std::string::npos) << out;
}

// The note points at the expression to change, not at the place that the driver gave. For `float x
// = i` the driver says 26, where the declaration starts, and the note says 36, where `i` is. For
// the vec2 it moves from 15 to 30, and two components plus 0.0 and 1.0 make the four of a vec4. In
// the last row it moves from 44, the left operand, to `i` at 56; `i` is an ivec2, so the
// conversion is vec2(i) and not float(i).
INSTANTIATE_TEST_SUITE_P(
    Messages, AdvisedTest,
    ::testing::Values(
        Advised{"ABuiltinOfAnotherKindOfShader", "void main() { gl_Position = vec4(0.0); }",
                "0:1(15): error: `gl_Position' undeclared\n",
                "d/kolor.frag:1:15: note: 'gl_Position' is the vertex shader's: the fragment shader has none"},
        Advised{"ACompatibilityProfile",
                "#version 330 compatibility\nvoid main() { gl_Position = vec4(0.0); }",
                "0:2(15): error: `gl_Position' undeclared\n",
                "d/kolor.frag:2:15: note: 'gl_Position' is the vertex shader's: the fragment shader has none"},
        Advised{"IntThatIsNoLiteral", "void main() { int i = 1; float x = i; gl_FragColor = vec4(x); }",
                "0:1(26): error: initializer of type int cannot be assigned to variable of type float\n",
                "d/kolor.frag:1:36: note: write 'float(i)': GLSL 1.10 does not turn an int into a float"},
        Advised{"Vec2ForAVec4", "void main() { gl_FragColor = vec2(1.0); }",
                "0:1(15): error: value of type vec2 cannot be assigned to variable of type vec4\n",
                "d/kolor.frag:1:30: note: a vec4 needs 4 components and these give 2: write 'vec4(vec2(1.0), 0.0, 1.0)'"},
        Advised{"OperandsWithoutAnIntLiteral",
                "void main() { ivec2 i; gl_FragColor = vec4(vec2(1.0) * i, 0.0, 1.0); }",
                "0:1(44): error: could not implicitly convert operands to arithmetic operator\n",
                "d/kolor.frag:1:56: note: write 'vec2(i)': GLSL 1.10 does not turn an int into a float"}),
    [](const auto& info) { return std::string(info.param.name); });

/* Notes whose messages differ between Mesa's versions in ways that the table of pairs
   run on this machine's driver would not show. */
TEST(AdviceTest, ComesAfterTheCandidatesOfACall)
{
    // The three lines of the log make one diagnostic: the candidates are left out, and the note
    // follows the caret without an excerpt of its own. The driver's column 25 is the start of
    // `pow`; both the error and the note move to 34, the argument `2`, the only int in the call.
    EXPECT_EQ(formatCompileLog({"d/kolor.frag", "void main() { float x = pow(1.0, 2); }", false},
                               {"d/kolor.vert", "", true},
                               "0:1(25): error: no matching function for call to `pow(float, int)'; "
                               "candidates are:\n"
                               "0:1(25): error:    float pow(float, float)\n"
                               "0:1(25): error:    vec2 pow(vec2, vec2)\n"),
              "d/kolor.frag:1:34: error: no matching function for call to `pow(float, int)'; "
              "candidates are:\n"
              "void main() { float x = pow(1.0, 2); }\n"
              "                                 ^\n"
              "d/kolor.frag:1:34: note: write '2.0': pow takes floats in GLSL 1.10\n");
}

// The driver gives column 15, the start of the declaration, and the result 25, the start of the
// initializer. The brackets in the advice matter: `.xy` binds tighter than `+`, so without them it
// would apply to vec4(1.0) alone and the sum would still not be a vec2.
TEST(AdviceTest, TakesTheFirstComponentsOfABiggerVector)
{
    EXPECT_EQ(formatCompileLog({"d/kolor.frag", "void main() { vec2 uv = gl_Color + vec4(1.0); }", false},
                               {"d/kolor.vert", "", true},
                               "0:1(15): error: initializer of type vec4 cannot be assigned to "
                               "variable of type vec2\n"),
              "d/kolor.frag:1:25: error: initializer of type vec4 cannot be assigned to variable "
              "of type vec2\n"
              "void main() { vec2 uv = gl_Color + vec4(1.0); }\n"
              "                        ^\n"
              "d/kolor.frag:1:25: note: write '(gl_Color + vec4(1.0)).xy' to take the vec2 that "
              "the vec4 begins with\n");
}

// The '.' that opens a line is dropped before messages are compared, so the two about `shade`
// become one. Neither source has that name, so there is no better place than 1:1 of the vertex
// shader, which is passed first here. The last message has no "error:" in front and becomes a
// note, without a second excerpt.
TEST(LinkLogTest, PutsAMessageThatNamesNothingInThemOnceAtTheStartOfThePair)
{
    // Mesa's way: each message ends with a '.' at the start of the next line, and repeats.
    EXPECT_EQ(formatLinkLog({"d/kolor.vert", "void main() {}", true},
                            {"d/kolor.frag", "void main() {}", false},
                            "error: varying shade not written\n.error: varying shade not written\n"
                            ".not understood\n."),
              "d/kolor.vert:1:1: error: cannot link: varying shade not written\n"
              "void main() {}\n"
              "^\n"
              "d/kolor.vert:1:1: note: not understood\n");
}

/* A note with a fix-it, as the remedies attach them, in each format for tools. */
class ToolReportTest : public ::testing::Test {
protected:
    // Column 25 of this line is the literal `1`, the place that the diagnostic, its note and its
    // fix all give.
    Source file = readSource("d/kolor.frag", "void main() { float x = 1; gl_FragColor = vec4(x); }\n",
                             false);
    // The diagnostic and its note hold the address of `file`. Members are built in the order they
    // are declared and destroyed in reverse, so `file` must stay above this one. The fix runs from
    // 25 up to but not including 26: one character, replaced by "1.0".
    std::vector<Diagnostic> diagnostics{Diagnostic{
        &file, 1, 25, Severity::Error, "initializer of type int cannot be assigned to variable of type float",
        {Note{&file, 1, 25, "write '1.0'", {Fix{1, 25, 26, "1.0"}}}}}};
};

// The whole text is compared, so the order of the keys and the blanks count too. With the last
// argument true nothing stands before the object; the SARIF test passes false and expects a
// separator there.
TEST_F(ToolReportTest, JsonGivesEachFixAsTheRangeAndItsText)
{
    EXPECT_EQ(pairReport(Format::Json, "d", "fails", diagnostics, true),
              "{\"directory\": \"d\", \"verdict\": \"fails\", \"diagnostics\": [\n"
              "{\"file\": \"d/kolor.frag\", \"line\": 1, \"column\": 25, \"severity\": \"error\", "
              "\"message\": \"initializer of type int cannot be assigned to variable of type float\", "
              "\"notes\": [{\"file\": \"d/kolor.frag\", \"line\": 1, \"column\": 25, "
              "\"message\": \"write '1.0'\", \"fixes\": [{\"line\": 1, \"column\": 25, "
              "\"endColumn\": 26, \"text\": \"1.0\"}]}]}]}");
}

TEST_F(ToolReportTest, SarifGivesEachFixAsAReplacement)
{
    // With false the result opens with ",\n", which joins it to the report before it. Only the
    // part about the fix is compared after that: the note's text serves as the fix's description,
    // and the one line number is written as both startLine and endLine. endColumn stays 26, since
    // SARIF too counts it as one past the end.
    std::string out = pairReport(Format::Sarif, "d", "fails", diagnostics, false);
    EXPECT_EQ(out.compare(0, 2, ",\n"), 0) << out;
    EXPECT_NE(out.find("\"fixes\": [{\"description\": {\"text\": \"write '1.0'\"}, "
                       "\"artifactChanges\": [{\"artifactLocation\": {\"uri\": \"d/kolor.frag\"}, "
                       "\"replacements\": [{\"deletedRegion\": {\"startLine\": 1, "
                       "\"startColumn\": 25, \"endLine\": 1, \"endColumn\": 26}, "
                       "\"insertedContent\": {\"text\": \"1.0\"}}]}]}]"),
              std::string::npos)
        << out;
}

// One path and the two ways it has to be written, since JSON strings and URIs escape different
// characters.
struct Escape {
    const char* name;
    const char* path;
    // Includes the quotes around the string, whereas the test puts them around `sarif` itself.
    const char* json;   // the path as a JSON string
    const char* sarif;  // as SARIF's URI
};

void PrintTo(const Escape& c, std::ostream* os) { *os << c.name; }

class ToolEscapeTest : public ::testing::TestWithParam<Escape> {};

// A path can hold any byte but NUL and still ends up inside both reports. The source is empty, as
// for a file that cannot be read, so only the path differs between rows.
TEST_P(ToolEscapeTest, KeepsEveryReportValid)
{
    Source file = readSource(GetParam().path, "", false);
    std::vector<Diagnostic> one{Diagnostic{&file, 1, 1, Severity::Error, "cannot read: missing", {}}};
    std::string json = pairReport(Format::Json, "d", "fails", one, true);
    std::string sarif = pairReport(Format::Sarif, "d", "fails", one, true);
    // The comma after the JSON string, and the quote and brace after the URI below, make the match
    // cover the whole path and not just its beginning.
    EXPECT_NE(json.find(std::string("{\"file\": ") + GetParam().json + ","), std::string::npos)
        << json;
    EXPECT_NE(sarif.find(std::string("{\"uri\": \"") + GetParam().sarif + "\"}"),
              std::string::npos)
        << sarif;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ToolEscapeTest,
    ::testing::Values(
        Escape{"Plain", "d/kolor.frag", "\"d/kolor.frag\"", "d/kolor.frag"},
        Escape{"QuoteAndBackslash", "a\"b\\c/kolor.frag", "\"a\\\"b\\\\c/kolor.frag\"",
               "a%22b%5Cc/kolor.frag"},
        Escape{"ControlCharacters", "e\x1b[1m\t/kolor.frag", "\"e\\u001b[1m\\t/kolor.frag\"",
               "e%1B%5B1m%09/kolor.frag"},
        Escape{"Utf8", "zaż/kolor.frag", "\"zaż/kolor.frag\"", "za%C5%BC/kolor.frag"},
        Escape{"NotUtf8", "a\xff\xc5/kolor.frag", "\"a\\ufffd\\ufffd/kolor.frag\"",
               "a%FF%C5/kolor.frag"},
        Escape{"Absolute", "/tmp/d/kolor.frag", "\"/tmp/d/kolor.frag\"",
               "file:///tmp/d/kolor.frag"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
