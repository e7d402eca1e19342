// ./run as a learner uses it: fixed frames, pictures, the full turn, new pairs and the watch loop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "headless.h"
#include "program.h"

namespace fs = std::filesystem;

namespace {

// A bound, not a timing: a full turn on two busy cores needs this long at worst.
const int deadlineMs = 240000;
const Rgb solidBlue{0, 128, 255};  // tests/fixtures/shaders/solid.frag

std::string procComm(pid_t pid)
{
    std::string comm = readFile("/proc/" + std::to_string(pid) + "/comm");
    if (!comm.empty() && comm.back() == '\n')
        comm.pop_back();
    return comm;
}

/* Every living process below `root`, by pid, with its command name. */
std::map<pid_t, std::string> descendants(pid_t root)
{
    std::map<pid_t, pid_t> parent;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (comm) state ppid ...": the command may hold spaces, so read after its ")".
        std::string stat = readFile(entry.path().string() + "/stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && state != 'Z')
            parent[std::stoi(name)] = ppid;
    }
    std::map<pid_t, std::string> found;
    bool grew = true;
    while (grew) {
        grew = false;
        for (const auto& [pid, ppid] : parent) {
            if ((ppid == root || found.count(ppid)) && !found.count(pid)) {
                found[pid] = procComm(pid);
                grew = true;
            }
        }
    }
    return found;
}

bool hasCommand(const std::map<pid_t, std::string>& processes, const std::string& comm)
{
    return std::any_of(processes.begin(), processes.end(),
                       [&](const auto& p) { return p.second == comm; });
}

/* Silhouette pixels of `a` that differ from those of `b` mirrored left to right. */
long mirrorMismatch(const Image& a, const Image& b)
{
    long differ = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            Rgb p = a.at(x, y), q = b.at(b.width - 1 - x, y);
            bool inA = p.r != 255 || p.g != 255 || p.b != 255;
            bool inB = q.r != 255 || q.g != 255 || q.b != 255;
            differ += inA != inB;
        }
    return differ;
}

class RunOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What ./run leaves behind becomes this process's child, to be seen and ended here.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        std::string pattern = (fs::temp_directory_path() / "kolory-run-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work = pattern;
        pair = work + "/pair";
        fs::create_directory(pair);
        save("kolor.vert", "passthrough.vert");
        save("kolor.frag", "passthrough.frag");
        picture = work + "/picture.png";
    }

    void TearDown() override
    {
        // ./run ends what it started when it is asked to; killed, it would leave its Xvfb.
        if (childRunning(child)) {
            kill(child.pid, SIGTERM);
            waitChild(child, deadlineMs);
        }
        killChild(child);
        for (const auto& [pid, comm] : descendants(getpid())) {
            if (pid != server.pid) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        if (dpy)
            XCloseDisplay(dpy);
        stopXServer(server);
        if (!HasFailure())
            fs::remove_all(work);
        else
            std::printf("kept %s (./run's output is in .stdout and .stderr)\n", work.c_str());
    }

    /* A save that rewrites the file in place, as most editors do. */
    void save(const std::string& name, const std::string& fixture)
    {
        fs::copy_file(fs::path(FIXTURES_DIR) / "shaders" / fixture, fs::path(pair) / name,
                      fs::copy_options::overwrite_existing);
    }

    /* A save that writes a new file and renames it over the old one. */
    void saveByRename(const std::string& name, const std::string& fixture)
    {
        fs::path part = fs::path(pair) / ("." + name + ".part");
        fs::copy_file(fs::path(FIXTURES_DIR) / "shaders" / fixture, part);
        fs::rename(part, fs::path(pair) / name);
    }

    /* A save that first renames the old file away as a backup, then writes the new one. */
    void saveAfterBackup(const std::string& name, const std::string& fixture)
    {
        fs::rename(fs::path(pair) / name, fs::path(pair) / (name + "~"));
        save(name, fixture);
    }

    /* ./run without a display, unless `display` is given. */
    void start(const std::vector<std::string>& args, const std::string& display = "")
    {
        child = startChild(RUN_SCRIPT, work, args, {"DISPLAY=" + display});
        ASSERT_GT(child.pid, 0) << "cannot start " << RUN_SCRIPT;
    }

    void run(const std::vector<std::string>& args)
    {
        start(args);
        ASSERT_TRUE(waitChild(child, deadlineMs)) << "./run did not end";
    }

    std::string output() const { return childStdout(child); }

    /* The loop waits for a save with nothing left to take: ./run is blocked reading a
       pipe, the pipe from inotifywait is empty, and nothing but inotifywait and the private
       Xvfb runs under it (a run in progress reads its own pipes through subshells). */
    bool loopIsIdle() const
    {
        const std::string run = "/proc/" + std::to_string(child.pid);
        if (readFile(run + "/wchan").find("pipe_read") == std::string::npos)
            return false;
        int unread = -1;
        for (const auto& [pid, comm] : descendants(child.pid)) {
            if (comm == "Xvfb")
                continue;
            if (comm != "inotifywait")
                return false;
            int fd = open(("/proc/" + std::to_string(pid) + "/fd/1").c_str(), O_RDONLY | O_NONBLOCK);
            if (fd < 0)
                return false;
            ioctl(fd, FIONREAD, &unread);
            close(fd);
        }
        return unread == 0;
    }

    long pictureLines() const
    {
        auto all = lines(output());
        return std::count(all.begin(), all.end(), picture);
    }

    void waitForPictureLines(long count)
    {
        EXPECT_TRUE(waitUntil([&] { return pictureLines() >= count; }, deadlineMs))
            << "waited for " << count << " lines naming the picture; the output:\n"
            << output() << childStderr(child);
    }

    void waitForOutput(const std::string& text)
    {
        EXPECT_TRUE(waitUntil([&] { return output().find(text) != std::string::npos; },
                              deadlineMs))
            << "waited for \"" << text << "\"; the output:\n"
            << output() << childStderr(child);
    }

    void startDisplay()
    {
        server = startXServer();
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        dpy = XOpenDisplay(server.display.c_str());
        ASSERT_NE(dpy, nullptr);
    }

    std::string work, pair, picture;
    Child child;
    XServer server;
    Display* dpy = nullptr;
};

