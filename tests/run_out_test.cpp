// ./run --out: the picture goes only to a regular file or a new name, in a directory that exists;
// whatever else is at the path, and a user's file when the pair fails, stays as it was.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_script.h"

namespace fs = std::filesystem;

namespace {

// Runs ./run with a different kind of thing at the --out path for each case and compares that path
// before and after. An OutCase pairs a Target with the exit status expected; the switch in the
// test body sets the target up on disk, and describe() then puts it into words. After the run the
// status picks the checks: 0 wants a picture 400 pixels wide and its path printed, anything else
// wants the same description as before. A new Target needs both a branch in the switch and an
// entry in the list at the end.
enum class Target : std::uint8_t {
    Device,
    Fifo,
    Directory,
    Symlink,
    MissingDirectory,
    MissingRelativeDirectory,
    UsersFileBrokenPair,
    UsersFileBrokenTurn,
    NameStartingWithADash,
    LongName,
    NameTooLong,
    FullDisk,
    PairsOwnFile,
    HardLinkToThePair,
    HardLinkToTheProgram,
    PictureInTheBuildTree,
    GifName,
    PngNameOfATurn,
};

// In the cases below, status 2 goes with a target that is refused, 1 with a run that fails for its
// pair or while writing, and 0 with a picture made.
struct OutCase {
    const char* name;
    Target target;
    int status;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OutCase.
void PrintTo(const OutCase& c, std::ostream* os) { *os << c.name; }

/* A name that an --out whose directory was lost would have written at the root. */
const std::string strayName = "kolory-test-out.png";

class OutTargetTest : public RunScriptTest, public ::testing::WithParamInterface<OutCase> {
protected:
    /* The path as ./run is given it; a relative one is seen from `work`. */
    fs::path inWork(const std::string& path) const
    {
        // The test's own file calls would resolve a relative path against the test process's
        // directory: "-dash.png" has to become work + "/-dash.png".
        return fs::path(path).is_absolute() ? fs::path(path) : fs::path(work) / path;
    }

    /* What is at `path`, in words, without opening a device or a FIFO. */
    std::string describe(const std::string& path) const
    {
        const fs::path p = inWork(path);
        struct stat st = {};
        // lstat does not follow a link, so the link itself is described. Any failure reads as
        // "nothing", a missing parent directory and a name too long included.
        if (lstat(p.c_str(), &st) != 0)
            return "nothing";
        // Both the link's text and the content behind it are kept, so replacing the link and
        // writing through it each change the description.
        if (S_ISLNK(st.st_mode))
            return "a link to " + fs::read_symlink(p).string() + " holding " + readFile(p);
        if (S_ISCHR(st.st_mode))
            return "the device " + std::to_string(major(st.st_rdev)) + ":" +
                   std::to_string(minor(st.st_rdev));
        if (S_ISFIFO(st.st_mode))
            return "a FIFO";
        if (S_ISDIR(st.st_mode))
            return fs::is_empty(p) ? "an empty directory" : "a directory with something in it";
        return "a file holding " + readFile(p);
    }

    void writeThesis(const std::string& path) { std::ofstream(path) << "thesis\n"; }

    void TearDown() override
    {
        // This comes before the base class's turn, because a directory cannot be removed while
        // something is mounted on it.
        if (!mounted.empty())
            umount(mounted.c_str());
        RunScriptTest::TearDown();
    }

