// Test fixture for ./run as a learner uses it: a pair in a fresh directory, ./run started on it
// with or without a display, saves as editors make them, and nothing of it left running.
#include "run_script.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

// Drives ./run from outside and judges it by what it leaves behind: its output, the state file of
// its watch loop, its processes and its files. SetUp lays out the directories and the shader pair,
// start launches the script on them, the save methods change the pair, and the wait methods poll
// the output or the state file up to runDeadlineMs. startDisplay is a separate step, to be taken
// before start when a test passes its display. TearDown relies on the subreaper setting made here
// to find and reap orphans.
void RunScriptTest::SetUp()
{
    // What ./run leaves behind becomes this process's child, to be seen and ended here.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    work = makeTempDir("kolory-run");
    ASSERT_FALSE(work.empty()) << "no working directory";
    pair = work + "/pair";
    fs::create_directory(pair);
    tmp = work + "/tmp";
    fs::create_directory(tmp);
    save("kolor.vert", "passthrough.vert");
    save("kolor.frag", "passthrough.frag");
    picture = work + "/picture.png";
    watchState = work + "/watch-state";
}

void RunScriptTest::TearDown()
{
    // ./run ends what it started when it is asked to; killed, it would leave its Xvfb.
    if (childRunning(child)) {
        kill(child.pid, SIGTERM);
        waitChild(child, runDeadlineMs);
    }
    killChild(child);
    // Orphans of ./run were handed to this process as the subreaper, so they show up below
    // getpid() and can be waited for. The fixture's own Xvfb is spared, as stopXServer ends it in
    // order.
    for (const auto& [pid, comm] : descendants(getpid())) {
        if (pid != server.pid) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Closed while the server still runs: Xlib's default reaction to a lost connection is to exit
    // the process.
    if (dpy)
        XCloseDisplay(dpy);
    stopXServer(server);
    if (!HasFailure())
        fs::remove_all(work);
    else
        std::printf("kept %s (./run's output is in .stdout and .stderr)\n", work.c_str());
}

void RunScriptTest::save(const std::string& name, const std::string& fixture)
{
    fs::copy_file(fs::path(FIXTURES_DIR) / "shaders" / fixture, fs::path(pair) / name,
                  fs::copy_options::overwrite_existing);
}

void RunScriptTest::saveByRename(const std::string& name, const std::string& fixture)
{
    // The new file is written in the same directory, as ".kolor.frag.part" for "kolor.frag", so
    // the rename stays on one filesystem and the name never stands for a half-written file.
    fs::path part = fs::path(pair) / ("." + name + ".part");
    fs::copy_file(fs::path(FIXTURES_DIR) / "shaders" / fixture, part);
    fs::rename(part, fs::path(pair) / name);
}

void RunScriptTest::saveAfterBackup(const std::string& name, const std::string& fixture)
{
    fs::rename(fs::path(pair) / name, fs::path(pair) / (name + "~"));
    save(name, fixture);
}

void RunScriptTest::start(const std::vector<std::string>& args, const std::string& display,
                          const std::vector<std::string>& env)
{
    std::vector<std::string> all{"DISPLAY=" + display, "TMPDIR=" + tmp, "KOLORY_PREBUILT=1",
                                 "KOLORY_WATCH_STATE=" + watchState};
    // The caller's entries come last, so they override the fixture's own of the same name.
    all.insert(all.end(), env.begin(), env.end());
    child = startChild(RUN_SCRIPT, work, args, all);
    ASSERT_GT(child.pid, 0) << "cannot start " << RUN_SCRIPT;
}

void RunScriptTest::runToEnd(const std::vector<std::string>& args)
{
    start(args);
    ASSERT_TRUE(waitChild(child, runDeadlineMs)) << "./run did not end";
}

/* The watch loop's own account of what it does: a line for each change, the last one now. */
bool RunScriptTest::loopIsIdle() const
{
    auto said = lines(readFile(watchState));
    return !said.empty() && said.back() == "idle";
}

long RunScriptTest::idleTimes() const
{
    auto said = lines(readFile(watchState));
    return std::count(said.begin(), said.end(), "idle");
}

void RunScriptTest::waitForIdle(long after)
{
    // The count tells a new idle from an old one. With `after` 1 and a state file holding just
    // "idle", the wait goes on; a line for a change leaves the count at 1, and the next "idle"
    // makes it 2 and the last line, which ends the wait.
    EXPECT_TRUE(waitUntil([&] { return idleTimes() > after && loopIsIdle(); }, runDeadlineMs))
        << "waited for the loop to be idle a " << after + 1 << "th time; it said:\n"
        << readFile(watchState) << "the output:\n"
        << output() << childStderr(child);
}

long RunScriptTest::pictureLines() const
{
    auto all = lines(output());
    // Whole lines are compared, so a message that merely mentions the path is not counted.
    return std::count(all.begin(), all.end(), picture);
}

void RunScriptTest::waitForPictureLines(long count)
{
    EXPECT_TRUE(waitUntil([&] { return pictureLines() >= count; }, runDeadlineMs))
        << "waited for " << count << " lines naming the picture; the output:\n"
        << output() << childStderr(child);
}

void RunScriptTest::waitForOutput(const std::string& text)
{
    // Searches the output from its start, so text printed before this call ends the wait at once.
    EXPECT_TRUE(waitUntil([&] { return output().find(text) != std::string::npos; },
                          runDeadlineMs))
        << "waited for \"" << text << "\"; the output:\n"
        << output() << childStderr(child);
}

void RunScriptTest::startDisplay()
{
    server = startXServer();
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    dpy = XOpenDisplay(server.display.c_str());
    ASSERT_NE(dpy, nullptr);
}

std::string RunScriptTest::stillRunning(const std::map<pid_t, std::string>& started)
{
    // An ended but unreaped process still answers kill(pid, 0) and would be reported as running.
    // This takes any ended child of the process, so `child` should have been waited for earlier,
    // or its status is lost to waitChild.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    std::string left;
    for (const auto& [pid, comm] : started)
        if (kill(pid, 0) == 0 && commandName(pid) == comm)
            left += " " + comm + " (" + std::to_string(pid) + ")";
    return left;
}

std::string RunScriptTest::leftFiles() const
{
    std::string left;
    for (const auto& entry : fs::directory_iterator(tmp))
        left += " " + entry.path().string();
    // Only names that begin with the prefix count; the .stdout and .stderr of startChild also lie
    // in `work`.
    for (const auto& entry : fs::directory_iterator(work))
        if (entry.path().filename().string().rfind(".kolory-", 0) == 0)
            left += " " + entry.path().string();
    return left;
}
