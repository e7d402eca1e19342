// kolory installed: the tree cmake --install makes, its man pages, kolory-run run from the
// installation with the source tree out of reach, --version, and the Debian package.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program.h"
#include "run_script.h"

namespace fs = std::filesystem;

namespace {

// Installs the build tree into temporary prefixes and tests the result by listing its files and
// running its commands. A tree is reduced to a sorted list of names, so an installation, a staged
// one and a Debian package can be held against the same kind of list. A second fixture runs the
// installed commands in a mount namespace where the build and source trees are covered, so a
// command that still reaches for them finds nothing. It lists the prefix beforehand, and its tests
// compare that list with a later one to show that no file was added or removed.
const std::string version = PROJECT_VERSION;

/* CMD with ARGS in DIR, waited for; its status, standard output and standard error. */
Child runCommand(const std::string& exe, const std::string& dir,
                 const std::vector<std::string>& args, const std::vector<std::string>& env = {})
{
    Child child = startChild(exe, dir, args, env);
    // A function that returns a value cannot use GoogleTest's ASSERT macros, so a failure is
    // recorded here and the caller still gets the child back.
    EXPECT_GT(child.pid, 0) << "cannot start " << exe;
    EXPECT_TRUE(waitChild(child, runDeadlineMs)) << exe << " did not end";
    return child;
}

/* `cmake --install` of the tree the tests were built in, under PREFIX (and DESTDIR, when
   given); empty when it went well, else what it said. */
std::string install(const std::string& prefix, const std::string& destdir = "")
{
    std::vector<std::string> env;
    // DESTDIR goes in through the environment, where cmake --install reads it; without one the
    // variable is not set by this call.
    if (!destdir.empty())
        env.push_back("DESTDIR=" + destdir);
    Child c = runCommand(CMAKE_COMMAND, "/", {"--install", BUILD_TREE, "--prefix", prefix}, env);
    // Returning the tool's own words lets a caller assert equality with "" and have the reason
    // printed on failure.
    return c.status == 0 ? "" : childStdout(c) + childStderr(c);
}

/* Every file and link below ROOT, relative to it, sorted; a link as "NAME -> TARGET". */
std::vector<std::string> treeOf(const std::string& root)
{
    std::vector<std::string> all;
    // The iterator does not follow links to directories, so a linked directory gives one entry and
    // not a second copy of its contents.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().lexically_relative(root).string();
        // Links are tested first because is_directory() looks through a link at its target.
        // Directories themselves are not listed, so an empty one leaves no trace in the result.
        if (e.is_symlink())
            all.push_back(name + " -> " + fs::read_symlink(e.path()).string());
        else if (!e.is_directory())
            all.push_back(name);
    }
    // The iterator's order is unspecified, and both the comparison of lists and
    // std::set_difference need a sorted one.
    std::sort(all.begin(), all.end());
    return all;
}

/* What the installation must hold: the fixed list, and the source's own families (the
   runner's scripts and templates, the examples, the docs and the gallery), each file where
   it belongs. */
std::vector<std::string> expectedTree()
{
    // Single files are named in the fixture list, while whole families are read from the source
    // tree. A new example or document is therefore expected at once, and the test fails until the
    // installation carries it; a new file of another kind needs a line in the list.
    std::vector<std::string> all = lines(readFile(FIXTURES_DIR "/install-tree.txt"));
    const std::string src = SOURCE_DIR;
    for (const auto& e : fs::directory_iterator(src + "/runner"))
        if (e.path().extension() == ".sh" || e.path().extension() == ".json")
            all.push_back("lib/kolory/runner/" + e.path().filename().string());
    // The path below examples is kept: shaders/examples/toon/kolor.vert is expected as
    // share/kolory/examples/toon/kolor.vert.
    for (const auto& e : fs::recursive_directory_iterator(src + "/shaders/examples"))
        if (e.is_regular_file())
            all.push_back("share/kolory/examples/" +
                          e.path().lexically_relative(src + "/shaders/examples").string());
    for (const auto& e : fs::recursive_directory_iterator(src + "/docs")) {
        const std::string name = e.path().lexically_relative(src + "/docs").string();
        // Sources under docs/man are left out here, because the manual is installed as compressed
        // pages under share/man and not among the documents.
        if (e.is_regular_file() && name.rfind("man/", 0) != 0)
            all.push_back("share/doc/kolory/docs/" + name);
    }
    std::sort(all.begin(), all.end());
    return all;
}

