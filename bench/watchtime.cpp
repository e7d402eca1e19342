// kolory-watchtime: how long ./run --watch takes from a learner's edit of kolor.vert to the new
// picture written (without a display) and to the new window's first frame (on a display).
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "options.h"
#include "stats.h"
#include "harness.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

/* The signal that asked the program to end (SIGINT, SIGTERM, or SIGHUP from a closed
   terminal): the runs stop at their next step, and their working directory goes with them. */
volatile std::sig_atomic_t endedBy = 0;

void endOn(int signal)
{
    endedBy = signal;
}

void endOnSignals()
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, endOn);
}

/* BENCH_DIR/NAME.PID, made anew: bench/smoke knows it by the process's id. */
fs::path makeWorkDir(const std::string& name)
{
    const fs::path dir = fs::path(BENCH_DIR) / (name + "." + std::to_string(getpid()));
    std::error_code failed;
    fs::remove_all(dir, failed);
    return fs::create_directories(dir, failed) ? dir : fs::path();
}

const int deadlineMs = 60000;
// bench/run has built what ./run needs: the figures are the loop's, not a build's.
const char* const prebuilt = "KOLORY_PREBUILT=1";

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/* An edit as a learner makes it, a changed constant (the highlight's exponent), saved as an
   editor that rewrites in place does. Each save gives a shader never compiled before, so the
   driver's shader cache cannot help, as it cannot after a real edit. */
void save(const fs::path& pair, int n)
{
    std::string text = readFile((fs::path(SHADERS_DIR) / "kolor.vert").string());
    const std::string exponent = "32.0";
    size_t at = text.find(exponent);
    if (at != std::string::npos)
        text.replace(at, exponent.size(), std::to_string(n + 2) + "." + std::to_string(n % 10 + 1));
    if (std::FILE* f = std::fopen((pair / "kolor.vert").c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

/* Reads ./run's output until a line equals `line`; false at the deadline or its end. */
bool readUntilLine(int fd, const std::string& line, std::string& pending)
{
    auto start = Clock::now();
    for (;;) {
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string got = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (got == line)
                return true;
        }
        pollfd p{fd, POLLIN, 0};
        if (endedBy || msSince(start) > deadlineMs || poll(&p, 1, 1000) < 0)
            return false;
        if (!(p.revents & (POLLIN | POLLHUP)))
            continue;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        pending.append(buf, static_cast<size_t>(n));
    }
}

/* Waits for a top-level window to be mapped on `dpy`; 0 at the deadline. */
Window waitForMap(Display* dpy)
{
    auto start = Clock::now();
    while (!endedBy && msSince(start) < deadlineMs) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == MapNotify)
                return e.xmap.window;
        }
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 100);
    }
    return 0;
}

/* Waits for `win` to show a frame of the teapot, looking every millisecond; false at the
   deadline. */
bool waitForFrame(Display* dpy, Window win)
{
    auto start = Clock::now();
    while (!endedBy && msSince(start) < deadlineMs) {
        if (isDrawnFrame(capture(dpy, win)))
            return true;
        usleep(1000);
    }
    return false;
}

/* ./run ended as a service manager would: a SIGINT sent to it alone while it runs a command in
   the foreground (before its first picture, say) is taken by bash for that command's. */
void endRun(Child& run)
{
    kill(run.pid, SIGTERM);
    waitChild(run, deadlineMs);
    killChild(run);
}

/* ./run --watch without a display: from a save to the line naming the new picture. */
std::vector<double> pictureTimes(const fs::path& work, int runs)
{
    std::vector<double> times;
    const fs::path pair = work / "pair", picture = work / "picture.png";
    Child run = startChild(RUN_SCRIPT, work.string(),
                           {"--watch", "--out", picture.string(), pair.string()},
                           {"DISPLAY=", prebuilt},
                           Output::Pipe);
    std::string pending;
    if (!readUntilLine(run.pipeFd, picture.string(), pending))
        runs = 0;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        save(pair, i);
        if (!readUntilLine(run.pipeFd, picture.string(), pending))
            break;
        times.push_back(msSince(start));
    }
    endRun(run);
    return times;
}

/* ./run --watch on a display of its own: from a save to the first frame of the new window. */
std::vector<double> windowTimes(const fs::path& work, int runs)
{
    std::vector<double> times;
    XServer server = startXServer();
    Display* dpy = server.display.empty() ? nullptr : XOpenDisplay(server.display.c_str());
    if (!dpy) {
        stopXServer(server);
        return times;
    }
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);
    const fs::path pair = work / "pair";
    Child run = startChild(RUN_SCRIPT, work.string(), {"--watch", pair.string()},
                           {"DISPLAY=" + server.display, prebuilt});
    Window win = waitForMap(dpy);
    if (!win || !waitForFrame(dpy, win))
        runs = 0;
    for (int i = 0; i < runs; ++i) {
        // The loop is back at its watch once the window shows a frame.
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
        }
        auto start = Clock::now();
        save(pair, i);
        win = waitForMap(dpy);
        if (!win || !waitForFrame(dpy, win))
            break;
        times.push_back(msSince(start));
    }
    endRun(run);
    XCloseDisplay(dpy);
    stopXServer(server);
    return times;
}

void report(const char* what, const std::vector<double>& t)
{
    auto [least, most] = std::minmax_element(t.begin(), t.end());
    std::printf("| %s | %.0f | %.0f | %.0f |\n", what, median(t), *least, *most);
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = parseRuns(argc, argv, 10);
    endOnSignals();
    const fs::path work = makeWorkDir("watchtime");
    if (work.empty()) {
        std::fprintf(stderr, "kolory-watchtime: no working directory in %s\n", BENCH_DIR);
        return 1;
    }
    fs::create_directory(work / "pair");
    for (const char* name : {"kolor.vert", "kolor.frag"})
        fs::copy_file(fs::path(SHADERS_DIR) / name, work / "pair" / name);

    std::vector<double> pictures = pictureTimes(work, runs);
    std::vector<double> windows = endedBy ? std::vector<double>() : windowTimes(work, runs);
    fs::remove_all(work);
    if (endedBy)
        return 128 + endedBy;
    if (pictures.size() != static_cast<size_t>(runs) || windows.size() != static_cast<size_t>(runs)) {
        std::fprintf(stderr, "kolory-watchtime: a save brought no new picture or window\n");
        return 1;
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("%d saves each; load average %.1f at the end\n\n", runs, load[0]);
    std::printf("| from an edit of kolor.vert saved to | median (ms) | min (ms) | max (ms) |\n");
    std::printf("|---|---:|---:|---:|\n");
    report("the new picture written (no display)", pictures);
    report("the new window's first frame (a display)", windows);
    return 0;
}
