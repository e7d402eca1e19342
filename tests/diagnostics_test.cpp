// The log parser of kolory-check: one line in each driver's format, and what it becomes.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics.h"

namespace {

struct Line {
    const char* name;
    const char* log;
    const char* expected;
};

void PrintTo(const Line& c, std::ostream* os) { *os << c.name; }

/* Line 2 is indented with a tab and has a run of blanks and a comment inside. */
const char* const source =
    "void main()\n"
    "\tgl_FragColor =  /* c */ vec4(typo);\n"
    "}\n";

class LogLineTest : public ::testing::TestWithParam<Line> {};

TEST_P(LogLineTest, BecomesTheCompilersForm)
{
    EXPECT_EQ(formatCompileLog({"d/kolor.frag", source, false}, {"d/kolor.vert", "", true},
                               GetParam().log),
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
        Line{"MesaLineZero", "0:0(0): error: no version\n", "d/kolor.frag: error: no version\n"},
        Line{"NvidiaError", "0(2) : error C1008: undefined variable \"typo\"\n",
             "d/kolor.frag:2: error: C1008: undefined variable \"typo\"\n"
             "\tgl_FragColor =  /* c */ vec4(typo);\n"},
        Line{"NvidiaWarning", "0(3) : warning C7050: \"x\" might be used before being initialized",
             "d/kolor.frag:3: warning: C7050: \"x\" might be used before being initialized\n}\n"},
        Line{"NvidiaFatal", "0(1) : fatal error C9999: out of memory\n",
             "d/kolor.frag:1: error: C9999: out of memory\nvoid main()\n"},
        Line{"AmdIntelError", "ERROR: 0:2: 'typo' : undeclared identifier\n",
             "d/kolor.frag:2: error: 'typo' : undeclared identifier\n"
             "\tgl_FragColor =  /* c */ vec4(typo);\n"},
        Line{"AmdIntelWarning", "WARNING: 0:1: unused\r\n",
             "d/kolor.frag:1: warning: unused\nvoid main()\n"},
        Line{"AmdSummaryPassesThrough",
             "ERROR: error(#273) 1 compilation errors.  No code generated\n",
             "d/kolor.frag: ERROR: error(#273) 1 compilation errors.  No code generated\n"},
        Line{"AmdHeaderPassesThrough",
             "Fragment shader failed to compile with the following errors:\n",
             "d/kolor.frag: Fragment shader failed to compile with the following errors:\n"},
        Line{"HugeLinePassesThrough", "0:12345678901(1): error: far\n",
             "d/kolor.frag: 0:12345678901(1): error: far\n"},
        Line{"EmptyLinesAddNothing", "\n\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

/* A line of any length is read without recursion. */
TEST(LongLogLineTest, MillionCharactersBecomeTheCompilersForm)
{
    std::string message = "`" + std::string(1000000, 'a') + "' undeclared";
    std::string out = formatCompileLog({"d/kolor.frag", source, false}, {"d/kolor.vert", "", true},
                                       "0:1(1): error: " + message);
    // Compared whole, so that a mismatch does not print a million characters.
    EXPECT_TRUE(out == "d/kolor.frag:1:1: error: " + message + "\nvoid main()\n^\n");
}

/* A driver's message and the source it is about, where no remedy fits. */
struct Unadvised {
    const char* name;
    const char* source;  // of a fragment shader
    const char* log;
};

void PrintTo(const Unadvised& c, std::ostream* os) { *os << c.name; }

class UnadvisedTest : public ::testing::TestWithParam<Unadvised> {};

TEST_P(UnadvisedTest, GetsNoNote)
{
    std::string out = formatCompileLog({"d/kolor.frag", GetParam().source, false},
                                       {"d/kolor.vert", "varying vec3 normal;", true},
                                       GetParam().log);
    EXPECT_EQ(out.find("note:"), std::string::npos) << out;
    EXPECT_NE(out.find("error:"), std::string::npos) << out;
}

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
        Unadvised{"ABuiltinOfAnotherKindOfShader", "void main() { gl_Position = vec4(0.0); }",
                  "0:1(15): error: `gl_Position' undeclared\n"},
        Unadvised{"IntThatIsNoLiteral", "void main() { int i = 1; float x = i; gl_FragColor = vec4(x); }",
                  "0:1(26): error: initializer of type int cannot be assigned to variable of type float\n"},
        Unadvised{"Vec2ForAVec4", "void main() { gl_FragColor = vec2(1.0); }",
                  "0:1(15): error: value of type vec2 cannot be assigned to variable of type vec4\n"},
        Unadvised{"OperandsWithoutAnIntLiteral",
                  "void main() { ivec2 i; gl_FragColor = vec4(vec2(1.0) * i, 0.0, 1.0); }",
                  "0:1(44): error: could not implicitly convert operands to arithmetic operator\n"},
        Unadvised{"SyntaxErrorElsewhere", "void main() { gl_FragColor = = gl_Color; }",
                  "0:1(30): error: syntax error, unexpected '='\n"},
        Unadvised{"PrecisionInGlsl130", "#version 130\nprecision mediump float;\nvoid main() {}",
                  "0:2(1): error: syntax error, unexpected NEW_IDENTIFIER\n"},
        Unadvised{"ACompatibilityProfile",
                  "#version 330 compatibility\nvoid main() { gl_Position = vec4(0.0); }",
                  "0:2(15): error: `gl_Position' undeclared\n"},
        Unadvised{"ARecursionOfAFunctionNotFound", "void main() {}",
                  "0:0(0): error: function `float f(float)' has static recursion\n"},
        Unadvised{"AMessageOutsideTheTable", "void main() { discard; }",
                  "0:1(15): error: something else entirely\n"}),
    [](const auto& info) { return std::string(info.param.name); });

/* Notes whose messages differ between Mesa's versions in ways that the table of pairs
   run on this machine's driver would not show. */
TEST(AdviceTest, ComesAfterTheCandidatesOfACall)
{
    EXPECT_EQ(formatCompileLog({"d/kolor.frag", "void main() { float x = pow(1.0, 2); }", false},
                               {"d/kolor.vert", "", true},
                               "0:1(25): error: no matching function for call to `pow(float, int)'; "
                               "candidates are:\n"
                               "0:1(25): error:    float pow(float, float)\n"
                               "0:1(25): error:    vec2 pow(vec2, vec2)\n"),
              "d/kolor.frag:1:25: error: no matching function for call to `pow(float, int)'; "
              "candidates are:\n"
              "void main() { float x = pow(1.0, 2); }\n"
              "                        ^\n"
              "d/kolor.frag:1:25: error:    float pow(float, float)\n"
              "d/kolor.frag:1:25: error:    vec2 pow(vec2, vec2)\n"
              "d/kolor.frag:1:34: note: write '2.0': pow takes floats in GLSL 1.10\n"
              "void main() { float x = pow(1.0, 2); }\n"
              "                                 ^\n");
}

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

TEST(LinkLogTest, NamesBothFilesOnceForAMessageThatNamesNothingInThem)
{
    // Mesa's way: each message ends with a '.' at the start of the next line, and repeats.
    EXPECT_EQ(formatLinkLog({"d/kolor.vert", "void main() {}", true},
                            {"d/kolor.frag", "void main() {}", false},
                            "error: varying shade not written\n.error: varying shade not written\n"
                            ".not understood\n."),
              "d/kolor.vert, d/kolor.frag: error: cannot link: varying shade not written\n"
              "d/kolor.vert, d/kolor.frag: not understood\n");
}

}  // namespace