// One indented name to a line, so that a failed comparison with "" or with another list prints
// readable names.
std::string joined(const std::vector<std::string>& names)
{
    std::string all;
    for (const std::string& n : names)
        all += "  " + n + "\n";
    return all;
}

/* Those of `a` that `b` lacks. */
std::vector<std::string> without(const std::vector<std::string>& a,
                                 const std::vector<std::string>& b)
{
    std::vector<std::string> left;
    // Both lists must be sorted, as treeOf and expectedTree return them; on unsorted input the
    // result would be meaningless.
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(left));
    return left;
}

// Gives each test an empty working directory to install into, and keeps it after a failure for
// inspection.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = makeTempDir("kolory-install");
        ASSERT_FALSE(work.empty()) << "no working directory";
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(work);
    }
    std::string work;
};

// Installs under a prefix that is not a system directory and compares the tree in both directions:
// what is expected but absent, and what is present but not expected.
TEST_F(InstallTest, AnyPrefixHoldsEveryCommandTheLibraryThePairsAndThePages)
{
    const std::string prefix = work + "/opt/kolory";
    ASSERT_EQ(install(prefix), "");
    const auto expected = expectedTree(), installed = treeOf(prefix);
    EXPECT_EQ(joined(without(expected, installed)), "") << "missing";
    EXPECT_EQ(joined(without(installed, expected)), "") << "not on the list";
    for (const char* command : {"bin/kolory", "bin/kolory-check", "bin/kolory-run", "bin/kolory-grade"})
        EXPECT_EQ(access((prefix + "/" + command).c_str(), X_OK), 0) << command;
    // The shipped pair is the one --new copies, byte for byte.
    for (const char* name : {"kolor.vert", "kolor.frag"})
        EXPECT_TRUE(readFile(prefix + "/share/kolory/shaders/" + name) ==
                    readFile(std::string(SHADERS_DIR) + "/" + name))
            << name;
}

// The same build is installed twice, once staged as /usr under a DESTDIR and once plainly, and
// both must hold the same names.
TEST_F(InstallTest, DestdirPutsTheSameTreeUnderIt)
{
    ASSERT_EQ(install("/usr", work + "/stage"), "");
    ASSERT_EQ(install(work + "/plain"), "");
    auto plain = treeOf(work + "/plain");
    for (std::string& name : plain)
        name.insert(0, "usr/");
    EXPECT_EQ(joined(treeOf(work + "/stage")), joined(plain));
}

/* Each option that `--help` lists, as --NAME. */
std::set<std::string> optionsIn(const std::string& help)
{
    std::set<std::string> options;
    std::istringstream words(help);
    std::string word;
    while (words >> word) {
        // The dashes may stand anywhere in the word, so "[--turn]" is found as well as "--turn".
        // One option is taken from each word.
        std::size_t start = word.find("--");
        if (start == std::string::npos)
            continue;
        std::size_t end = start + 2;
        // The name goes on through lower-case letters and dashes and stops at anything else:
        // "--out=FILE" gives "--out" and "[--results-json]" gives "--results-json". The cast is
        // needed because islower is undefined for negative values of char.
        while (end < word.size() && (std::islower(static_cast<unsigned char>(word[end])) ||
                                     word[end] == '-'))
            ++end;
        // A bare "--", which only ends the options, is not taken for one.
        if (end > start + 2)
            options.insert(word.substr(start, end - start));
    }
    return options;
}

