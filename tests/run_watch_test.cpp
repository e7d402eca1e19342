// ./run --watch: a save runs the pair once, a broken save is located, a file gone and back, the
// directory gone and made again, the window reopened where it stood and before the old one
// goes, a blank window and a save that changed nothing said, and Ctrl-C leaves nothing
// running.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "program.h"
#include "run_script.h"

namespace fs = std::filesystem;

namespace {

class RunWatchTest : public RunScriptTest {};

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

class WatchSaveTest : public RunWatchTest, public ::testing::WithParamInterface<Save> {};

TEST_P(WatchSaveTest, ASaveRunsItOnce)
{
    start({"--watch", "--out", picture, pair});
    waitForIdle(0);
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
    // "running" comes before the picture's line, so the loop idle after it has taken the save.
    EXPECT_TRUE(waitUntil([&] { return pictureLines() >= 2 && loopIsIdle(); }, runDeadlineMs))
        << output();
    EXPECT_EQ(pictureLines(), 2) << output();
    EXPECT_EQ(probeRegion(loadPng(picture), 190, 190, 20, 20, solidBlue, 2), "") << "the saved pair";
}

INSTANTIATE_TEST_SUITE_P(Saves, WatchSaveTest,
                         ::testing::Values(Save::Rewrite, Save::Rename, Save::Backup, Save::Both),
                         [](const auto& info) { return saveName(info.param); });

TEST_F(RunWatchTest, WatchShowsABrokenSaveAtItsLineAndAFixBringsThePictureBack)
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

/* After a broken save, the save that mends it says that the pair builds again, even when its
   picture is the same as the last one that built. */
TEST_F(RunWatchTest, ASaveAfterABrokenOneSaysThePairBuildsAgain)
{
    start({"--watch", "--out", picture, pair});
    waitForPictureLines(1);
    save("kolor.frag", "typo.frag");
    waitForOutput(pair + "/kolor.frag:4:20: error: ");
    save("kolor.frag", "passthrough.frag");
    waitForPictureLines(2);
    const std::string out = output();
    EXPECT_NE(out.find("run: the pair builds again\n" + picture + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("changed nothing"), std::string::npos) << out;
}

/* The private Xvfb killed under the loop: the next save says so, starts a new one and makes
   its picture there. */
TEST_F(RunWatchTest, ADeadXvfbIsSaidAndStartedAgain)
{
    start({"--watch", "--out", picture, pair});
    waitForPictureLines(1);
    pid_t xvfb = -1;
    for (const auto& [pid, comm] : descendants(child.pid))
        if (comm == "Xvfb")
            xvfb = pid;
    ASSERT_GT(xvfb, 0);
    kill(xvfb, SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !hasCommand(descendants(child.pid), "Xvfb"); },
                          runDeadlineMs));
    save("kolor.frag", "solid.frag");
    waitForPictureLines(2);
    EXPECT_EQ(childStderr(child), "run: the private Xvfb has ended; starting a new one\n");
    EXPECT_EQ(probeRegion(loadPng(picture), 190, 190, 20, 20, solidBlue, 2), "");
    EXPECT_TRUE(hasCommand(descendants(child.pid), "Xvfb"));
}

/* Escape in the window ends that kolory: the loop says so and opens a new window on the next
   save. */
TEST_F(RunWatchTest, EscapeInTheWindowIsSaid)
{
    startDisplay();
    start({"--watch", pair}, server.display);
    Window win = findWindow(dpy, programTitle, runDeadlineMs);
    ASSERT_NE(win, 0u) << output() << childStderr(child);
    ASSERT_TRUE(waitUntil([&] { return isDrawnFrame(capture(dpy, win)); }, runDeadlineMs));
    ASSERT_TRUE(sendKey(dpy, win, "Escape"));
    waitForOutput("run: the window was closed (Escape ends kolory); the next save opens a new "
                  "one\n");
    save("kolor.frag", "solid.frag");
    EXPECT_TRUE(waitUntil(
        [&] {
            Window now = findWindow(dpy, programTitle, 0);
            return now && probeRegion(capture(dpy, now), 190, 190, 20, 20, solidBlue, 2).empty();
        },
        runDeadlineMs))
        << output();
}

TEST_F(RunWatchTest, WatchSaysOnceThatAFileIsGoneAndRunsWhenItReturns)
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

/* The directory itself goes: removed with all in it, or renamed away; then a new pair is made
   at its name. */
