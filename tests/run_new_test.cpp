// ./run --new: a starting pair made, and one that exists left alone.
#include <gtest/gtest.h>

#include <string>

#include "run_script.h"

namespace {

class RunNewTest : public RunScriptTest {};

TEST_F(RunNewTest, NewMakesTheShippedPairAndSaysHowToWatchIt)
{
    const std::string made = work + "/mine";
    runToEnd({"--new", made});
    ASSERT_EQ(child.status, 0) << output();
    for (const char* name : {"kolor.vert", "kolor.frag"})
        EXPECT_TRUE(readFile(made + "/" + name) == readFile(std::string(SHADERS_DIR) + "/" + name))
            << name << " is not the shipped one";
    EXPECT_NE(output().find("--watch " + made), std::string::npos) << output();
    runToEnd({"--out", picture, made});
    EXPECT_EQ(child.status, 0) << "the new pair does not run: " << output();
}

TEST_F(RunNewTest, NewLeavesAnExistingPairAlone)
{
    const std::string before = readFile(pair + "/kolor.frag");
    runToEnd({"--new", pair});
    EXPECT_NE(child.status, 0);
    EXPECT_NE(childStderr(child).find("kolor.vert"), std::string::npos) << childStderr(child);
    EXPECT_EQ(readFile(pair + "/kolor.frag"), before);
}

}  // namespace