// Renders each installed page with man and compares it with the command's own --help, so an option
// added to a command without a word in its page fails here.
TEST_F(InstallTest, EachManPageRendersWithoutWarningsAndNamesEveryOption)
{
    const std::string prefix = work + "/usr";
    ASSERT_EQ(install(prefix), "");
    for (const char* command : {"kolory", "kolory-run", "kolory-check", "kolory-grade"}) {
        const std::string page = prefix + "/share/man/man1/" + command + ".1.gz";
        // kolory's page quotes its Polish messages: read in a UTF-8 locale, as a terminal
        // that shows them is (a bare C locale has no glyph for 'ą' and says so).
        Child man = runCommand("/usr/bin/man", work, {"--warnings", "-l", page},
                               {"MANWIDTH=80", "LC_ALL=C.UTF-8"});
        EXPECT_EQ(man.status, 0) << command;
        // A page with a formatting mistake can still end with status 0, so standard error has to
        // be empty as well.
        EXPECT_EQ(childStderr(man), "") << command << "'s page warns";
        const std::string text = childStdout(man);
        EXPECT_NE(text.find("EXIT STATUS"), std::string::npos) << command;
        // The program itself is not asked for --help; its page is checked only for warnings and
        // the exit status section.
        if (std::string(command) == "kolory")
            continue;
        Child help = runCommand(prefix + "/bin/" + command, work, {"--help"});
        const auto options = optionsIn(childStdout(help));
        // Without this check a --help that printed nothing would pass, as the loop below would
        // have nothing to look for.
        EXPECT_FALSE(options.empty()) << command << " --help lists no option";
        for (const std::string& option : options)
            EXPECT_NE(text.find(option), std::string::npos)
                << command << "'s page does not name " << option;
    }
}

/* kolory-run from an installation, as a user runs it from the PATH, in a mount namespace
   where the source tree and the build tree are empty: nothing of the clone is within reach. */
class InstalledRunTest : public RunScriptTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since work, pair and tmp are used below and come from it.
        RunScriptTest::SetUp();
        const std::string hidden[] = {BUILD_TREE, SOURCE_DIR};
        // A working directory inside a covered tree would vanish together with it. The slash added
        // to the path keeps "/src/kolory2" from counting as being inside "/src/kolory".
        for (const std::string& h : hidden)
            ASSERT_NE(work.rfind(h + "/", 0), 0u) << "the test's directory is in " << h;
        // Tries the namespace with a harmless command first. Some systems do not let an ordinary
        // user make one, and there the tests are skipped instead of failing.
        Child probe = runCommand("/usr/bin/unshare", work, {"--mount", "--map-root-user", "true"});
        if (probe.status != 0)
            GTEST_SKIP() << "no mount namespace to hide the source tree in: "
                         << childStderr(probe);
        prefix = work + "/prefix";
        // The installation has to happen outside the namespace, while the build tree can still be
        // read.
        ASSERT_EQ(install(prefix), "");
        // Taken before any command runs; the tests compare later listings with this one.
        before = treeOf(prefix);
        // An installed command puts its picture in the pair's directory, under that directory's
        // name.
        picture = pair + "/pair.png";
    }

    /* COMMAND (kolory-run by default) from the PATH, with ARGS. */
    void startInstalled(const std::vector<std::string>& args,
                        const std::string& command = "kolory-run")
    {
        // $1 is the build tree and $2 the source tree; after the shift only the command and its
        // arguments remain. The build tree is covered first, because if it lies inside the source
        // tree its mount point would be gone once that was covered. The exec puts the command in
        // the shell's place, so a signal sent to the child reaches the command itself. The mounts
        // exist only in this namespace and end with it.
        const std::string hideThenRun =
            "mount -t tmpfs -o ro none \"$1\" && mount -t tmpfs -o ro none \"$2\" && shift 2 && "
            "exec \"$@\"";
        // After -c and the script, sh takes the next word, "hide", as $0, so that BUILD_TREE
        // becomes $1.
        std::vector<std::string> all{"--mount", "--map-root-user", "--", "/bin/sh", "-c",
                                     hideThenRun, "hide", BUILD_TREE, SOURCE_DIR, command};
        all.insert(all.end(), args.begin(), args.end());
        // Mesa's shader cache, which the tests keep in the build tree, goes beside the pair.
        child = startChild("/usr/bin/unshare", work, all,
                           {"DISPLAY=", "TMPDIR=" + tmp, "PATH=" + prefix + "/bin:/usr/bin:/bin",
                            "MESA_SHADER_CACHE_DIR=" + work + "/mesa-shader-cache"});
        ASSERT_GT(child.pid, 0);
    }
    void runInstalled(const std::vector<std::string>& args,
                      const std::string& command = "kolory-run")
    {
        // For commands that end by themselves; a test of --watch calls startInstalled and does its
        // own waiting.
        startInstalled(args, command);
        ASSERT_TRUE(waitChild(child, runDeadlineMs)) << command << " did not end";
    }

    std::string prefix;
    std::vector<std::string> before;
};

