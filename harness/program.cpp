// Test fixture: the real program in a fresh working directory, on an Xvfb of its own.
#include "program.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// A bound, not a timing: a sanitized build on two busy cores needs this long at worst.
const int deadlineMs = 120000;
}

void ProgramTest::SetUp()
{
    server = startXServer();
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    dpy = XOpenDisplay(server.display.c_str());
    ASSERT_NE(dpy, nullptr) << "cannot open " << server.display;
    dir = makeTempDir("kolory-test");
    ASSERT_FALSE(dir.empty()) << "no working directory";
}

void ProgramTest::TearDown()
{
    killChild(child);
    if (dpy)
        XCloseDisplay(dpy);
    stopXServer(server);
    if (!dir.empty() && !HasFailure())
        fs::remove_all(dir);
    else if (!dir.empty())
        std::printf("kept the working directory %s\n", dir.c_str());
}

void ProgramTest::useShader(const std::string& name, const std::string& as)
{
    const std::string shipped = "shipped/";
    fs::path from = name.rfind(shipped, 0) == 0
                        ? fs::path(SHADERS_DIR) / name.substr(shipped.size())
                        : fs::path(FIXTURES_DIR) / "shaders" / name;
    fs::copy_file(from, fs::path(dir) / as, fs::copy_options::overwrite_existing);
}

void ProgramTest::usePassthrough()
{
    useShader("passthrough.vert", "kolor.vert");
    useShader("passthrough.frag", "kolor.frag");
}

void ProgramTest::writeFile(const std::string& name, const std::string& content)
{
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f)
        FAIL() << "cannot write " << name;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

void ProgramTest::start(const std::vector<std::string>& args,
                        const std::vector<std::string>& env, Output output)
{
    std::vector<std::string> fullEnv{"DISPLAY=" + server.display};
    fullEnv.insert(fullEnv.end(), env.begin(), env.end());
    child = startChild(KOLORY_EXE, dir, args, fullEnv, output);
    ASSERT_GT(child.pid, 0) << "cannot start " << KOLORY_EXE;
}

Window ProgramTest::waitForWindow()
{
    win = findWindow(dpy, programTitle, deadlineMs);
    EXPECT_NE(win, 0u) << "no window titled \"" << programTitle << "\" appeared; stdout: "
                       << childStdout(child) << "; stderr: " << childStderr(child);
    return win;
}

Image ProgramTest::waitForFrame()
{
    if (!win && !waitForWindow())
        return Image{};
    Image img;
    bool drawn = waitUntil([&] { return isDrawnFrame(img = capture(dpy, win)); }, deadlineMs);
    EXPECT_TRUE(drawn) << "the window shows no frame";
    return img;
}

Image ProgramTest::waitForFrameOfSize(int width, int height)
{
    Image img;
    int w = 0, h = 0;
    bool drawn = waitUntil(
        [&] {
            windowSize(dpy, win, w, h);
            img = capture(dpy, win);
            return w == width && h == height && img.left + img.width == width &&
                   img.top + img.height == height && isDrawnFrame(img);
        },
        deadlineMs);
    EXPECT_TRUE(drawn) << "no frame at " << width << "x" << height << "; the window is " << w
                       << "x" << h;
    /* Right after the resize the window can still show the last frame drawn for the old
       size, cropped, or one more frame swapped before the program saw the new size; the
       frames after those two are drawn with the new projection. */
    for (int i = 0; drawn && i < 3; ++i)
        img = waitForChange(img);
    return img;
}

Image ProgramTest::waitForChange(const Image& before)
{
    Image img;
    bool changed = waitUntil(
        [&] {
            img = capture(dpy, win);
            return isDrawnFrame(img) && img.rgb != before.rgb;
        },
        deadlineMs);
    EXPECT_TRUE(changed) << "the picture did not change";
    return img;
}

void ProgramTest::waitForExit()
{
    EXPECT_TRUE(waitChild(child, deadlineMs)) << "the program did not end";
}

void ProgramTest::keep(const Image& img, const std::string& name)
{
    savePng(img, dir + "/" + name + ".png");
}