TEST_F(RunOptionsTest, SameFrameTwiceGivesTheSameBytes)
{
    run({"--frame", "300", "--out", work + "/a.png", pair});
    ASSERT_EQ(child.status, 0) << output();
    run({"--frame", "300", "--out", work + "/b.png", pair});
    ASSERT_EQ(child.status, 0) << output();
    std::string a = readFile(work + "/a.png");
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == readFile(work + "/b.png")) << "two pictures of frame 300 differ";
}

TEST_F(RunOptionsTest, NeighbouringFramesDiffer)
{
    run({"--frame", "300", "--out", work + "/a.png", pair});
    run({"--frame", "301", "--out", work + "/b.png", pair});
    Image a = loadPng(work + "/a.png"), b = loadPng(work + "/b.png");
    ASSERT_EQ(a.width, 400);
    ASSERT_EQ(b.width, 400);
    EXPECT_NE(a.rgb, b.rgb) << "frames 300 and 301 are the same picture";
}

TEST_F(RunOptionsTest, PictureIsTheWholeWindow)
{
    run({"--out", picture, pair});
    ASSERT_EQ(child.status, 0) << output();
    Image img = loadPng(picture);
    EXPECT_EQ(img.width, 400);
    EXPECT_EQ(img.height, 400);
    EXPECT_EQ(probeRegion(img, 0, 0, 400, 2, white, 0), "") << "the top rows";
    EXPECT_EQ(probeRegion(img, 0, 0, 2, 400, white, 0), "") << "the left columns";
    EXPECT_EQ(probeRegion(img, 190, 190, 20, 20, teapotPink, 3), "") << "the teapot's middle";
}

TEST_F(RunOptionsTest, DefaultIsTheFirstFrameNamedAfterThePairAndPrintedLast)
{
    const std::string shot = std::string(BUILD_DIR) + "/shots/" + fs::path(work).filename().string() + ".png";
    fs::rename(pair, work + "/" + fs::path(work).filename().string());
    pair = work + "/" + fs::path(work).filename().string();
    run({pair});
    ASSERT_EQ(child.status, 0) << output();
    auto all = lines(output());
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), shot);
    std::string bytes = readFile(shot);
    fs::remove(shot);
    run({"--frame", "1", "--out", picture, pair});
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == readFile(picture)) << "the default picture is not frame 1";
}

/* Frame N shows the angle of N - 1 steps of 0.1 degree. Turned by 180 degrees the teapot is
   its mirror image, and turned by 90 or 270 it faces the eye and is its own. */
struct Angle {
    const char* name;
    int frame, mirroredFrame;
    bool mirrors;
};

void PrintTo(const Angle& a, std::ostream* os) { *os << a.name; }

class FrameAngleTest : public RunOptionsTest, public ::testing::WithParamInterface<Angle> {};

