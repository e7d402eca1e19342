// scripts/deps on other systems: the family it picks from os-release, what it names, how a failed install ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "files.h"
#include "processes.h"

namespace fs = std::filesystem;

namespace {

/* A PATH of every command this machine has but the package managers and two that only the
   tests use, with stand-ins added by a test. */
class DepsTest : public ::testing::Test {
protected:
    // Fills bin() with links, so that scripts/deps finds the tools it runs but none of the hidden
    // names, whatever this machine has installed. ASSERT_FALSE returns at once, so nothing is
    // linked when there is no directory.
    void SetUp() override
    {
        dir = makeTempDir("kolory-deps");
        ASSERT_FALSE(dir.empty()) << "no working directory";
        fs::create_directory(bin());
        const std::set<std::string> hidden{"apt-get", "dnf", "pacman", "sudo", "cppcheck",
                                           "shellcheck"};
        for (const char* from : {"/usr/bin", "/bin"}) {
            for (const fs::directory_entry& e : fs::directory_iterator(from)) {
                std::string name = e.path().filename().string();
                // The overload with an error code does not throw when the name exists. /bin is
                // often a link to /usr/bin, so the same name can come twice; the link made from
                // /usr/bin stays.
                std::error_code taken;
                if (!hidden.count(name))
                    fs::create_symlink(e.path(), bin() + "/" + name, taken);
            }
        }
    }
    // remove_all deletes the links in bin() and does not follow them to the machine's own
    // commands.
    void TearDown() override { fs::remove_all(dir); }

    std::string bin() const { return dir + "/bin"; }

    void writeFile(const std::string& path, const std::string& content, mode_t mode = 0644)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            FAIL() << "cannot write " << path;
        std::fputs(content.c_str(), f);
        std::fclose(f);
        chmod(path.c_str(), mode);
    }

    /* scripts/deps COMMAND on a system described by `osRelease`; its output. */
    std::string deps(const std::string& command, const std::string& osRelease,
                     const std::vector<std::string>& env = {})
    {
        // Rewritten only when it changes: scripts/deps checks again after a change.
        if (readFile(dir + "/os-release") != osRelease)
            writeFile(dir + "/os-release", osRelease);
        // The stamp is named after the command, so "run" and "test" each have their own. A test's
        // `env` goes in after these defaults, to set one of them differently.
        std::vector<std::string> fullEnv{"PATH=" + bin(), "KOLORY_OS_RELEASE=" + dir + "/os-release",
                                         "KOLORY_NO_INSTALL=",
                                         "KOLORY_DEPS_STAMP=" + dir + "/deps-" + command};
        fullEnv.insert(fullEnv.end(), env.begin(), env.end());
        child = startChild(SCRIPTS_DIR "/deps", dir, {command}, fullEnv);
        EXPECT_TRUE(waitChild(child, 60000)) << "scripts/deps did not end";
        // Both streams are joined, so a test that expects "" demands silence on stdout and on
        // stderr.
        return childStdout(child) + childStderr(child);
    }

    std::string dir;
    // The child of the latest deps() call, kept so that a test can read its status afterwards; the
    // next call replaces it.
    Child child;
};

// One os-release and what is expected of it. `shellcheck` is null where `manager` is, and the test
// returns before it reads either as a string.
struct System {
    const char* name;
    const char* osRelease;
    const char* manager;     // the package manager it is taken for; null when none
    const char* shellcheck;  // that family's package for shellcheck
};

void PrintTo(const System& s, std::ostream* os) { *os << s.name; }

class DepsFamilyTest : public DepsTest, public ::testing::WithParamInterface<System> {};

