// The shader source loader on small files: bytes kept exactly, zero-terminated, and what is not loaded.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files.h"
#include "shader/shader.h"

namespace fs = std::filesystem;

namespace {

// Feeds loadTextFile real files and checks both what it returns and what it refuses. Each test
// gets its own temporary directory, which TearDown removes with everything in it. The
// parameterized cases write bytes there and compare the returned buffer; the others hand over a
// path that cannot be loaded and expect null.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTempDir("kolory-loader");
        ASSERT_FALSE(dir.empty()) << "no working directory";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode keeps line ends as given. The name is fixed, so a second call in one test
    // replaces the first file.
    std::string write(const std::string& content)
    {
        std::string path = dir + "/kolor.vert";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr) << "cannot write " << path;
        if (f) {
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
        return path;
    }

    std::string dir;
};

struct Content {
    const char* name = nullptr;
    std::string bytes;
};

void PrintTo(const Content& c, std::ostream* os) { *os << c.name; }

class LoaderContentTest : public LoaderTest, public ::testing::WithParamInterface<Content> {};

TEST_P(LoaderContentTest, ReturnsTheBytesUnchangedAndAZero)
{
    const std::string& bytes = GetParam().bytes;
    // The caller owns the buffer and releases it with free, not delete.
    char* text = loadTextFile(write(bytes).c_str());
    ASSERT_NE(text, nullptr);
    // The length is passed explicitly, so a zero inside the content does not cut the comparison
    // short: ZeroInside compares all 15 bytes, then expects the terminator at index 15.
    EXPECT_EQ(std::string(text, bytes.size()), bytes);
    EXPECT_EQ(text[bytes.size()], '\0');
    std::free(text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoaderContentTest,
    ::testing::Values(Content{"Empty", ""},
                      Content{"NoFinalLineEnd", "void main()\n{\n}"},
                      Content{"FinalLineEnd", "void main()\n{\n}\n"},
                      Content{"CrLf", "void main()\r\n{\r\n}\r\n"},
                      Content{"LoneCr", "void main()\r{\r}\r"},
                      Content{"ZeroInside", std::string("void main()\0{}\n", 15)},
                      Content{"NotText", std::string("\xef\xbb\xbf\xff\x01\x80", 6)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, MissingNameIsNotLoaded)
{
    EXPECT_EQ(loadTextFile((dir + "/missing.vert").c_str()), nullptr);
}

// On Linux fopen can open a directory for reading, so a successful open alone does not prove a
// loadable file.
TEST_F(LoaderTest, DirectoryIsNotLoaded)
{
    fs::create_directory(dir + "/kolor.vert");
    EXPECT_EQ(loadTextFile((dir + "/kolor.vert").c_str()), nullptr);
}

/* How the child that tries an unreadable file ends. */
enum ChildVerdict : std::uint8_t { notLoaded = 0, loaded, cannotDrop, cannotReach };

TEST_F(LoaderTest, UnreadableFileIsNotLoaded)
{
    std::string path = write("void main() {}\n");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // Only the file's own mode may stand in the way, not its directory's.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);

    // Root reads any file, so as root the child first becomes the overflow user (nobody).
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const uid_t nobody = 65534;
        // Groups go first: once setuid has given up root, setgroups and setgid would be refused.
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(cannotDrop);
        struct stat info;
        // stat needs no read permission on the file itself, so a failure here means the path is
        // closed to this user. Without this check, that null would pass for the expected refusal.
        if (stat(path.c_str(), &info) != 0)
            _exit(cannotReach);
        _exit(loadTextFile(path.c_str()) ? loaded : notLoaded);
    }
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    ASSERT_TRUE(WIFEXITED(raw)) << "the child ended by a signal";
    switch (WEXITSTATUS(raw)) {
    case cannotDrop:
        GTEST_SKIP() << "running as root, and an unprivileged user id cannot be taken";
    case cannotReach:
        GTEST_SKIP() << "an unprivileged user cannot reach " << dir;
    default:
        EXPECT_EQ(WEXITSTATUS(raw), notLoaded) << "a file without read permission was loaded";
    }
}

TEST_F(LoaderTest, StreamWithoutSizeIsNotLoaded)
{
    // A pipe that holds content and has a writer, reached by name.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The :: is needed because the fixture's own write hides the system call. The write end stays
    // open until after the load, so reading on to end of file would block.
    ASSERT_EQ(::write(fds[1], "void main() {}\n", 15), 15);
    std::string name = "/proc/self/fd/" + std::to_string(fds[0]);
    EXPECT_EQ(loadTextFile(name.c_str()), nullptr);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
