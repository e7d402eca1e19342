// ./run --compare and ./grade on a class of submissions against the shipped pair: copies pass,
// each small mistake fails, and what cannot be graded is said; the report's records read back.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "run_script.h"

namespace fs = std::filesystem;

namespace {

// Checks two command-line tools from the outside, by their exit status, printed lines and written
// files. A comparison row becomes a list of arguments, is run through the inherited fixture and is
// judged by its verdict line and difference picture. The grading tests fill a temporary directory
// with submissions, run the grader there and read its reports back as text through two small
// lookup helpers. Their fixture first makes this process adopt orphans, so that later checks can
// find and end whatever a grader leaves running. In both halves status 0 means the same, 1 a
// difference and 2 something that could not be judged.
const std::string classDir = std::string(FIXTURES_DIR) + "/class/";
const std::string perPixel = std::string(SHADERS_DIR) + "/examples/blinn-phong";

/* ./grade as ./run's tests run ./run: on the built tree, without a display. */
Child runGrade(const std::string& work, const std::vector<std::string>& args)
{
    // TMPDIR points into the test's own directory, so a temporary file left behind can be found
    // there. The tmp directory must exist before the call; the fixture's SetUp makes it.
    Child child = startChild(SOURCE_DIR "/grade", work, args,
                             {"DISPLAY=", "TMPDIR=" + work + "/tmp", "KOLORY_PREBUILT=1"});
    EXPECT_TRUE(waitChild(child, runDeadlineMs)) << "./grade did not end";
    return child;
}

bool isPng(const std::string& path)
{
    // Only the first four bytes of the PNG signature are compared; the picture is not decoded. The
    // hex escape ends after 89 because P is not a hex digit.
    return readFile(path).rfind("\x89PNG", 0) == 0;
}

// One row of the comparison table: what to compare, with which options, and the verdict to expect.
// The reference may be a word instead of a path, because the rows are built before a test has a
// working directory to name a file in.
struct CompareCase {
    const char* name;
    // A pair's directory, "picture" for a PNG of frame 1 made first, "small" for a PNG of
    // another size.
    std::string reference;
    std::string pair;
    std::vector<std::string> options;
    // 0 when the pictures agree within the tolerance, 1 when they differ, 2 when no comparison
    // could be made. The test reads the line below differently for 2.
    int status;
    const char* line;  // the verdict's line as a shell pattern; with status 2, what is said
};

void PrintTo(const CompareCase& c, std::ostream* os)
{
    *os << c.name;
}

class CompareTest : public RunScriptTest, public ::testing::WithParamInterface<CompareCase> {};

// Makes the reference if the row asks for one, runs the comparison, then takes one of two paths.
// With status 2 there must be a message and no difference picture; otherwise the output must be
// the picture's path, the verdict and the difference picture's path, in that order.
TEST_P(CompareTest, SaysWhetherThePictureIsTheSameAndShowsTheDifference)
{
    const CompareCase& c = GetParam();
    std::string reference = c.reference;
    if (reference == "picture") {
        reference = work + "/reference.png";
        // The reference is drawn by the same script from the shipped pair, so a copy of that pair
        // can be compared with a finished PNG as well as with a directory.
        runToEnd({"--out", reference, "--", SHADERS_DIR});
        ASSERT_EQ(child.status, 0) << output();
    } else if (reference == "small") {
        reference = work + "/small.png";
        Image img;
        img.width = img.height = 10;
        // A white picture of 10 by 10 pixels at three bytes each, 300 bytes in all. Its content
        // does not matter, since the size alone must stop the comparison.
        img.rgb.assign(size_t{10} * 10 * 3, 255);
        ASSERT_TRUE(savePng(img, reference));
    }
    const bool turn = std::find(c.options.begin(), c.options.end(), "--turn") != c.options.end();
    // A turn is written as a GIF and a single frame as a PNG, but both share the stem "picture",
    // so the difference picture has the same name in either case.
    const std::string out = turn ? work + "/picture.gif" : picture;
    std::vector<std::string> args{"--compare", reference, "--out", out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // The "--" ends the options, so the pair's path cannot be read as one.
    args.insert(args.end(), {"--", c.pair});
    runToEnd(args);
    EXPECT_EQ(child.status, c.status) << output() << childStderr(child);
    std::vector<std::string> said = lines(output());
    if (c.status == 2) {
        EXPECT_FALSE(fs::exists(work + "/picture.diff.png"));
        // The message is looked for in both streams together, as a plain substring and not as a
        // pattern: "kolor.vert:7:21: error: ..." has to appear as written.
        EXPECT_NE((output() + childStderr(child)).find(c.line), std::string::npos)
            << output() << childStderr(child);
        return;
    }
    // A blank picture is said in a line before its path.
    if (said.size() == 4 && said[0].rfind("run: the picture shows only the white", 0) == 0)
        said.erase(said.begin());
    // The count is asserted before the lines are indexed, so a short output fails with its text
    // instead of reading past the end.
    ASSERT_EQ(said.size(), 3U) << output();
    EXPECT_EQ(said[0], out);
    // The row's line is a shell pattern in which * stands for the measured numbers. The newline is
    // put back because matchesLines refuses observed text that does not end with one.
    EXPECT_TRUE(matchesLines(std::string(c.line) + "\n", said[1] + "\n")) << said[1];
    EXPECT_EQ(said[2], work + "/picture.diff.png");
    EXPECT_TRUE(isPng(said[2]));
}

// The tolerance has two parts, both spelled out here: a pixel counts as different when it is off
// by more than 8 of 255, and up to 1% of the teapot's pixels may be. A change to either default in
// the tool must be made here too.
const char* same = "same within the tolerance: *% of the teapot's pixels differ by more than 8 of "
                   "255 (up to 1% may); *";
const char* different = "different: *% of the teapot's pixels differ by more than 8 of 255 (up "
                        "to 1% may); the largest difference is *, at (*, *)";
const std::string shipped = SHADERS_DIR;

// Copies must pass and single small mistakes must fail. GreenRaisedBy005 and WiderThreshold use
// the same submission: its largest difference is 13, which is over the default 8 and gives status
// 1, but under 20, where 0.00% of the pixels differ and the status is 0. Frame20StepsOff compares
// a correct copy at frame 21 with a picture of frame 1, so only the angle is wrong.
// NormalNotNormalized is held against the blinn-phong example instead of the shipped pair.
INSTANTIATE_TEST_SUITE_P(
    Class, CompareTest,
    ::testing::Values(
        CompareCase{"Copy", shipped, classDir + "copy", {"--frame", "1201"}, 0, same},
        CompareCase{"CopyReformatted", shipped, classDir + "copy-reformatted",
                    {"--frame", "2401"}, 0, same},
        CompareCase{"CopyAgainstAPicture", "picture", classDir + "copy", {}, 0, same},
        CompareCase{"LightTurned10Degrees", shipped, classDir + "light-turned", {}, 1, different},
        CompareCase{"GreenRaisedBy005", shipped, classDir + "green-raised", {"--frame", "1201"}, 1,
                    different},
        CompareCase{"ExponentDoubled", shipped, classDir + "exponent-doubled",
                    {"--frame", "2401"}, 1, different},
        CompareCase{"NormalNotNormalized", perPixel, classDir + "normal-unnormalised", {}, 1,
                    different},
        CompareCase{"NormalInModelSpace", shipped, classDir + "normal-model-space",
                    {"--frame", "1201"}, 1, different},
        CompareCase{"Frame20StepsOff", "picture", classDir + "copy", {"--frame", "21"}, 1,
                    different},
        CompareCase{"Blank", shipped, classDir + "blank", {}, 1, different},
        CompareCase{"WiderThreshold", shipped, classDir + "green-raised",
                    {"--threshold", "20"}, 0,
                    "same within the tolerance: 0.00% of the teapot's pixels differ by more "
                    "than 20 of 255 (up to 1% may); the largest difference is 13, at (*, *)"},
        CompareCase{"TurnAgainstAPair", shipped, classDir + "copy", {"--turn"}, 0,
                    "same within the tolerance: 0 of 72 frames differ; * GIF frames, each "
                    "quantised to 256 colours, are compared at a tolerance of their own"},
        CompareCase{"TurnOfAMistake", shipped, classDir + "exponent-doubled", {"--turn"}, 1,
                    "different: * of 72 frames differ; the worst, frame *; GIF frames, each "
                    "quantised to 256 colours, are compared at a tolerance of their own"},
        CompareCase{"PictureAgainstATurn", "picture", classDir + "copy", {"--turn"}, 2,
                    "only pictures of as many frames can be compared"},
        CompareCase{"PictureOfAnotherSize", "small", classDir + "copy", {}, 2,
                    "only pictures of one size can be compared"},
        CompareCase{"BrokenPair", shipped, std::string(SHADERS_DIR) + "/examples/broken", {}, 2,
                    "kolor.vert:7:21: error: `gl_Colour' undeclared"},
        CompareCase{"BrokenReference", std::string(SHADERS_DIR) + "/examples/broken",
                    classDir + "copy", {}, 2,
                    "does not build or draw:\nGL_COMPILE_STATUS ERROR!"}),
    [](const auto& info) { return std::string(info.param.name); });

/* One submission's record in summary.json, by its name as the file writes it. */
std::string record(const std::string& summary, const std::string& jsonName)
{
    // The name is passed with its JSON quotes and escapes, so "class/copy" cannot match
    // "class/copy-reformatted": the closing quote is part of the search.
    const size_t at = summary.find("\"name\": " + jsonName + ",");
    if (at == std::string::npos)
        return "";
    // A record ends at a closing brace indented by exactly four spaces; braces of nested objects,
    // indented deeper, do not end it. The lookup therefore depends on the file's layout and has to
    // change with it.
    return summary.substr(at, summary.find("\n    }", at) - at);
}

std::string field(const std::string& rec, const std::string& key)
{
    std::smatch m;
    // The value runs up to the next comma or line end and keeps its quotes, so a state reads as
    // "built" with the quotes included. A string with a comma inside would be cut there. The first
    // match in the record wins, and a key that is absent gives an empty string.
    const std::regex re("\"" + key + "\": ([^,\\n]*)");
    return std::regex_search(rec, m, re) ? m[1].str() : "";
}

// One submission of the class: where its files come from, how it is named on the command line and
// in the report, and the result it must get.
struct Expected {
    const char* dir;       // in the class directory, or "" for one the test makes
    std::string name;      // as the submission's directory is named
    std::string jsonName;  // as summary.json writes it
    // Only "built" goes with a true "builds" field; the other states mean that no frame was
    // graded.
    const char* state;
    // One point for each frame that matches the reference, out of three.
    int score;
};

// Gives a test a working directory with tmp for the tools' temporary files and class for the
// submissions. As a subreaper this process becomes the parent of orphaned descendants, so
// processes that outlive their grader still show up among its own.
class GradeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What ./grade leaves behind becomes this process's child, to be seen and ended here.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        work = makeTempDir("kolory-grade");
        ASSERT_FALSE(work.empty());
        fs::create_directory(work + "/tmp");
        fs::create_directory(work + "/class");
    }
    void TearDown() override
    {
        // Kills and reaps what a failed test left running, so that it cannot be counted as a
        // leftover of the next test in this process.
        for (const auto& [pid, comm] : descendants(getpid())) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        // After a failure the directory stays, with its reports, and its path is printed.
        if (!HasFailure())
            fs::remove_all(work);
        else
            std::printf("kept %s\n", work.c_str());
    }
    std::string work;
};