class WatchDirectoryGoneTest : public RunWatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WatchDirectoryGoneTest, SaysSoAndWatchesTheNewOne)
{
    const bool renamed = GetParam();
    start({"--watch", "--out", picture, pair});
    waitForPictureLines(1);
    // The next kolory is waiting by then, started in the directory that goes.
    ASSERT_TRUE(waitUntil([&] { return loopIsIdle(); }, runDeadlineMs)) << output();
    if (renamed)
        fs::rename(pair, work + "/renamed");
    else
        fs::remove_all(pair);
    waitForOutput(pair + " is gone");
    fs::create_directory(pair);
    save("kolor.vert", "passthrough.vert");
    save("kolor.frag", "solid.frag");
    waitForPictureLines(2);
    EXPECT_EQ(probeRegion(loadPng(picture), 190, 190, 20, 20, solidBlue, 2), "") << "the new pair";
    // Watched, not only run once when it came back: idle again after the run that said so.
    EXPECT_TRUE(waitUntil([&] { return loopIsIdle(); }, runDeadlineMs)) << output();
    const long before = pictureLines();
    save("kolor.frag", "passthrough.frag");
    waitForPictureLines(before + 1);
    EXPECT_EQ(probeRegion(loadPng(picture), 190, 190, 20, 20, teapotPink, 3), "") << "a save there";
}

INSTANTIATE_TEST_SUITE_P(Ways, WatchDirectoryGoneTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "Renamed" : "Removed");
                         });

TEST_F(RunWatchTest, WatchThatCannotStartSaysWhyAndFails)
{
    // An inotifywait that fails as the real one does once the system's watches are used up.
    const std::string bin = work + "/bin";
    fs::create_directory(bin);
    std::ofstream(bin + "/inotifywait") << "#!/bin/sh\necho 'Setting up watches.'\n"
                                           "echo 'Failed to watch: upper limit on inotify watches "
                                           "reached!'\nexit 1\n";
    fs::permissions(bin + "/inotifywait", fs::perms::owner_all);
    start({"--watch", "--out", picture, pair}, "", {"PATH=" + bin + ":" + std::getenv("PATH")});
    ASSERT_TRUE(waitChild(child, runDeadlineMs)) << "./run did not end";
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(output(), "");
    EXPECT_EQ(childStderr(child), "Failed to watch: upper limit on inotify watches reached!\n"
                                  "run: cannot watch " + pair + "\n");
}

TEST_F(RunWatchTest, WatchReopensTheWindowWhereTheOldOneStood)
{
    startDisplay();
    start({"--watch", pair}, server.display);
    Window win = findWindow(dpy, programTitle, runDeadlineMs);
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
            win = newKolory ? findWindow(dpy, programTitle, 0) : 0;
            img = win ? capture(dpy, win) : Image{};
            return isDrawnFrame(img) &&
                   probeRegion(img, 190, 190, 20, 20, solidBlue, 2).empty();
        },
        runDeadlineMs);
    ASSERT_TRUE(shown) << "no window of the saved pair; " << output() << childStderr(child);
    int x = 0, y = 0;
    Window ignored;
    XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &x, &y, &ignored);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 70);
}

/* While the loop waits for a save, the next kolory waits beside the window, made ready but
   with no window on the screen; the save's window is that kolory's, where the old one stood. */
TEST_F(RunWatchTest, TheNextKoloryWaitsUnseenAndShowsTheSave)
{
    startDisplay();
    start({"--watch", pair}, server.display);
    Window first = findWindow(dpy, programTitle, runDeadlineMs);
    ASSERT_NE(first, 0u) << output() << childStderr(child);
    ASSERT_TRUE(waitUntil([&] { return isDrawnFrame(capture(dpy, first)); }, runDeadlineMs));
    ASSERT_TRUE(waitUntil([&] { return loopIsIdle(); }, runDeadlineMs)) << output();
    XMoveWindow(dpy, first, 90, 40);
    XSync(dpy, False);
    auto kolory = [](const std::map<pid_t, std::string>& processes) {
        std::vector<pid_t> pids;
        for (const auto& [pid, comm] : processes)
            if (comm == "kolory")
                pids.push_back(pid);
        return pids;
    };
    // The next one is started by then, and soon kolory by name.
    std::map<pid_t, std::string> waiting;
    ASSERT_TRUE(waitUntil(
        [&] {
            waiting = descendants(child.pid);
            return kolory(waiting).size() == 2;
        },
        runDeadlineMs))
        << "the window's kolory and the next one";
    EXPECT_EQ(viewableWindows(dpy, programTitle), 1) << "the next kolory's window is not shown";

    save("kolor.frag", "solid.frag");
    Window shown = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            shown = findWindow(dpy, programTitle, 0);
            return shown && shown != first &&
                   probeRegion(capture(dpy, shown), 190, 190, 20, 20, solidBlue, 2).empty();
        },
        runDeadlineMs))
        << output() << childStderr(child);
    // The save's window came from the kolory that was waiting, not from one started for it.
    ASSERT_TRUE(waitUntil([&] { return loopIsIdle(); }, runDeadlineMs)) << output();
    const auto after = kolory(descendants(child.pid));
    const auto before = kolory(waiting);
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [&](pid_t p) {
                                return std::find(before.begin(), before.end(), p) !=
                                       before.end();
                            }),
              1)
        << "one of the kolory that waited before the save shows it";
    int x = 0, y = 0;
    Window ignored;
    XTranslateCoordinates(dpy, shown, DefaultRootWindow(dpy), 0, 0, &x, &y, &ignored);
    EXPECT_EQ(x, 90);
    EXPECT_EQ(y, 40);
}