TEST_P(DepsFamilyTest, NamesWhatIsMissingAndLetsTheBuildGoOn)
{
    const System& s = GetParam();
    std::string out = deps("test", s.osRelease);
    EXPECT_EQ(child.status, 0) << out;
    // rfind with position 0 can match only at index 0, so this asks whether the output starts with
    // the text.
    EXPECT_EQ(out.rfind("scripts/deps: installs nothing", 0), 0u) << out;
    // The first newline has to be the last character. Empty output would pass too, as npos equals
    // 0 - 1 in size_t, but the check above has already failed then.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line:\n" << out;
    EXPECT_NE(out.find("cmd:cppcheck cmd:shellcheck"), std::string::npos) << out;
    // The return also keeps a null `manager` out of the std::string built below.
    if (!s.manager) {
        EXPECT_NE(out.find("a system it does not know"), std::string::npos) << out;
        EXPECT_EQ(out.find("would install"), std::string::npos) << out;
        return;
    }
    EXPECT_NE(out.find(std::string("no ") + s.manager + " on PATH"), std::string::npos) << out;
    std::string would = std::string(s.manager) + " would install: ";
    EXPECT_NE(out.find(would), std::string::npos) << out;
    // The space and the newline make the package a whole word at the end of the line. Case counts:
    // dnf's is "ShellCheck", the others' "shellcheck".
    EXPECT_NE(out.find(" " + std::string(s.shellcheck) + "\n"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Systems, DepsFamilyTest,
    ::testing::Values(
        System{"Debian", "ID=debian\nVERSION_ID=\"13\"\n", "apt-get", "shellcheck"},
        System{"Ubuntu", "ID=ubuntu\nID_LIKE=debian\n", "apt-get", "shellcheck"},
        System{"Fedora", "ID=fedora\nVERSION_ID=42\n", "dnf", "ShellCheck"},
        System{"Rocky", "ID=\"rocky\"\nID_LIKE=\"rhel centos fedora\"\n", "dnf", "ShellCheck"},
        System{"Arch", "ID=arch\n", "pacman", "shellcheck"},
        System{"Manjaro", "ID=manjaro\nID_LIKE=arch\n", "pacman", "shellcheck"},
        System{"Unknown", "ID=gentoo\n", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DepsTest, RunNeedsNothingThatOnlyTheTestsUse)
{
    std::string out = deps("run", "ID=fedora\n");
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(out, "");
}

/* A pkg-config that notes each call shows whether the checks ran. */
TEST_F(DepsTest, ChecksOnlyWhenSomethingChangedSinceTheyPassed)
{
    fs::remove(bin() + "/pkg-config");
    writeFile(bin() + "/pkg-config",
              "#!/bin/sh\necho \"$*\" >>\"" + dir + "/calls\"\nexec /usr/bin/pkg-config \"$@\"\n",
              0755);
    // remove returns true only if the file was there, so asking also clears the record for the
    // next step.
    auto checked = [&] {
        std::error_code none;
        return fs::remove(dir + "/calls", none);
    };
    EXPECT_EQ(deps("run", "ID=fedora\n"), "");
    EXPECT_TRUE(checked()) << "the first run checks";
    EXPECT_EQ(deps("run", "ID=fedora\n"), "");
    EXPECT_FALSE(checked()) << "nothing changed since it passed";
    writeFile(bin() + "/new-command", "#!/bin/sh\n", 0755);
    EXPECT_EQ(deps("run", "ID=fedora\n"), "");
    EXPECT_TRUE(checked()) << "a command came on PATH";
    // The output is not compared, because this command has tools missing. Its stamp, deps-test,
    // does not exist yet, so the pass of "run" must not count for it.
    deps("test", "ID=fedora\n");
    EXPECT_TRUE(checked()) << "another command's checks";
}

/* A stamp that cannot be written fails nothing and leaves no part of itself: its directory is
   a file, or the rename that puts it in place fails (an mv that always does). */
class StampTest : public DepsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StampTest, UnwritableStampFailsNothingAndLeavesNothing)
{
    std::vector<std::string> env;
    if (GetParam()) {
        // The link goes first, or writeFile would write through it to the real mv.
        fs::remove(bin() + "/mv");
        writeFile(bin() + "/mv", "#!/bin/sh\necho \"mv: cannot move: Read-only file system\" >&2\n"
                                 "exit 1\n", 0755);
    } else {
        writeFile(dir + "/a-file", "");
        // Nothing can be created below a plain file, so this path cannot be written.
        env.push_back("KOLORY_DEPS_STAMP=" + dir + "/a-file/deps-run");
    }
    EXPECT_EQ(deps("run", "ID=fedora\n", env), "");
    EXPECT_EQ(child.status, 0);
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().rfind("deps-run", 0), std::string::npos)
            << entry.path() << " was left";
}

INSTANTIATE_TEST_SUITE_P(Ways, StampTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "RenameFails" : "DirectoryIsAFile");
                         });

TEST_F(DepsTest, NoInstallIsHonouredWhereTheManagerIsThere)
{
    // This manager would be heard if it ran, so only the setting can explain the silence.
    writeFile(bin() + "/apt-get", "#!/bin/sh\necho apt-get was run\nexit 1\n", 0755);
    std::string out = deps("test", "ID=debian\n", {"KOLORY_NO_INSTALL=1"});
    EXPECT_EQ(child.status, 0) << out;
    EXPECT_EQ(out.rfind("scripts/deps: installs nothing (KOLORY_NO_INSTALL is set)", 0), 0u) << out;
    EXPECT_EQ(out.find("apt-get was run"), std::string::npos) << out;
}

TEST_F(DepsTest, FailedInstallNamesThePackageAndFails)
{
    // An apt-get that installs anything but shellcheck, run through a sudo that only runs it.
    writeFile(bin() + "/apt-get",
              "#!/bin/sh\nfor p; do [ \"$p\" = shellcheck ] && exit 100; done\nexit 0\n", 0755);
    // exec hands over the arguments and lets the exit status of apt-get through, here 100 for a
    // list with shellcheck in it.
    writeFile(bin() + "/sudo", "#!/bin/sh\nexec \"$@\"\n", 0755);
    std::string out = deps("test", "ID=debian\n");
    EXPECT_NE(child.status, 0) << out;
    EXPECT_NE(out.find("scripts/deps: could not install: shellcheck\n"), std::string::npos) << out;
}

TEST_F(DepsTest, InstallThatBringsNothingFails)
{
    // An apt-get that says it installed everything and installs nothing.
    writeFile(bin() + "/apt-get", "#!/bin/sh\nexit 0\n", 0755);
    writeFile(bin() + "/sudo", "#!/bin/sh\nexec \"$@\"\n", 0755);
    std::string out = deps("test", "ID=debian\n");
    EXPECT_NE(child.status, 0) << out;
    EXPECT_NE(out.find("scripts/deps: installed, and still missing: "), std::string::npos) << out;
    EXPECT_NE(out.find("cmd:shellcheck"), std::string::npos) << out;
}

}  // namespace