// Grades twelve submissions in one run, checks the three report files against the table, then runs
// the same command again and expects identical text.
TEST_F(GradeTest, GradesAClassAndReportsEachSubmissionTheSameWhenRunAgain)
{
    // If a shell ever evaluated this name, the command in it would create a file called pwned,
    // which is looked for further down. The quotes and the newline also test the escaping in
    // summary.json.
    const std::string hostile = "-x $(touch pwned) \"q's\nline";
    // The totals in junit.xml follow from these rows. Twelve submissions at three frames are 36
    // tests. The four that are not built give 4 * 3 = 12 errors. Among the eight built, four score
    // 0 and lose three frames each and normal-model-space loses two, so there are 4 * 3 + 2 = 14
    // failures. A row added or changed here changes those numbers and the count of images.
    const std::vector<Expected> table{
        {"copy", "copy", "\"class/copy\"", "built", 3},
        {"copy-reformatted", "copy-reformatted", "\"class/copy-reformatted\"", "built", 3},
        {"light-turned", "light-turned", "\"class/light-turned\"", "built", 0},
        {"green-raised", "green-raised", "\"class/green-raised\"", "built", 0},
        {"exponent-doubled", "exponent-doubled", "\"class/exponent-doubled\"", "built", 0},
        // At the angle 0 the model's space is the eye's.
        {"normal-model-space", "normal-model-space", "\"class/normal-model-space\"", "built", 1},
        {"blank", "blank", "\"class/blank\"", "built", 0},
        {"endless", "endless", "\"class/endless\"", "timeout", 0},
        // Given as it is, after "--": a leading dash, quotes, a command, a newline.
        {"copy", hostile, "\"-x $(touch pwned) \\\"q's\\nline\"", "built", 3},
        {"", "missing-frag", "\"class/missing-frag\"", "missing", 0},
        {"", "huge", "\"class/huge\"", "too-large", 0},
        {"", "broken", "\"class/broken\"", "broken", 0},
    };
    // The limit ends only the endless one: a pair that builds took more than ten seconds on two
    // busy cores, beside the other submissions.
    std::vector<std::string> args{"--time-limit", "40", "--write-limit", "1", "--report",
                                  "report", "--", SHADERS_DIR};
    for (const Expected& e : table) {
        // The hostile name is given bare, because a "class/" in front would hide its leading dash.
        const std::string given = e.name[0] == '-' ? e.name : "class/" + e.name;
        const fs::path dir = fs::path(work) / given;
        // A row with a source directory is copied whole; the others start as empty directories and
        // are filled after the loop.
        if (*e.dir)
            fs::copy(classDir + e.dir, dir);
        else
            fs::create_directory(dir);
        args.push_back(given);
    }
    // With a vertex shader alone, this submission has to be reported as "missing".
    fs::copy_file(classDir + "copy/kolor.vert", work + "/class/missing-frag/kolor.vert");
    fs::copy_file(classDir + "copy/kolor.vert", work + "/class/huge/kolor.vert");
    // The code is one short line; the comment of 400000 letters before it is what makes the file
    // too large.
    std::ofstream(work + "/class/huge/kolor.frag")
        << "// " << std::string(400000, 'x') << "\nvoid main() { gl_FragColor = gl_Color; }\n";
    fs::copy(std::string(SHADERS_DIR) + "/examples/broken", work + "/class/broken");

    // Status 1 says that the grading itself worked but not every submission passed.
    Child first = runGrade(work, args);
    EXPECT_EQ(first.status, 1) << childStdout(first) << childStderr(first);
    // The reports are kept in memory because the second run writes to the same directory.
    const std::string summary = readFile(work + "/report/summary.json");
    const std::string junit = readFile(work + "/report/junit.xml");
    const std::string html = readFile(work + "/report/index.html");
    for (const Expected& e : table) {
        const std::string rec = record(summary, e.jsonName);
        ASSERT_FALSE(rec.empty()) << e.jsonName << " not in\n" << summary;
        EXPECT_EQ(field(rec, "state"), std::string("\"") + e.state + "\"") << rec;
        EXPECT_EQ(field(rec, "score"), std::to_string(e.score)) << rec;
        EXPECT_EQ(field(rec, "builds"), std::string(e.state) == "built" ? "true" : "false");
    }
    EXPECT_EQ(field(record(summary, "\"class/blank\""), "blank"), "true");
    // The compiler's own message must reach the record, not only the state.
    EXPECT_NE(record(summary, "\"class/broken\"").find("error: `gl_Colour' undeclared"),
              std::string::npos);
    // The checker's own record of the pair, as it writes it for tools.
    EXPECT_NE(record(summary, "\"class/broken\"")
                  .find("\"checker\": {\"directory\": \".\", \"verdict\": \"fails\""),
              std::string::npos);
    EXPECT_NE(record(summary, "\"class/copy\"")
                  .find("\"checker\": {\"directory\": \".\", \"verdict\": \"builds\", "
                        "\"diagnostics\": []}"),
              std::string::npos);
    // Twelve submissions at three frames; errors where one was not graded, failures where a
    // frame differs.
    EXPECT_NE(junit.find("<testsuites name=\"kolory\" tests=\"36\" failures=\"14\" "
                         "errors=\"12\">"),
              std::string::npos)
        << junit;
    // Collects the target of each src attribute in the page; each one has to be a PNG that exists
    // relative to the report directory.
    const std::regex image("src=\"([^\"]+)\"");
    int images = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), image);
         it != std::sregex_iterator(); ++it, ++images)
        EXPECT_TRUE(isPng(work + "/report/" + (*it)[1].str())) << (*it)[1].str();
    // Eight submissions were built, each graded at three frames with three images a frame: 72.
    EXPECT_EQ(images, 8 * 3 * 3);
    EXPECT_EQ(html.find("http"), std::string::npos) << "the page needs no network";
    // The command in the hostile name could have run in either of these directories, depending on
    // where a shell was started.
    EXPECT_FALSE(fs::exists(work + "/pwned"));
    EXPECT_FALSE(fs::exists(work + "/class/pwned"));
    // The endless loop was ended with the rest: no kolory, no Xvfb stays.
    EXPECT_TRUE(descendants(getpid()).empty());

    // Equal text from both runs means that the reports hold nothing that varies, such as a time or
    // a temporary path, and that their order is fixed although submissions are graded beside each
    // other.
    Child again = runGrade(work, args);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(childStdout(again), childStdout(first));
    EXPECT_EQ(readFile(work + "/report/summary.json"), summary);
    EXPECT_EQ(readFile(work + "/report/junit.xml"), junit);
    EXPECT_EQ(readFile(work + "/report/index.html"), html);
}