// The plain case: the picture's path is the last line printed, the teapot is in the middle of the
// picture, and neither the prefix nor the temporary directory has a new file.
TEST_F(InstalledRunTest, PictureGoesBesideThePairAndNothingUnderThePrefix)
{
    runInstalled({"pair"});
    ASSERT_EQ(child.status, 0) << output() << childStderr(child);
    auto all = lines(output());
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), picture);
    Image img = loadPng(picture);
    ASSERT_EQ(img.width, 400);
    EXPECT_EQ(probeRegion(img, 190, 190, 20, 20, teapotPink, 3), "") << "the teapot's middle";
    EXPECT_EQ(joined(treeOf(prefix)), joined(before)) << "written under the prefix";
    EXPECT_EQ(leftFiles(), "");
}

// Makes a new pair with the installed command and then draws it, which shows that the copied files
// are complete without the source tree.
TEST_F(InstalledRunTest, NewCopiesTheShippedPairWhichThenRuns)
{
    runInstalled({"--new", "mine"});
    ASSERT_EQ(child.status, 0) << output() << childStderr(child);
    for (const char* name : {"kolor.vert", "kolor.frag"})
        EXPECT_TRUE(readFile(work + "/mine/" + name) ==
                    readFile(std::string(SHADERS_DIR) + "/" + name))
            << name << " is not the shipped one";
    // The hint has to name the installed command, since a user of the installation has no ./run to
    // type.
    EXPECT_NE(output().find("kolory-run --watch mine"), std::string::npos) << output();
    // Its VS Code task falls back on the installation's checker, not on a clone's.
    EXPECT_NE(readFile(work + "/mine/.vscode/tasks.json").find("\"" + prefix + "/bin/kolory-check\""),
              std::string::npos)
        << readFile(work + "/mine/.vscode/tasks.json");
    runInstalled({"mine"});
    ASSERT_EQ(child.status, 0) << output() << childStderr(child);
    EXPECT_EQ(lines(output()).back(), work + "/mine/mine.png");
    EXPECT_TRUE(fs::is_regular_file(work + "/mine/mine.png"));
}

// A fragment shader with a typing error must give the checker's message with the file's path,
// status 1 and no picture.
TEST_F(InstalledRunTest, BrokenPairShowsTheCheckersLines)
{
    save("kolor.frag", "typo.frag");
    runInstalled({"pair"});
    EXPECT_EQ(child.status, 1) << output() << childStderr(child);
    EXPECT_NE(output().find("pair/kolor.frag:"), std::string::npos) << output();
    EXPECT_NE(output().find(": error: "), std::string::npos) << output();
    EXPECT_FALSE(fs::exists(picture));
}

