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
    EXPECT_EQ(formatCompileLog("d/kolor.frag", source, GetParam().log), GetParam().expected);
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

TEST(LinkLogTest, NamesBothFilesAndKeepsTheDriversText)
{
    EXPECT_EQ(formatLinkLog("d/kolor.vert, d/kolor.frag",
                            "error: varying shade not written\nnot understood\n"),
              "d/kolor.vert, d/kolor.frag: error: cannot link: varying shade not written\n"
              "d/kolor.vert, d/kolor.frag: not understood\n");
}

}  // namespace