// The results file for a single submission: two frames are asked for, so the maximum is 2, and the
// turned light loses both points. The searched text includes the file's indentation and line
// break.
TEST_F(GradeTest, WritesGradescopesResultsForOneSubmission)
{
    fs::copy(classDir + "light-turned", work + "/class/light-turned");
    Child child = runGrade(work, {"--results-json", "--report", "report", "--frames", "1,1201",
                                  SHADERS_DIR, "class/light-turned"});
    EXPECT_EQ(child.status, 1) << childStderr(child);
    const std::string results = readFile(work + "/report/results.json");
    EXPECT_NE(results.find("\"score\": 0,\n  \"max_score\": 2,"), std::string::npos) << results;
    EXPECT_NE(results.find("{\"name\": \"frame 1201\", \"score\": 0, \"max_score\": 1, "
                           "\"status\": \"failed\""),
              std::string::npos)
        << results;
}

// A pair that reads values it never set still builds and is graded, but the record and the printed
// line must both carry the warning.
TEST_F(GradeTest, SaysWhenThePairsValuesAreUndefined)
{
    const fs::path dir = fs::path(work) / "class" / "uninitialised";
    fs::create_directory(dir);
    fs::copy_file(classDir + "copy/kolor.vert", dir / "kolor.vert");
    fs::copy_file(std::string(FIXTURES_DIR) + "/shaders/uninitialised.frag", dir / "kolor.frag");
    Child child = runGrade(work, {"--report", "report", SHADERS_DIR, "class/uninitialised"});
    EXPECT_EQ(child.status, 1) << childStderr(child);
    const std::string rec = record(readFile(work + "/report/summary.json"),
                                   "\"class/uninitialised\"");
    EXPECT_EQ(field(rec, "undefined"), "true") << rec;
    // The line is checked in two pieces, its start and its end, since the text between them is not
    // fixed by this test.
    EXPECT_NE(childStdout(child).find("class/uninitialised: 0 of 3 frames the same; "),
              std::string::npos);
    EXPECT_NE(childStdout(child).find("; the checker warns of values left undefined: its "
                                      "pictures may change from run to run; score 0 of 3\n"),
              std::string::npos)
        << childStdout(child);
}