TEST_F(InstalledRunTest, WatchPicturesEverySaveAndEndsWithNothingLeft)
{
    startInstalled({"--watch", "pair"});
    // The save must wait for the first picture; made earlier, it could be drawn as part of that
    // one and no second line would come.
    waitForPictureLines(1);
    // Recorded while the watcher runs, because once it has ended its former descendants can no
    // longer be found through its pid.
    auto started = descendants(child.pid);
    EXPECT_TRUE(hasCommand(started, "inotifywait"));
    save("kolor.frag", "solid.frag");
    waitForPictureLines(2);
    // Blue in the middle shows that the second picture was drawn from the saved shader and not
    // from the old one.
    EXPECT_EQ(probeRegion(loadPng(picture), 190, 190, 20, 20, solidBlue, 3), "")
        << "the second picture is not the saved pair's";
    kill(child.pid, SIGTERM);
    ASSERT_TRUE(waitChild(child, runDeadlineMs)) << "kolory-run did not end on SIGTERM";
    // 128 + 15: ended by SIGTERM, as a shell reports it.
    EXPECT_EQ(child.status, 143);
    EXPECT_EQ(stillRunning(started), "") << "still running";
    EXPECT_EQ(leftFiles(), "");
    EXPECT_EQ(joined(treeOf(prefix)), joined(before)) << "written under the prefix";
}

// One option, two uses: with --at the value is printed as a line of text for that pixel, and
// without it a picture is written and its path printed last.
TEST_F(InstalledRunTest, ProbeReadsAValueAtAPixelAndPicturesItBesideThePair)
{
    runInstalled({"--probe", "gl_Color", "--at", "200,200", "pair"});
    ASSERT_EQ(child.status, 0) << output() << childStderr(child);
    auto all = lines(output());
    EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                            [](const std::string& l) { return l.rfind("200,200: vec4(", 0) == 0; }))
        << output();
    runInstalled({"--probe", "gl_Color", "pair"});
    ASSERT_EQ(child.status, 0) << output() << childStderr(child);
    EXPECT_EQ(lines(output()).back(), pair + "/pair-probe.png");
    EXPECT_GE(loadPng(pair + "/pair-probe.png").height, 400) << "no picture beside the frame";
    EXPECT_EQ(joined(treeOf(prefix)), joined(before)) << "written under the prefix";
    EXPECT_EQ(leftFiles(), "");
}

// Compares the pair first with itself and then with one that has the same vertex shader but a
// fragment shader of one solid colour, so the statuses must be 0 and 1.
TEST_F(InstalledRunTest, CompareWritesTheDifferenceBesideThePicture)
{
    fs::create_directory(work + "/other");
    fs::copy_file(pair + "/kolor.vert", work + "/other/kolor.vert");
    fs::copy_file(fs::path(FIXTURES_DIR) / "shaders" / "solid.frag", work + "/other/kolor.frag");
    runInstalled({"--compare", pair, "pair"});
    EXPECT_EQ(child.status, 0) << output() << childStderr(child);
    // The difference picture is written even when nothing differs.
    EXPECT_EQ(lines(output()).back(), pair + "/pair.diff.png");
    runInstalled({"--compare", work + "/other", "pair"});
    EXPECT_EQ(child.status, 1) << output() << childStderr(child);
    EXPECT_TRUE(fs::is_regular_file(pair + "/pair.diff.png"));
    EXPECT_EQ(joined(treeOf(prefix)), joined(before)) << "written under the prefix";
    EXPECT_EQ(leftFiles(), "");
}