TEST_P(FrameAngleTest, SilhouetteIsTheTurnedTeapot)
{
    const Angle& angle = GetParam();
    for (int frame : {angle.frame, angle.mirroredFrame}) {
        run({"--frame", std::to_string(frame), "--out", work + "/" + std::to_string(frame) + ".png",
             pair});
        ASSERT_EQ(child.status, 0) << output();
    }
    Image a = loadPng(work + "/" + std::to_string(angle.frame) + ".png");
    Image b = loadPng(work + "/" + std::to_string(angle.mirroredFrame) + ".png");
    ASSERT_EQ(a.width, 400);
    ASSERT_EQ(b.width, 400);
    long differ = mirrorMismatch(a, b);
    long silhouette = foreground(a, white, 0).count;
    // Apart from a pixel or two on an edge: a tenth of a degree off moves some seventy.
    if (angle.mirrors)
        EXPECT_LE(differ, 20) << differ << " of " << silhouette << " pixels";
    else
        EXPECT_GT(differ, silhouette / 20) << differ << " of " << silhouette << " pixels";
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameAngleTest,
                         ::testing::Values(Angle{"HalfTurnMirrorsTheFirst", 1801, 1, true},
                                           Angle{"QuarterTurnIsSymmetric", 901, 901, true},
                                           Angle{"ThreeQuartersIsSymmetric", 2701, 2701, true},
                                           Angle{"FirstIsNotSymmetric", 1, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunOptionsTest, TurnLeavesAnAnimationOfOneFullTurn)
{
    const std::string gif = work + "/turn.gif";
    run({"--turn", "--out", gif, pair});
    ASSERT_EQ(child.status, 0) << output() << childStderr(child);
    auto printed = lines(output());
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.back(), gif);
    // One line per frame: its canvas, the whole window.
    std::string command = "identify -format '%W %H\\n' '" + gif + "'";
    std::FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string listing;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p))
        listing += buf;
    EXPECT_EQ(pclose(p), 0);
    auto frames = lines(listing);
    EXPECT_EQ(frames.size(), 72u) << "a frame every 5 degrees";
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "400 400"), 72) << listing;
}

TEST_F(RunOptionsTest, NewMakesTheShippedPairAndSaysHowToWatchIt)
{
    const std::string made = work + "/mine";
    run({"--new", made});
    ASSERT_EQ(child.status, 0) << output();
    for (const char* name : {"kolor.vert", "kolor.frag"})
        EXPECT_TRUE(readFile(made + "/" + name) == readFile(std::string(SHADERS_DIR) + "/" + name))
            << name << " is not the shipped one";
    EXPECT_NE(output().find("--watch " + made), std::string::npos) << output();
    run({"--out", picture, made});
    EXPECT_EQ(child.status, 0) << "the new pair does not run: " << output();
}

TEST_F(RunOptionsTest, NewLeavesAnExistingPairAlone)
{
    const std::string before = readFile(pair + "/kolor.frag");
    run({"--new", pair});
    EXPECT_NE(child.status, 0);
    EXPECT_NE(childStderr(child).find("kolor.vert"), std::string::npos) << childStderr(child);
    EXPECT_EQ(readFile(pair + "/kolor.frag"), before);
}

enum class Save : std::uint8_t { Rewrite, Rename, Backup, Both };

std::string saveName(Save save)
{
    switch (save) {
    case Save::Rewrite: return "Rewrite";
    case Save::Rename: return "Rename";
    case Save::Backup: return "BackupThenWrite";
    case Save::Both: return "BothFilesAtOnce";
    }
    return "";
}

void PrintTo(Save save, std::ostream* os) { *os << saveName(save); }

class WatchSaveTest : public RunOptionsTest, public ::testing::WithParamInterface<Save> {};

TEST_P(WatchSaveTest, ASaveRunsItOnce)
{
    start({"--watch", "--out", picture, pair});
    waitForPictureLines(1);
    /* The events of one save reach the loop together, as they do on an idle machine: the
       loop's inotifywait is held while the files change, so that a busy machine cannot
       spread them further apart than a save takes. */
    pid_t watcher = -1;
    for (const auto& [pid, comm] : descendants(child.pid))
        if (comm == "inotifywait")
            watcher = pid;
    ASSERT_GT(watcher, 0) << "no inotifywait under ./run";
    kill(watcher, SIGSTOP);
    if (GetParam() == Save::Rewrite)
        save("kolor.frag", "solid.frag");
    else if (GetParam() == Save::Rename)
        saveByRename("kolor.frag", "solid.frag");
    else if (GetParam() == Save::Backup)
        saveAfterBackup("kolor.frag", "solid.frag");
    else {
        save("kolor.vert", "passthrough.vert");
        save("kolor.frag", "solid.frag");
    }
    kill(watcher, SIGCONT);
    EXPECT_TRUE(waitUntil([&] { return pictureLines() >= 2 && loopIsIdle(); }, deadlineMs))
        << output();
    EXPECT_EQ(pictureLines(), 2) << output();
    EXPECT_EQ(probeRegion(loadPng(picture), 190, 190, 20, 20, solidBlue, 2), "") << "the saved pair";
}