// Stops a grader in the middle of its work and checks that neither a process nor a temporary file
// survives it.
TEST_F(GradeTest, EndedBySigtermLeavesNothingRunning)
{
    fs::copy(classDir + "endless", work + "/class/endless");
    // The limit of 600 is there to keep the grader from ending the endless submission itself
    // before the signal arrives. startChild is called directly because runGrade would wait for the
    // end.
    Child child = startChild(SOURCE_DIR "/grade", work,
                             {"--time-limit", "600", SHADERS_DIR, "class/endless"},
                             {"DISPLAY=", "TMPDIR=" + work + "/tmp", "KOLORY_PREBUILT=1"});
    // Waiting until kolory runs below the grader makes the signal arrive while there is something
    // to clean up.
    ASSERT_TRUE(waitUntil([&] { return hasCommand(descendants(child.pid), "kolory"); },
                          runDeadlineMs))
        << "the submission's kolory never started";
    kill(child.pid, SIGTERM);
    ASSERT_TRUE(waitChild(child, runDeadlineMs));
    // 128 + 15, the shell's status for an end by SIGTERM.
    EXPECT_EQ(child.status, 143);
    // The search starts from this process, because orphans of the ended grader are now its
    // children. It is repeated until the deadline, since processes may need a moment to go.
    EXPECT_TRUE(waitUntil([] { return descendants(getpid()).empty(); }, runDeadlineMs))
        << "left running:" << [] {
               // The message is built only if the check fails, and so names the processes still
               // there after the wait.
               std::string left;
               for (const auto& [pid, comm] : descendants(getpid()))
                   left += " " + comm + " (" + std::to_string(pid) + ")";
               return left;
           }();
    EXPECT_TRUE(fs::is_empty(work + "/tmp")) << "a temporary file stayed";
}