/* A save that comes while the next kolory is still starting (held back here by a preload until
   the save's release is there) runs once, with the saved pair, and says nothing else. */
TEST_F(RunWatchTest, ASaveBeforeTheNextKoloryIsReadyRunsOnce)
{
    start({"--watch", "--out", picture, pair}, "", {std::string("LD_PRELOAD=") + LATE_START_LIB});
    waitForPictureLines(1);
    waitForIdle(0);
    save("kolor.frag", "solid.frag");
    waitForPictureLines(2);
    waitForIdle(1);
    EXPECT_EQ(probeRegion(loadPng(picture), 190, 190, 20, 20, solidBlue, 2), "") << output();
    EXPECT_EQ(pictureLines(), 2) << output();
    EXPECT_EQ(childStderr(child), "");
}

/* The next kolory is told its directory by name when the save comes: a name with a line break
   cannot be, and such a pair still runs on every save. */
TEST_F(RunWatchTest, APairInADirectoryWithALineBreakRunsOnEverySave)
{
    const std::string odd = work + "/two\nlines";
    fs::create_directory(odd);
    for (const char* name : {"kolor.vert", "kolor.frag"})
        fs::copy_file(pair + "/" + name, odd + "/" + name);
    start({"--watch", "--out", picture, odd});
    waitForPictureLines(1);
    ASSERT_TRUE(waitUntil([&] { return loopIsIdle(); }, runDeadlineMs)) << output();
    fs::copy_file(fs::path(FIXTURES_DIR) / "shaders" / "solid.frag", odd + "/kolor.frag",
                  fs::copy_options::overwrite_existing);
    waitForPictureLines(2);
    EXPECT_EQ(probeRegion(loadPng(picture), 190, 190, 20, 20, solidBlue, 2), "") << output();
}

/* On a desktop the new window is mapped before the old one is unmapped, so the screen never
   lacks a teapot; a broken save leaves the old window showing the last pair that built, and
   turning again after it stood still while the save was tried. */
TEST_F(RunWatchTest, NewWindowComesBeforeTheOldGoesAndABrokenSaveKeepsIt)
{
    startDisplay();
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);
    start({"--watch", pair}, server.display);
    Window old = findWindow(dpy, programTitle, runDeadlineMs);
    ASSERT_NE(old, 0u) << output() << childStderr(child);
    ASSERT_TRUE(waitUntil([&] { return isDrawnFrame(capture(dpy, old)); }, runDeadlineMs));

    waitForIdle(0);
    save("kolor.frag", "typo.frag");
    waitForIdle(1);
    EXPECT_NE(output().find(pair + "/kolor.frag:4:20: error: "), std::string::npos) << output();
    EXPECT_EQ(probeRegion(capture(dpy, old), 190, 190, 20, 20, teapotPink, 3), "")
        << "the last pair that built";
    const std::vector<std::uint8_t> standing = capture(dpy, old).rgb;
    EXPECT_TRUE(waitUntil([&] { return capture(dpy, old).rgb != standing; }, runDeadlineMs))
        << "the last window stands still";

    save("kolor.frag", "solid.frag");
    long mappedAt = -1, oldGoneAt = -1;
    for (long n = 0; oldGoneAt < 0 && waitForEvent(dpy, runDeadlineMs); ++n) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == MapNotify && e.xmap.window != old && mappedAt < 0)
            mappedAt = n;
        if ((e.type == UnmapNotify && e.xunmap.window == old) ||
            (e.type == DestroyNotify && e.xdestroywindow.window == old))
            oldGoneAt = n;
    }
    ASSERT_GE(oldGoneAt, 0) << "the old window stayed; " << output();
    EXPECT_GE(mappedAt, 0) << "no new window was mapped";
    EXPECT_LT(mappedAt, oldGoneAt) << "the old window went before the new one came";
}

/* A pair that does not build never maps a window, neither on a plain run nor on a broken save
   under the watch, where the last window stays the only one. */
