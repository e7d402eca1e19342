// kolory-check's rules, one row each: a fixture in tests/fixtures/rules/FAMILY/ and the output
// expected of it beside it, NAME.expected. KOLORY_UPDATE_EXPECTED=1 writes the files anew: a
// line that still matches is kept, a new one is written as observed, where the driver's own
// words are then put back as {driver} by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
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

/* The rows whose fix-its are a part of the remedy only: the rest is for the learner to write
   (the value of a varying, what a parameter of main was meant to be). */
const char* const partlyMended[] = {"stages/attribute-in-fragment", "stages/main-with-a-parameter",
                                    "stages/varying-not-written"};

std::string fromBase64(const std::string& text)
{
    static const std::string letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        size_t value = letters.find(c);
        if (value == std::string::npos)
            break;
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

class RuleTest : public HeadlessTest, public ::testing::WithParamInterface<Row> {
protected:
    fs::path base() const { return rulesDir / GetParam().family / GetParam().name; }

    /* The row's pair in `pair` of the working directory. */
    void placePair()
    {
        fs::create_directories(fs::path(dir) / "pair");
        for (const char* stage : {"vert", "frag"}) {
            fs::path own = base().string() + "." + stage;
            fs::path from = fs::exists(own) ? own
                                            : fs::path(FIXTURES_DIR) / "shaders" /
                                                  (std::string("passthrough.") + stage);
            fs::copy_file(from, fs::path(dir) / "pair" / (std::string("kolor.") + stage),
                          fs::copy_options::overwrite_existing);
        }
    }
};

TEST_P(RuleTest, GivesItsExpectedLines)
{
    fs::path base = this->base();
    placePair();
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

/* Every fix-it of the notes, written into the files as an editor would apply them, makes the
   pair build, but for the rows whose remedy is partly the learner's to write. */
TEST_P(RuleTest, ItsFixItsMendThePair)
{
    placePair();
    child = startChild(CHECK_EXE, dir, {"--format", "json", "pair"}, {});
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(waitChild(child, deadlineMs)) << "kolory-check did not end";
    if (child.status == 0)
        return;  // a pair that builds: its warnings' fix-its are not needed to build
    writeText(fs::path(dir) / "report.json", childStdout(child));
    Child reader = startChild("/usr/bin/env", dir,
                              {"jq", "-r",
                               ".pairs[].diagnostics[].notes[]? | .file as $f | .fixes[]? | "
                               "\"\\($f)\\t\\(.line)\\t\\(.column)\\t\\(.endColumn)\\t\\(.text | @base64)\"",
                               "report.json"},
                              {});
    ASSERT_TRUE(waitChild(reader, deadlineMs)) << "jq did not end";
    ASSERT_EQ(reader.status, 0) << childStderr(reader);
    struct Edit {
        int line = 0, column = 0, end = 0;
        std::string text;
    };
    std::map<std::string, std::vector<Edit>> edits;
    for (const std::string& line : lines(childStdout(reader))) {
        std::vector<std::string> field;
        std::stringstream in(line);
        for (std::string part; std::getline(in, part, '\t');)
            field.push_back(part);
        ASSERT_GE(field.size(), 4U) << line;
        edits[field[0]].push_back(Edit{std::stoi(field[1]), std::stoi(field[2]), std::stoi(field[3]),
                                       field.size() > 4 ? fromBase64(field[4]) : ""});
    }
    if (edits.empty())
        return;  // a note that says what to do in words only
    for (auto& [file, list] : edits) {
        // From the last to the first, so that each edit's place still holds.
        std::sort(list.begin(), list.end(), [](const Edit& a, const Edit& b) {
            return a.line != b.line ? a.line > b.line : a.column > b.column;
        });
        std::vector<std::string> text = splitAtNewlines(readFile(fs::path(dir) / file));
        for (const Edit& e : list) {
            while (static_cast<int>(text.size()) < e.line)
                text.emplace_back();
            std::string& l = text[static_cast<size_t>(e.line) - 1];
            ASSERT_LE(static_cast<size_t>(e.end - 1), l.size()) << file << ":" << e.line;
            l.replace(static_cast<size_t>(e.column) - 1, static_cast<size_t>(e.end - e.column), e.text);
        }
        std::string joined;
        for (const std::string& l : text)
            joined += l + "\n";
        writeText(fs::path(dir) / file, joined);
    }
    child = startChild(CHECK_EXE, dir, {"pair"}, {});
    ASSERT_TRUE(waitChild(child, deadlineMs)) << "kolory-check did not end";
    std::string name = GetParam().family + "/" + GetParam().name;
    bool partly = std::find(std::begin(partlyMended), std::end(partlyMended), name) != std::end(partlyMended);
    if (partly)
        EXPECT_EQ(child.status, 1) << "mended whole now: take it off the list\n" << childStdout(child);
    else
        EXPECT_EQ(child.status, 0) << "after the fix-its:\n" << childStdout(child);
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