struct StatusCase {
    const char* name;
    std::vector<std::string> args;
    int status;
};

void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << c.name;
}

class GradeStatusTest : public GradeTest, public ::testing::WithParamInterface<StatusCase> {};

// The exit status sums up the whole class: 0 when every submission passed, 1 when at least one did
// not, 2 when the grading could not be done as asked.
TEST_P(GradeStatusTest, EndsWithTheClassesVerdict)
{
    Child child = runGrade(work, GetParam().args);
    EXPECT_EQ(child.status, GetParam().status) << childStdout(child) << childStderr(child);
}

// Status 2 covers three different reasons: a reference that does not compile, no submission at
// all, and --results-json with two submissions where it takes one.
INSTANTIATE_TEST_SUITE_P(
    Statuses, GradeStatusTest,
    ::testing::Values(
        StatusCase{"EveryOnePassed", {SHADERS_DIR, classDir + "copy", classDir + "copy-reformatted"}, 0},
        StatusCase{"OneDidNot", {SHADERS_DIR, classDir + "copy", classDir + "blank"}, 1},
        StatusCase{"BrokenReference", {SHADERS_DIR "/examples/broken", classDir + "copy"}, 2},
        StatusCase{"NoSubmission", {SHADERS_DIR}, 2},
        StatusCase{"ResultsForTwo", {"--results-json", "--report", "r", SHADERS_DIR,
                                     classDir + "copy", classDir + "blank"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