/* A class of two, one the reference's copy and one of another colour. */
TEST_F(InstalledRunTest, GraderGradesASmallClassAndWritesItsReport)
{
    for (const char* name : {"same", "blue"}) {
        fs::create_directory(work + "/" + name);
        fs::copy_file(pair + "/kolor.vert", work + "/" + name + "/kolor.vert");
        fs::copy_file(pair + "/kolor.frag", work + "/" + name + "/kolor.frag");
    }
    // The file is already there from the loop, and copy_file would throw without
    // overwrite_existing.
    fs::copy_file(fs::path(FIXTURES_DIR) / "shaders" / "solid.frag", work + "/blue/kolor.frag",
                  fs::copy_options::overwrite_existing);
    // With one frame the best score is 1 of 1. The submission called blue fails, so the whole run
    // ends with 1.
    runInstalled({"--frames", "1", "--report", "report", "pair", "same", "blue"}, "kolory-grade");
    EXPECT_EQ(child.status, 1) << output() << childStderr(child);
    // Both streams are searched together, so the test does not depend on which of them carries the
    // result lines.
    auto all = lines(output() + childStderr(child));
    EXPECT_NE(std::find(all.begin(), all.end(), "same: 1 of 1 frames the same; score 1 of 1"),
              all.end())
        << output() << childStderr(child);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                            [](const std::string& l) { return l.rfind("blue: 0 of 1 frames", 0) == 0; }))
        << output() << childStderr(child);
    for (const char* file : {"summary.json", "junit.xml", "index.html"})
        EXPECT_TRUE(fs::is_regular_file(work + "/report/" + file)) << file;
    EXPECT_EQ(joined(treeOf(prefix)), joined(before)) << "written under the prefix";
}

/* Nothing is written in the installation's own directories, whatever asks for it (run as
   root inside the namespace, so that only the runner's own rule can refuse). */
TEST_F(InstalledRunTest, NothingIsWrittenInTheInstallation)
{
    // This pair lies in the installation itself, so a picture placed beside it by default would
    // land under the prefix.
    const std::string toon = prefix + "/share/kolory/examples/toon";
    // Each row asks for a file under the prefix by another way: the default place for a frame, a
    // turn and a probe, an explicit --out in share and in lib, and a new pair in a new and in an
    // existing directory.
    const std::vector<std::vector<std::string>> refused{
        {toon},
        {"--turn", toon},
        {"--probe", "gl_Color", toon},
        {"--out", prefix + "/share/kolory/examples/toon.png", "pair"},
        {"--out", prefix + "/lib/kolory/pair.png", "pair"},
        {"--new", prefix + "/share/kolory/mine"},
        {"--new", prefix + "/share/doc/kolory"},
    };
    for (const auto& args : refused) {
        runInstalled(args);
        EXPECT_EQ(child.status, 2) << args.back() << ": " << output() << childStderr(child);
        // Status 2 alone could come from a mistyped option, so the message must also name the
        // installation as the reason.
        EXPECT_NE(childStderr(child).find("kolory's installation"), std::string::npos)
            << childStderr(child);
    }
    EXPECT_EQ(joined(treeOf(prefix)), joined(before)) << "written under the prefix";
    // Where the user says, the installation's pairs are pictured like any other.
    runInstalled({"--out", "toon.png", toon});
    // An --out in the working directory is accepted for the same pair, which shows that the
    // refusal concerns where files are written and not which pair is read.
    EXPECT_EQ(child.status, 0) << output() << childStderr(child);
    EXPECT_EQ(lines(output()).back(), work + "/toon.png");
}

/* Each command but the program itself, from the clone and installed: one line, the version
   that CMake's project() gives. */
TEST_F(InstallTest, VersionOfEachCommandIsTheProjects)
{
    const std::string prefix = work + "/usr";
    ASSERT_EQ(install(prefix), "");
    // Each command must print its own name: the script says "run" in the clone and "kolory-run"
    // when installed, and the grader changes from "grade" to "kolory-grade" in the same way.
    const std::pair<std::string, std::string> commands[] = {
        {RUN_SCRIPT, "run " + version + "\n"},
        {prefix + "/bin/kolory-run", "kolory-run " + version + "\n"},
        {SOURCE_DIR "/grade", "grade " + version + "\n"},
        {prefix + "/bin/kolory-check", "kolory-check " + version + "\n"},
        {prefix + "/bin/kolory-grade", "kolory-grade " + version + "\n"},
    };
    for (const auto& [command, expected] : commands) {
        Child c = runCommand(command, work, {"--version"});
        EXPECT_EQ(c.status, 0) << command;
        EXPECT_EQ(childStdout(c), expected) << command;
        EXPECT_EQ(childStderr(c), "") << command;
    }
}