INSTANTIATE_TEST_SUITE_P(Saves, WatchSaveTest,
                         ::testing::Values(Save::Rewrite, Save::Rename, Save::Backup, Save::Both),
                         [](const auto& info) { return saveName(info.param); });

TEST_F(RunOptionsTest, WatchShowsABrokenSaveAtItsLineAndAFixBringsThePictureBack)
{
    start({"--watch", "--out", picture, pair});
    waitForPictureLines(1);
    save("kolor.frag", "typo.frag");
    // kolory's own lines, then the checker's with the file, line and column.
    waitForOutput(pair + "/kolor.frag:4:20: error: ");
    EXPECT_NE(output().find(std::string(compileMessage) + "\n0:4("), std::string::npos) << output();
    EXPECT_FALSE(fs::exists(picture)) << "a picture stayed that the broken pair did not draw";

    save("kolor.frag", "solid.frag");
    waitForPictureLines(2);
    EXPECT_EQ(probeRegion(loadPng(picture), 190, 190, 20, 20, solidBlue, 2), "");
    EXPECT_TRUE(childRunning(child));
}

TEST_F(RunOptionsTest, WatchSaysOnceThatAFileIsGoneAndRunsWhenItReturns)
{
    start({"--watch", "--out", picture, pair});
    waitForPictureLines(1);
    fs::rename(pair + "/kolor.vert", work + "/kolor.vert");
    waitForOutput("kolor.vert is gone");
    save("kolor.frag", "solid.frag");  // a save of the other file while it is gone
    fs::rename(work + "/kolor.vert", pair + "/kolor.vert");
    waitForPictureLines(2);
    std::string out = output();
    EXPECT_EQ(out.find("is gone"), out.rfind("is gone")) << out;
    EXPECT_EQ(probeRegion(loadPng(picture), 190, 190, 20, 20, solidBlue, 2), "");
}

TEST_F(RunOptionsTest, WatchReopensTheWindowWhereTheOldOneStood)
{
    startDisplay();
    start({"--watch", pair}, server.display);
    Window win = findWindow(dpy, "Kolory w shaderze", deadlineMs);
    ASSERT_NE(win, 0u) << output() << childStderr(child);
    auto before = descendants(child.pid);
    XMoveWindow(dpy, win, 120, 70);
    XSync(dpy, False);

    save("kolor.frag", "solid.frag");
    // The new window is the new kolory's; the old one may have had the same id.
    Image img;
    bool shown = waitUntil(
        [&] {
            auto now = descendants(child.pid);
            bool newKolory = std::any_of(now.begin(), now.end(), [&](const auto& p) {
                return p.second == "kolory" && !before.count(p.first);
            });
            win = newKolory ? findWindow(dpy, "Kolory w shaderze", 0) : 0;
            img = win ? capture(dpy, win) : Image{};
            return isDrawnFrame(img) &&
                   probeRegion(img, 190, 190, 20, 20, solidBlue, 2).empty();
        },
        deadlineMs);
    ASSERT_TRUE(shown) << "no window of the saved pair; " << output() << childStderr(child);
    int x = 0, y = 0;
    Window ignored;
    XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &x, &y, &ignored);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 70);
}

class WatchSigintTest : public RunOptionsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WatchSigintTest, EndsItWithNothingLeftRunning)
{
    const bool desktop = GetParam();
    if (desktop) {
        startDisplay();
        start({"--watch", pair}, server.display);
        ASSERT_NE(findWindow(dpy, "Kolory w shaderze", deadlineMs), 0u) << output();
    } else {
        start({"--watch", "--out", picture, pair});
        waitForPictureLines(1);
    }
    auto started = descendants(child.pid);
    EXPECT_TRUE(hasCommand(started, "inotifywait"));
    EXPECT_TRUE(hasCommand(started, desktop ? "kolory" : "Xvfb"));

    kill(child.pid, SIGINT);
    ASSERT_TRUE(waitChild(child, deadlineMs)) << "./run did not end on SIGINT";
    EXPECT_EQ(child.status, 130);
    // ./run waits for what it ends, so nothing of it may run once it is gone; what it left
    // ended but unwaited is reaped here first.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    std::string left;
    for (const auto& [pid, comm] : started)
        if (kill(pid, 0) == 0 && procComm(pid) == comm) {
            left += " " + comm + " (" + std::to_string(pid) + ")";
            kill(pid, SIGKILL);
        }
    EXPECT_EQ(left, "") << "still running";
}

INSTANTIATE_TEST_SUITE_P(Displays, WatchSigintTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "Desktop" : "NoDisplay");
                         });

}  // namespace
