// Under the sanitized run's own options and suppressions, a leak in the program's code is reported.
#include <gtest/gtest.h>

#include "program.h"

TEST_F(ProgramTest, LeakInProgramCodeIsStillReported)
{
    usePassthrough();
    child = startChild(LEAK_PROBE_EXE, dir, {}, {"DISPLAY=" + server.display});
    waitForExit();
    EXPECT_EQ(child.status, 86) << "the sanitizers' own exit code";
    std::string report = childStderr(child);
    EXPECT_NE(report.find("LeakSanitizer"), std::string::npos) << report;
    EXPECT_NE(report.find("loadTextFile"), std::string::npos) << report;
}
