// kolory-check's rules, one row each: a fixture in tests/fixtures/rules/FAMILY/ and the output
// expected of it beside it, NAME.expected. KOLORY_UPDATE_EXPECTED=1 writes the files anew: a
// line that still matches is kept, a new one is written as observed, where the driver's own
// words are then put back as {driver} by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless.h"

namespace fs = std::filesystem;

namespace {

// A bound, not a timing: a sanitized build on two busy cores needs this long at worst.
const int deadlineMs = 120000;

const fs::path rulesDir = fs::path(FIXTURES_DIR) / "rules";

/* In an expected file, the driver's own words, which differ between Mesa's releases. */
const std::string driverWords = "{driver}";

/* A row: FAMILY/NAME, whose NAME.vert and NAME.frag stand in the pair, the pass-through
   shader for the one that is missing. */
struct Row {
    std::string family;
    std::string name;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.family << "/" << r.name; }

std::vector<Row> rows()
{
    std::vector<Row> all;
    for (const fs::directory_entry& family : fs::directory_iterator(rulesDir)) {
        for (const fs::directory_entry& file : fs::directory_iterator(family.path())) {
            if (file.path().extension() == ".expected")
                all.push_back(Row{family.path().filename().string(), file.path().stem().string()});
        }
    }
    std::sort(all.begin(), all.end(), [](const Row& a, const Row& b) {
        return a.family + "/" + a.name < b.family + "/" + b.name;
    });
    return all;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> splitAtNewlines(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

/* Whether OBSERVED is the line that EXPECTED stands for, each {driver} in it any text. */
bool lineMatches(const std::string& expected, const std::string& observed)
{
    size_t at = expected.find(driverWords);
    if (at == std::string::npos)
        return expected == observed;
    std::string before = expected.substr(0, at), after = expected.substr(at + driverWords.size());
    return observed.size() >= before.size() + after.size() &&
           observed.compare(0, before.size(), before) == 0 &&
           observed.compare(observed.size() - after.size(), after.size(), after) == 0;
}

/* The expected file for OBSERVED: its old lines where they still match, else the new ones. */
std::string updated(const std::vector<std::string>& old, const std::vector<std::string>& observed)
{
    std::string out;
    for (size_t i = 0; i < observed.size(); ++i) {
        bool kept = i < old.size() && lineMatches(old[i], observed[i]);
        out += (kept ? old[i] : observed[i]) + "\n";
    }
    return out;
}

class RuleTest : public HeadlessTest, public ::testing::WithParamInterface<Row> {};

TEST_P(RuleTest, GivesItsExpectedLines)
{
    const Row& row = GetParam();
    fs::path base = rulesDir / row.family / row.name;
    fs::create_directories(fs::path(dir) / "pair");
    for (const char* stage : {"vert", "frag"}) {
        fs::path own = base.string() + "." + stage;
        fs::path from = fs::exists(own) ? own
                                        : fs::path(FIXTURES_DIR) / "shaders" / (std::string("passthrough.") + stage);
        fs::copy_file(from, fs::path(dir) / "pair" / (std::string("kolor.") + stage));
    }
    child = startChild(CHECK_EXE, dir, {"pair"}, {});
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(waitChild(child, deadlineMs)) << "kolory-check did not end";
    std::string out = childStdout(child);
    EXPECT_EQ(childStderr(child), "");

    fs::path expectedFile = base.string() + ".expected";
    std::vector<std::string> expected = splitAtNewlines(readFile(expectedFile));
    std::vector<std::string> observed = splitAtNewlines(out);
    const char* update = std::getenv("KOLORY_UPDATE_EXPECTED");
    if (update && std::string(update) == "1") {
        std::ofstream(expectedFile, std::ios::binary) << updated(expected, observed);
        expected = splitAtNewlines(readFile(expectedFile));
    }
    bool same = expected.size() == observed.size();
    for (size_t i = 0; same && i < expected.size(); ++i)
        same = lineMatches(expected[i], observed[i]);
    EXPECT_TRUE(same) << "expected (" << expectedFile.string() << "):\n"
                      << readFile(expectedFile) << "observed:\n" << out;
    // The parser's own names for its tokens never reach the learner.
    for (const char* token : {"NEW_IDENTIFIER", "IDENTIFIER", "BASIC_TYPE_TOK", "ERROR_TOK", "OTHER",
                              "INTCONSTANT", "FLOATCONSTANT", "INTEGER_STRING", "FIELD_SELECTION",
                              "$end"})
        EXPECT_EQ(out.find(token), std::string::npos) << token << " in:\n" << out;
    // An error in the expected lines is a pair that does not build, and only then.
    bool fails = std::any_of(expected.begin(), expected.end(), [](const std::string& l) {
        return l.find(": error: ") != std::string::npos && l.compare(0, 5, "pair/") == 0;
    });
    EXPECT_EQ(child.status, fails ? 1 : 0) << out;
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleTest, ::testing::ValuesIn(rows()),
                         [](const auto& info) {
                             std::string name = info.param.family + "_" + info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

/* The pairs that kolory ships: each builds without a single line from the checker. */
TEST_F(HeadlessTest, ShippedPairsAreQuiet)
{
    std::vector<std::string> pairs{fs::path(SHADERS_DIR).string()};
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(SHADERS_DIR) / "examples")) {
        if (e.path().filename() != "broken")
            pairs.push_back(e.path().string());
    }
    std::sort(pairs.begin(), pairs.end());
    child = startChild(CHECK_EXE, dir, pairs, {});
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(waitChild(child, deadlineMs)) << "kolory-check did not end";
    EXPECT_EQ(childStdout(child), "");
    EXPECT_EQ(child.status, 0);
    EXPECT_GE(pairs.size(), 7U);
}

}  // namespace
