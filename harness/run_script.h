// Test fixture for ./run as a learner uses it: a pair in a fresh directory, ./run started on it
// with or without a display, saves as editors make them, and nothing of it left running.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"

/* A bound, not a timing: a full turn on two busy cores needs this long at worst. */
constexpr int runDeadlineMs = 240000;

const Rgb solidBlue{0, 128, 255};  // tests/fixtures/shaders/solid.frag

class RunScriptTest : public ::testing::Test {
protected:
    /* The pair is the passthrough fixtures, in `pair` inside the working directory `work`. */
    void SetUp() override;
    /* Ends ./run as a user would, then whatever it left, and the display. */
    void TearDown() override;

    /* A save that rewrites the file in place, as most editors do. */
    void save(const std::string& name, const std::string& fixture);
    /* A save that writes a new file and renames it over the old one. */
    void saveByRename(const std::string& name, const std::string& fixture);
    /* A save that first renames the old file away as a backup, then writes the new one. */
    void saveAfterBackup(const std::string& name, const std::string& fixture);

    /* ./run without a display, unless `display` is given, on the tree the tests were built in
       (no package check, no build); its TMPDIR is `tmp`. */
    void start(const std::vector<std::string>& args, const std::string& display = "",
               const std::vector<std::string>& env = {});
    /* ./run, waited for until it ends. */
    void runToEnd(const std::vector<std::string>& args);
    std::string output() const { return childStdout(child); }

    /* The watch loop waits for a save with nothing left to take, as it says through
       KOLORY_WATCH_STATE; idleTimes counts the times it has said so, and waitForIdle waits
       until it has said so more than `after` times and is idle still. */
    bool loopIsIdle() const;
    long idleTimes() const;
    void waitForIdle(long after);
    long pictureLines() const;  // lines of the output that name `picture`
    void waitForPictureLines(long count);
    void waitForOutput(const std::string& text);
    void startDisplay();
    /* Those of `started` still running, as " COMM (PID)" each; what ended but was left
       unwaited is reaped first. */
    static std::string stillRunning(const std::map<pid_t, std::string>& started);

    /* What ./run left of its temporary files: anything in its TMPDIR, and a picture's
       temporaries beside it in `work`. */
    std::string leftFiles() const;

    std::string work, pair, picture, tmp, watchState;
    Child child;
    XServer server;
    Display* dpy = nullptr;
};