class NoWindowForAFailureTest : public RunWatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NoWindowForAFailureTest, MapsNone)
{
    const bool watching = GetParam();
    startDisplay();
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);
    Window old = 0;
    if (watching) {
        start({"--watch", pair}, server.display);
        old = findWindow(dpy, programTitle, runDeadlineMs);
        ASSERT_NE(old, 0u) << output() << childStderr(child);
        waitForIdle(0);
        save("kolor.frag", "typo.frag");
        waitForIdle(1);
    } else {
        save("kolor.frag", "typo.frag");
        start({pair}, server.display);
        ASSERT_TRUE(waitChild(child, runDeadlineMs)) << "./run did not end";
        EXPECT_EQ(child.status, 1);
    }
    EXPECT_NE(output().find(pair + "/kolor.frag:4:20: error: "), std::string::npos) << output();
    XSync(dpy, False);
    std::string mapped;
    while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == MapNotify && e.xmap.window != old)
            mapped += " " + std::to_string(e.xmap.window);
    }
    EXPECT_EQ(mapped, "") << "windows mapped for the pair that failed";
}

INSTANTIATE_TEST_SUITE_P(Runs, NoWindowForAFailureTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "BrokenSaveUnderTheWatch"
                                                           : "PlainRunOfABrokenPair");
                         });

/* A save that changes nothing that shows (here a comment) is said, with and without a
   display; one that does change the frame is not. */
class WatchSameFrameTest : public RunWatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WatchSameFrameTest, SaysSoAndNotForAChange)
{
    const bool desktop = GetParam();
    const std::string same = std::string("run: the new ") + (desktop ? "window" : "picture") +
                             " is the same, pixel for pixel, as the last one";
    if (desktop) {
        startDisplay();
        start({"--watch", pair}, server.display);
        waitForOutput("run: watching");
        ASSERT_NE(findWindow(dpy, programTitle, runDeadlineMs), 0u) << output();
    } else {
        start({"--watch", "--out", picture, pair});
        waitForPictureLines(1);
    }
    waitForIdle(0);
    std::ofstream(pair + "/kolor.frag", std::ios::binary)
        << readFile(std::string(FIXTURES_DIR) + "/shaders/passthrough.frag") << "// a comment\n";
    waitForOutput(same);
    waitForIdle(1);
    save("kolor.frag", "solid.frag");
    waitForIdle(2);
    if (!desktop) {
        EXPECT_EQ(pictureLines(), 3);
    }
    std::string out = output();
    EXPECT_EQ(out.find(same), out.rfind(same)) << "said for a save that changed the frame:\n"
                                               << out;
    EXPECT_EQ(out.find("white background"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Displays, WatchSameFrameTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "Desktop" : "NoDisplay");
                         });

TEST_F(RunWatchTest, BlankWindowIsNamed)
{
    save("kolor.frag", "white.frag");
    startDisplay();
    start({"--watch", pair}, server.display);
    waitForOutput("run: the window shows only the white background; the usual causes:");
    EXPECT_TRUE(childRunning(child));
}

TEST_F(RunWatchTest, WindowOfAPairThatBuildsShowsTheCheckersWarnings)
{
    save("kolor.frag", "unset-uniform.frag");
    startDisplay();
    start({"--watch", pair}, server.display);
    waitForOutput(pair + "/kolor.frag:2:15: warning: kolory sets no uniform of its own, so 'time' is always 0\n");
    EXPECT_TRUE(childRunning(child));
}

class WatchSigintTest : public RunWatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WatchSigintTest, EndsItWithNothingLeftRunning)
{
    const bool desktop = GetParam();
    if (desktop) {
        startDisplay();
        start({"--watch", pair}, server.display);
        ASSERT_NE(findWindow(dpy, programTitle, runDeadlineMs), 0u) << output();
    } else {
        start({"--watch", "--out", picture, pair});
        waitForPictureLines(1);
    }
    ASSERT_TRUE(waitUntil([&] { return loopIsIdle(); }, runDeadlineMs)) << output();
    // The next kolory, waiting for a save: started by then, and soon kolory by name.
    const size_t kolory = desktop ? 2 : 1;
    std::map<pid_t, std::string> started;
    EXPECT_TRUE(waitUntil(
        [&] {
            started = descendants(child.pid);
            return static_cast<size_t>(std::count_if(started.begin(), started.end(),
                                                     [](const auto& p) {
                                                         return p.second == "kolory";
                                                     })) == kolory;
        },
        runDeadlineMs));
    EXPECT_TRUE(hasCommand(started, "inotifywait"));
    EXPECT_TRUE(desktop || hasCommand(started, "Xvfb"));

    kill(child.pid, SIGINT);
    ASSERT_TRUE(waitChild(child, runDeadlineMs)) << "./run did not end on SIGINT";
    EXPECT_EQ(child.status, 130);
    // ./run waits for what it ends, so nothing of it may run once it is gone.
    EXPECT_EQ(stillRunning(started), "") << "still running";
}

INSTANTIATE_TEST_SUITE_P(Displays, WatchSigintTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "Desktop" : "NoDisplay");
                         });

}  // namespace