    // Stays empty until a mount has succeeded, so TearDown unmounts only what this test mounted.
    std::string mounted;
};

TEST_P(OutTargetTest, WritesOnlyAFileOrANewNameAndKeepsWhatWasThere)
{
    const OutCase& c = GetParam();
    std::string target;
    std::vector<std::string> args;
    switch (c.target) {
    case Target::Device:
        if (geteuid() != 0)
            GTEST_SKIP() << "a device node is made with mknod, which needs root";
        target = work + "/null";
        // Major 1, minor 3 is Linux's null device: describe() gives "the device 1:3", and a
        // picture put in its place would read "a file holding ...".
        ASSERT_EQ(mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        break;
    case Target::Fifo:
        target = work + "/fifo";
        // Opening a FIFO to write blocks until a reader comes, and there is none here.
        ASSERT_EQ(mkfifo(target.c_str(), 0644), 0);
        break;
    case Target::Directory:
        target = work + "/pictures";
        fs::create_directory(target);
        break;
    case Target::Symlink:
        writeThesis(work + "/thesis.txt");
        target = work + "/link.png";
        fs::create_symlink("thesis.txt", target);
        break;
    case Target::MissingDirectory:
        target = work + "/nowhere/sub/" + strayName;
        break;
    case Target::MissingRelativeDirectory:
        target = "nowhere/" + strayName;
        break;
    case Target::UsersFileBrokenTurn:
        // The two broken pairs differ only in this option and in the ending, .gif for a turn and
        // .png for a single frame.
        args.emplace_back("--turn");
        [[fallthrough]];
    case Target::UsersFileBrokenPair:
        // A file of the user's under a picture's name, which a failed run leaves alone.
        target = work + (c.target == Target::UsersFileBrokenTurn ? "/thesis.gif" : "/thesis.png");
        writeThesis(target);
        save("kolor.vert", "typo.vert");
        break;
    case Target::NameStartingWithADash:
        target = "-dash.png";
        break;
    case Target::LongName:
        // With ".png", 251 bytes: a temporary named after it would not fit in 255.
        target = std::string(247, 'n') + ".png";
        break;
    case Target::NameTooLong:
        // The picture is made, and the rename to 256 bytes fails.
        target = std::string(252, 'n') + ".png";
        break;
    case Target::FullDisk:
        // A file system of 64 KiB, most of it taken: the picture is larger than what is left.
        if (geteuid() != 0)
            GTEST_SKIP() << "a small file system is mounted, which needs root";
        fs::create_directory(work + "/full");
        ASSERT_EQ(mount("tmpfs", (work + "/full").c_str(), "tmpfs", 0, "size=64k"), 0);
        mounted = work + "/full";
        // 60 of the 64 KiB are taken, 61440 of 65536 bytes, which leaves 4096 at most.
        std::ofstream(work + "/full/taken") << std::string(size_t{60} * 1024, 'x');
        target = work + "/full/picture.png";
        break;
    case Target::PairsOwnFile:
        target = pair + "/kolor.frag";
        break;
    case Target::HardLinkToThePair:
        target = work + "/pair.png";
        // The link's path has nothing in common with the pair's, yet writing into it would change
        // the shader itself.
        fs::create_hard_link(pair + "/kolor.frag", target);
        break;
    case Target::HardLinkToTheProgram:
        // Another name of the program, inside the build tree.
        target = BUILD_DIR "/kolory-test-out.png";
        // A link left by an interrupted run would make create_hard_link throw; remove does not
        // mind a missing file.
        fs::remove(target);
        fs::create_hard_link(BUILD_DIR "/kolory", target);
        break;
    case Target::PictureInTheBuildTree:
        fs::create_directories(BUILD_DIR "/shots");
        target = BUILD_DIR "/shots/kolory-test-out.png";
        fs::copy_file(fs::path(SOURCE_DIR) / "docs/gallery/kolory.png", target,
                      fs::copy_options::overwrite_existing);
        break;
    case Target::GifName:
        target = work + "/picture.gif";
        break;
    case Target::PngNameOfATurn:
        args.emplace_back("--turn");
        target = work + "/turn.png";
        break;
    }
    const std::string before = describe(target);
    // Something may already have this name at the root, so the test compares before and after
    // instead of demanding that it be absent.
    const bool strayBefore = fs::exists("/" + strayName);
    args.insert(args.end(), {"--out", target, pair});
    runToEnd(args);
    EXPECT_EQ(child.status, c.status) << output() << childStderr(child);
    if (c.status == 0) {
        EXPECT_EQ(loadPng(inWork(target).string()).width, 400) << describe(target);
        // The path is printed in full even when --out was given a relative one.
        EXPECT_EQ(output(), inWork(target).string() + "\n");
    } else {
        EXPECT_EQ(describe(target), before);
    }
    if (c.status == 2) {
        EXPECT_EQ(lines(childStderr(child)).size(), 1u) << childStderr(child);
    }
    if (c.target == Target::NameTooLong) {
        EXPECT_EQ(childStderr(child),
                  "run: cannot write " + inWork(target).string() + ": File name too long\n");
    }
    if (c.target == Target::FullDisk) {
        EXPECT_EQ(childStderr(child),
                  "run: cannot write " + target + ": No space left on device\n");
        // The check on the target alone would miss a partial file under another name beside it.
        for (const auto& entry : fs::directory_iterator(mounted))
            EXPECT_EQ(entry.path().filename(), "taken") << "left behind";
    }
    EXPECT_EQ(fs::exists("/" + strayName), strayBefore) << "a picture was written at the root";
    EXPECT_EQ(leftFiles(), "") << "left behind";
    // These two targets lie in the build tree, outside `work`. The checks after the run are
    // EXPECTs, which do not end the test, so a failed one still lets this removal happen.
    if (c.target == Target::HardLinkToTheProgram || c.target == Target::PictureInTheBuildTree)
        fs::remove(target);
}

// The last argument names each test after its case, so the names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Targets, OutTargetTest,
    ::testing::Values(OutCase{"Device", Target::Device, 2}, OutCase{"Fifo", Target::Fifo, 2},
                      OutCase{"Directory", Target::Directory, 2},
                      OutCase{"Symlink", Target::Symlink, 2},
                      OutCase{"MissingDirectory", Target::MissingDirectory, 2},
                      OutCase{"MissingRelativeDirectory", Target::MissingRelativeDirectory, 2},
                      OutCase{"UsersFileBrokenPair", Target::UsersFileBrokenPair, 1},
                      OutCase{"UsersFileBrokenTurn", Target::UsersFileBrokenTurn, 1},
                      OutCase{"NameStartingWithADash", Target::NameStartingWithADash, 0},
                      OutCase{"LongName", Target::LongName, 0},
                      OutCase{"NameTooLong", Target::NameTooLong, 1},
                      OutCase{"FullDisk", Target::FullDisk, 1},
                      OutCase{"PairsOwnFile", Target::PairsOwnFile, 2},
                      OutCase{"HardLinkToThePair", Target::HardLinkToThePair, 2},
                      OutCase{"HardLinkToTheProgram", Target::HardLinkToTheProgram, 2},
                      OutCase{"PictureInTheBuildTree", Target::PictureInTheBuildTree, 0},
                      OutCase{"GifName", Target::GifName, 2},
                      OutCase{"PngNameOfATurn", Target::PngNameOfATurn, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