/* scripts/package in a tree of the test's own, and what the package holds. */
TEST_F(InstallTest, PackageHoldsTheInstallTreeUnderUsrAndNeedsTheRunnersTools)
{
    if (access("/usr/bin/dpkg-deb", X_OK) != 0)
        GTEST_SKIP() << "no dpkg-deb: the Debian package is made only on Debian and its kin";
    // The package is built in a tree below the working directory, so the build tree that the other
    // tests install from is left alone.
    Child made = runCommand(SCRIPTS_DIR "/package", work, {"--build", work + "/tree"});
    ASSERT_EQ(made.status, 0) << childStdout(made) << childStderr(made);
    auto said = lines(childStdout(made));
    ASSERT_FALSE(said.empty());
    // The script prints the path of the package as its last line.
    const std::string& deb = said.back();
    // Debian names a package NAME_VERSION_ARCHITECTURE.deb; the architecture depends on the
    // machine and is left open.
    EXPECT_EQ(deb.rfind(work + "/tree/kolory_" + version + "_", 0), 0u) << deb;
    ASSERT_TRUE(fs::is_regular_file(deb)) << deb;

    // dpkg-deb's lines end with the path, a link's with " -> TARGET".
    Child contents = runCommand("/usr/bin/dpkg-deb", work, {"--contents", deb});
    ASSERT_EQ(contents.status, 0) << childStderr(contents);
    std::vector<std::string> packed;
    for (const std::string& line : lines(childStdout(contents))) {
        const std::size_t at = line.find(" ./usr/");
        // Directories, whose lines begin with d, are dropped because expectedTree has none;
        // entries outside usr are dropped too.
        if (at == std::string::npos || line[0] == 'd')
            continue;
        // The searched text is seven characters long, so a line that ends in " ./usr/bin/kolory"
        // leaves "bin/kolory". A link keeps its " -> TARGET", the same form that treeOf gives.
        packed.push_back(line.substr(at + 7));
    }
    std::sort(packed.begin(), packed.end());
    EXPECT_EQ(joined(packed), joined(expectedTree()));

    Child depends = runCommand("/usr/bin/dpkg-deb", work, {"--field", deb, "Depends"});
    const std::string needs = childStdout(depends);
    // These are looked for as substrings, so a version or a suffix after the name does not matter.
    for (const char* tool : {"xvfb", "inotify-tools", "util-linux", "libglut3", "libglew", "libpng"})
        EXPECT_NE(needs.find(tool), std::string::npos) << "Depends lacks " << tool << ": " << needs;
}

// Builds the package again and passes it to lintian, whose lines for errors begin with "E: " and
// for warnings with "W: "; lines of other kinds are allowed.
TEST_F(InstallTest, LintianFindsNoErrorOrWarningInThePackage)
{
    if (access("/usr/bin/dpkg-deb", X_OK) != 0 || access("/usr/bin/lintian", X_OK) != 0)
        GTEST_SKIP() << "no lintian here (apt-get install lintian)";
    Child made = runCommand(SCRIPTS_DIR "/package", work, {"--build", work + "/tree"});
    ASSERT_EQ(made.status, 0) << childStdout(made) << childStderr(made);
    Child lint = runCommand("/usr/bin/lintian", work, {lines(childStdout(made)).back()});
    EXPECT_EQ(lint.status, 0) << childStdout(lint);
    for (const std::string& line : lines(childStdout(lint)))
        EXPECT_TRUE(line.rfind("E: ", 0) != 0 && line.rfind("W: ", 0) != 0) << line;
}

}  // namespace
