// Broken, odd and special shader files: the program draws or writes its one line, and never crashes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "program.h"

namespace {

const char* const passthroughVert =
    "void main()\n{\n    gl_FrontColor = gl_Color;\n    gl_Position = ftransform();\n}\n";

// A linear congruential generator with a fixed seed, so every run gets the same bytes and a
// failure can be repeated. The unsigned arithmetic wraps by definition. From 12345 the first state
// is 3554416254, and its bits 16 to 23 give the first byte, 0xDC.
std::string garbage(size_t size)
{
    std::string bytes(size, '\0');
    unsigned state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very few steps, so the byte is taken from
        // higher up.
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

// Declared ahead because BadFile names SweepTest in a function pointer, while SweepTest needs
// BadFile as its parameter type.
class SweepTest;

struct BadFile {
    const char* name;
    void (*prepare)(SweepTest& t);
    const char* firstLine;  // null: the teapot is drawn and Escape ends with 0
};

void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

// The members declared public here are used by the lambdas in the table, which run outside the
// class.
class SweepTest : public ProgramTest, public ::testing::WithParamInterface<BadFile> {
public:
    void vert(const std::string& content) { writeFile("kolor.vert", content); }
    std::string path(const char* name) { return dir + "/" + name; }
    int fifoWriter = -1;

protected:
    // The descriptor stays open for the child's whole run, so the FIFO keeps its writer until the
    // test is over; -1 means that no FIFO was opened.
    void TearDown() override
    {
        if (fifoWriter >= 0)
            close(fifoWriter);
        ProgramTest::TearDown();
    }
};

TEST_P(SweepTest, DrawsOrWritesItsLine)
{
    // Both files start out valid and prepare() then replaces one of them, so the outcome comes
    // from that one file. It must run before start().
    usePassthrough();
    GetParam().prepare(*this);
    start();
    if (!GetParam().firstLine) {
        waitForFrame();
        sendKey(dpy, win, "Escape");
        waitForExit();
        EXPECT_EQ(child.status, 0) << childStderr(child);
        EXPECT_EQ(childStdout(child), "");
        return;
    }
    waitForExit();
    EXPECT_EQ(child.status, 1) << childStderr(child);
    std::string first = std::string(GetParam().firstLine) + "\n";
    // Only the beginning is compared, since a driver's log may follow a compile message.
    EXPECT_EQ(childStdout(child).substr(0, first.size()), first) << childStdout(child);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SweepTest,
    ::testing::Values(
        BadFile{"BinaryGarbage", [](SweepTest& t) { t.vert(garbage(4096)); }, compileMessage},
        BadFile{"OnlyZeroBytes", [](SweepTest& t) { t.vert(std::string(4096, '\0')); },
                compileMessage},
        // OpenGL reads the text up to its first zero: what follows would not compile.
        BadFile{"ZeroInsideValidSource",
                [](SweepTest& t) {
                    // The zero is added as a one-character std::string because a literal would be
                    // cut off at it when converted.
                    t.vert(passthroughVert + std::string(1, '\0') + "#error read past the zero\n" +
                           garbage(512));
                },
                nullptr},
        BadFile{"ByteOrderMark", [](SweepTest& t) { t.vert("\xef\xbb\xbf" + std::string(passthroughVert)); },
                compileMessage},
        BadFile{"CrLfLineEnds",
                [](SweepTest& t) { t.vert(replaceAll(passthroughVert, "\n", "\r\n")); }, nullptr},
        BadFile{"VeryLongLine",
                [](SweepTest& t) { t.vert("// " + std::string(1 << 20, 'x') + "\n" + passthroughVert); },
                nullptr},
        BadFile{"LargeFile",
                [](SweepTest& t) {
                    // Each line is 3 + 60 + 1 = 64 bytes, so the loop adds 524288 of them to reach
                    // exactly 32 MiB before the real shader follows.
                    std::string line = "// " + std::string(60, '-') + "\n";
                    std::string text;
                    text.reserve(32u << 20);
                    while (text.size() < (32u << 20))
                        text += line;
                    t.vert(text + passthroughVert);
                },
                nullptr},
        BadFile{"Directory",
                [](SweepTest& t) {
                    // usePassthrough() has already put a file here, and mkdir() fails on an
                    // existing name; the FIFO and link cases remove it for the same reason.
                    std::remove(t.path("kolor.vert").c_str());
                    mkdir(t.path("kolor.vert").c_str(), 0755);
                },
                vertMessage},
        BadFile{"FifoWithoutWriter",
                [](SweepTest& t) {
                    // A plain blocking open for reading would wait here until a writer came, so
                    // the program has to report the file without waiting.
                    std::remove(t.path("kolor.vert").c_str());
                    mkfifo(t.path("kolor.vert").c_str(), 0644);
                },
                vertMessage},
        BadFile{"FifoWithWriter",
                [](SweepTest& t) {
                    std::remove(t.path("kolor.frag").c_str());
                    mkfifo(t.path("kolor.frag").c_str(), 0644);
                    // Read-write, so opening does not wait for a reader.
                    t.fifoWriter = open(t.path("kolor.frag").c_str(), O_RDWR);
                    const char src[] = "void main() { gl_FragColor = gl_Color; }\n";
                    // The text leaves out its terminating zero and waits in the pipe. With the
                    // writer still open no end of file follows, and the expected result is the
                    // fragment message although the source is valid.
                    ASSERT_GT(write(t.fifoWriter, src, sizeof src - 1), 0);
                },
                fragMessage},
        BadFile{"LinkToDevNull",
                [](SweepTest& t) {
                    std::remove(t.path("kolor.vert").c_str());
                    // The device opens and reads as empty, yet the unreadable-file message is
                    // expected, whereas an empty regular file gets as far as the compiler in
                    // VertexEmpty.
                    symlink("/dev/null", t.path("kolor.vert").c_str());
                },
                vertMessage},
        BadFile{"DanglingLink",
                [](SweepTest& t) {
                    std::remove(t.path("kolor.vert").c_str());
                    symlink("gone.vert", t.path("kolor.vert").c_str());
                },
                vertMessage}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, FileRemovedBetweenStartsIsReportedTheSecondTime)
{
    usePassthrough();
    start();
    waitForFrame();
    sendKey(dpy, win, "Escape");
    waitForExit();
    EXPECT_EQ(child.status, 0);

    std::remove((dir + "/kolor.vert").c_str());
    // The old window went away with the first process, so its id must not carry over into the
    // second run.
    win = 0;
    start();
    waitForExit();
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(childStdout(child), std::string(vertMessage) + "\n");
}

}  // namespace
