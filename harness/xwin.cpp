// Window machinery for tests and tools: private X servers, the program as a child, captures, keys.
#include "xwin.h"

#include "png_file.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <utility>

namespace {

// Runs a program under a private X server and checks what it draws. Servers and programs are
// forked children with descriptors redirected; waits are polling loops against nowMs deadlines,
// and a program's piped output is moved to a file while it is waited for. Windows are found by
// title, then captured into packed RGB images that the pixel checks at the end measure. findWindow
// installs the X error handler that turns a vanished window into a failed call, so it comes before
// the other window calls.
int ignoreXError(Display*, XErrorEvent*)
{
    // A window can vanish between a lookup and a capture; callers see an empty result.
    return 0;
}

// The steady clock keeps deadlines right when the system time is changed during a wait.
long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

/* Children die with the test that started them, so no server or program outlives a crash. */
void dieWithParent()
{
    // The setting belongs to the calling process and survives exec, so it is made in the child
    // after fork. The kernel sends the signal when the thread that forked ends, not only when the
    // whole process does.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// For the child between fork and exec. When the file cannot be opened, fd keeps pointing where it
// did.
void redirect(int fd, const char* path)
{
    int f = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (f >= 0) {
        dup2(f, fd);
        close(f);
    }
}

// Folds both ways of ending into one number as shells do: exit(3) gives 3, death by SIGKILL (9)
// gives 137.
int exitStatus(int raw)
{
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    return 128 + WTERMSIG(raw);
}

void appendFile(const std::string& path, const char* data, size_t n)
{
    if (FILE* f = std::fopen(path.c_str(), "ab")) {
        std::fwrite(data, 1, n, f);
        std::fclose(f);
    }
}

/* Moves what the program wrote so far from its pipe into outPath; false once nothing
   came within the time or the stream ended. */
bool drainPipe(Child& child, int timeoutMs)
{
    // One call moves at most 4096 bytes, so callers repeat it until it returns false.
    if (child.pipeFd < 0)
        return false;
    pollfd p{child.pipeFd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return false;
    char buf[4096];
    ssize_t n = read(child.pipeFd, buf, sizeof buf);
    if (n > 0) {
        appendFile(child.outPath, buf, static_cast<size_t>(n));
        return true;
    }
    // A read of 0 means that every write end is closed. Setting pipeFd to -1 makes later calls
    // return at once and keeps killChild from closing the descriptor twice.
    close(child.pipeFd);
    child.pipeFd = -1;
    return false;
}

}  // namespace

XServer startXServer(int width, int height)
{
    XServer server;
    int fds[2];
    if (pipe(fds) != 0)
        return server;
    pid_t pid = fork();
    if (pid == 0) {
        dieWithParent();
        close(fds[0]);
        redirect(1, "/dev/null");
        redirect(2, "/dev/null");
        // The write end stays open across exec, so its number can be passed to Xvfb as an
        // argument.
        std::string fd = std::to_string(fds[1]);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Without this close the parent would hold a write end itself, and a server that died early
    // would never show as end of stream; the loop below would run its full 60 seconds.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return server;
    }
    server.pid = pid;

    // The server writes its display number once it accepts connections.
    std::string number;
    long long deadline = nowMs() + 60000;
    while (nowMs() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // Short polls let the loop look at the deadline ten times a second while the server is
        // silent.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c;
        if (read(fds[0], &c, 1) != 1)
            break;
        if (c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    // No digits came: Xvfb is not installed, ended early or was too slow. Stopping it also reaps
    // the child, and the caller gets pid -1 with an empty display.
    if (number.empty()) {
        stopXServer(server);
        return server;
    }
    server.display = ":" + number;
    return server;
}

void stopXServer(XServer& server)
{
    // The test matters: kill with pid -1 would signal every process the user may signal.
    if (server.pid > 0) {
        // A server that does not finish its orderly shutdown soon is killed.
        kill(server.pid, SIGTERM);
        // Nonzero covers both the reaped server and an error such as no such child, so neither
        // waits out the 5 seconds.
        bool ended = waitUntil([&] { return waitpid(server.pid, nullptr, WNOHANG) != 0; }, 5000);
        if (!ended) {
            std::fprintf(stderr, "Xvfb %s did not stop within 5 s; killing it\n",
                         server.display.c_str());
            kill(server.pid, SIGKILL);
            waitpid(server.pid, nullptr, 0);
        }
    }
    server.pid = -1;
    server.display.clear();
}

// Forks and executes exe with dir as its working directory. A failed chdir or exec shows later as
// status 127 from waitChild, not here; a failed pipe returns a Child whose pid is still -1.
Child startChild(const std::string& exe, const std::string& dir,
                 const std::vector<std::string>& args,
                 const std::vector<std::string>& env, Output output)
{
    Child child;
    child.outPath = dir + "/.stdout";
    child.errPath = dir + "/.stderr";
    // Output left by an earlier run in the same directory must not be taken for this one's.
    std::remove(child.outPath.c_str());
    int fds[2] = {-1, -1};
    if (output == Output::Pipe && pipe(fds) != 0)
        return child;

    pid_t pid = fork();
    if (pid == 0) {
        dieWithParent();
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        // putenv keeps the pointer instead of copying; the strings live in the child's memory
        // until exec replaces it.
        for (const std::string& kv : env)
            putenv(const_cast<char*>(kv.c_str()));
        if (output == Output::Pipe) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
        } else {
            redirect(1, child.outPath.c_str());
        }
        redirect(2, child.errPath.c_str());
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // execv does not search PATH, and a relative exe is looked up from dir because chdir came
        // first.
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    if (output == Output::Pipe) {
        // The child must hold the only write end, or drainPipe would never see the end of the
        // stream.
        close(fds[1]);
        child.pipeFd = fds[0];
        // drainPipe only appends, so the file starts out empty here.
        std::FILE* f = std::fopen(child.outPath.c_str(), "wb");
        if (f)
            std::fclose(f);
    }
    child.pid = pid;
    return child;
}

// Reaps the child at most once: pid becomes -1 and status is stored, so a later call skips the
// loop and returns true with the same status. On a timeout the child is left running.
bool waitChild(Child& child, int timeoutMs)
{
    long long deadline = nowMs() + timeoutMs;
    while (child.pid > 0) {
        int raw;
        pid_t r = waitpid(child.pid, &raw, WNOHANG);
        if (r == child.pid) {
            child.status = exitStatus(raw);
            child.pid = -1;
            break;
        }
        if (nowMs() >= deadline)
            return false;
        // Draining while waiting keeps a program that writes more than the pipe holds from
        // blocking forever on its output.
        if (child.pipeFd >= 0)
            drainPipe(child, 10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Collects what was still in the pipe at exit. If a descendant keeps the write end open, this
    // stops after one second of silence.
    while (drainPipe(child, 1000)) {
    }
    return true;
}

bool childRunning(Child& child)
{
    // A timeout of 0 makes a single check. When the child has ended, this call also reaps it,
    // stores its status and drains the pipe.
    return !waitChild(child, 0);
}

void killChild(Child& child)
{
    if (child.pid > 0) {
        kill(child.pid, SIGKILL);
        waitChild(child, 5000);
    }
    // waitChild can return with the pipe still open, after a timeout or when a descendant holds
    // the other end.
    if (child.pipeFd >= 0) {
        close(child.pipeFd);
        child.pipeFd = -1;
    }
}

// A missing file and an empty one both give an empty string.
std::string readFile(const std::string& path)
{
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        // A short read is the end of the file or an error; nothing more is read after either.
        do {
            n = std::fread(buf, 1, sizeof buf, f);
            text.append(buf, n);
        } while (n == sizeof buf);
        std::fclose(f);
    }
    return text;
}

std::string childStdout(const Child& child) { return readFile(child.outPath); }
std::string childStderr(const Child& child) { return readFile(child.errPath); }

// The condition is tested before the clock, so it runs at least once even with a timeout of 0. Its
// side effects count: stopXServer reaps its child inside it.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    long long deadline = nowMs() + timeoutMs;
    for (;;) {
        if (condition())
            return true;
        if (nowMs() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string windowTitle(Display* dpy, Window win)
{
    char* name = nullptr;
    std::string title;
    // Xlib allocates the name, so it is copied and then released with XFree. A window without a
    // name gives an empty title.
    if (XFetchName(dpy, win, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

Window findWindow(Display* dpy, const std::string& title, int timeoutMs)
{
    // Xlib's default handler ends the process on an error. This one is process-wide and stays set
    // after the return, which the later calls on the window depend on.
    XSetErrorHandler(ignoreXError);
    Window found = 0;
    waitUntil(
        [&] {
            Window root, parent, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n))
                return false;
            // Only direct children of the root are looked at, which is where top-level windows sit
            // without a window manager. Unmapped windows are passed over even when the title
            // matches.
            for (unsigned int i = 0; i < n && !found; ++i) {
                XWindowAttributes attrs;
                if (XGetWindowAttributes(dpy, children[i], &attrs) &&
                    attrs.map_state == IsViewable && windowTitle(dpy, children[i]) == title)
                    found = children[i];
            }
            if (children)
                XFree(children);
            return found != 0;
        },
        timeoutMs);
    return found;
}

void windowSize(Display* dpy, Window win, int& width, int& height)
{
    XWindowAttributes attrs;
    // A failed lookup leaves 0 by 0, never the caller's old values.
    width = height = 0;
    if (XGetWindowAttributes(dpy, win, &attrs)) {
        width = attrs.width;
        height = attrs.height;
    }
}

void resizeWindow(Display* dpy, Window win, int width, int height)
{
    XResizeWindow(dpy, win, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Waits until the server has handled the resize, not until the program has redrawn.
    XSync(dpy, False);
}

bool sendKey(Display* dpy, Window win, const char* keysymName)
{
    // An unknown name gives key code 0. No modifier is pressed, so "A" sends the same key as "a".
    KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(keysymName));
    if (code == 0)
        return false;
    // Without a window manager nobody gives the window the focus but us.
    XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    XSync(dpy, False);
    return true;
}

Rgb Image::at(int x, int y) const
{
    // Rows are packed without padding: in an image 4 wide, (1, 2) starts at byte (2 * 4 + 1) * 3 =
    // 27. Coordinates are not checked here; callers keep them in range.
    const std::uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
}

Image capture(Display* dpy, Window win)
{
    Image img;
    XWindowAttributes attrs;
    Window child;
    int rootX, rootY;
    if (!XGetWindowAttributes(dpy, win, &attrs) ||
        !XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &rootX, &rootY, &child))
        return img;
    // A window can only be read where it is on the screen.
    int left = std::max(0, -rootX), top = std::max(0, -rootY);
    // The visible part in window coordinates: a window 300 wide at x -1 on a 1280 screen has left
    // 1 and right min(300, 1281) = 300, so w is 299. XGetImage fails for a rectangle that leaves
    // the screen.
    int right = std::min(attrs.width, DisplayWidth(dpy, DefaultScreen(dpy)) - rootX);
    int bottom = std::min(attrs.height, DisplayHeight(dpy, DefaultScreen(dpy)) - rootY);
    int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0)
        return img;
    XImage* xi = XGetImage(dpy, win, left, top, static_cast<unsigned>(w),
                           static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!xi)
        return img;
    img.left = left;
    img.top = top;
    img.width = w;
    img.height = h;
    img.rgb.resize(static_cast<size_t>(w) * h * 3);
    // Shifts the mask down to bit 0 and scales the field to 0..255. Mask 0xff00 on 0x123456 gives
    // 0x34; a 5-bit field of 16 gives 16 * 255 / 31 = 131. An empty mask gives 0.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return mask ? static_cast<int>(((pixel >> shift) & mask) * 255 / mask) : 0;
    };
    std::uint8_t* out = img.rgb.data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned long pixel = XGetPixel(xi, x, y);
            *out++ = static_cast<std::uint8_t>(channel(pixel, xi->red_mask));
            *out++ = static_cast<std::uint8_t>(channel(pixel, xi->green_mask));
            *out++ = static_cast<std::uint8_t>(channel(pixel, xi->blue_mask));
        }
    }
    XDestroyImage(xi);
    return img;
}

bool savePng(const Image& img, const std::string& path)
{
    // The capture's left and top are not passed on, so a loaded picture starts at (0, 0).
    return writeRgbPng(path.c_str(), static_cast<unsigned>(img.width),
                       static_cast<unsigned>(img.height), img.rgb.data(), img.width * 3);
}

Image loadPng(const std::string& path)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    Image img;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return img;
    // Set between the two libpng calls: the first fills in the file's own format, and
    // PNG_IMAGE_SIZE and the second go by this one.
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr))
        return img;
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    img.rgb = std::move(rgb);
    return img;
}

static bool differs(Rgb p, Rgb q, int tol)
{
    // The limit itself still matches: with tol 5, 250 against 255 is equal and 249 is not.
    return std::abs(p.r - q.r) > tol || std::abs(p.g - q.g) > tol || std::abs(p.b - q.b) > tol;
}

static std::string show(Rgb c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

Box foreground(const Image& img, Rgb background, int tol)
{
    Box box;
    // Starting inside out lets the first hit set all four edges. With no hit, x0 stays at the
    // width and x1 at -1, so width() is negative; test count first.
    box.x0 = img.width;
    box.y0 = img.height;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            if (!differs(img.at(x, y), background, tol))
                continue;
            ++box.count;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    }
    return box;
}

bool isDrawnFrame(const Image& img)
{
    const Rgb white{255, 255, 255};
    // The minimum size also keeps both corner samples inside the image.
    if (img.width < 20 || img.height < 20)
        return false;
    for (Rgb corner : {img.at(2, 2), img.at(img.width - 3, img.height - 3)})
        if (differs(corner, white, 5))
            return false;
    return foreground(img, white, 8).count > 200;
}

std::string probeRegion(const Image& img, int x, int y, int w, int h, Rgb expected, int tol)
{
    std::string where = "region at (" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                        std::to_string(w) + "x" + std::to_string(h);
    // From window to image coordinates: with left 1, window column 10 is image column 9. The
    // report adds the offset back.
    x -= img.left;
    y -= img.top;
    // A region partly outside is an error of its own, not clipped, so a check cannot pass on fewer
    // pixels than asked.
    if (x < 0 || y < 0 || x + w > img.width || y + h > img.height)
        return where + " lies outside the capture of " + std::to_string(img.width) + "x" +
               std::to_string(img.height) + " pixels at (" + std::to_string(img.left) + ", " +
               std::to_string(img.top) + ")";
    long bad = 0;
    std::string first;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            Rgb p = img.at(i, j);
            if (!differs(p, expected, tol))
                continue;
            // Every differing pixel is counted, but only the first three are described.
            if (++bad <= 3)
                first += "\n  at (" + std::to_string(i + img.left) + ", " +
                         std::to_string(j + img.top) +
                         "): expected " + show(expected) + " +/- " + std::to_string(tol) +
                         ", observed " + show(p);
        }
    }
    if (bad == 0)
        return "";
    return where + ": " + std::to_string(bad) + " of " + std::to_string(static_cast<long>(w) * h) +
           " pixels differ" + first;
}

double largestColourShare(const Image& img, Rgb background, int tol)
{
    std::map<int, long> counts;
    long total = 0, largest = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            Rgb p = img.at(x, y);
            if (!differs(p, background, tol))
                continue;
            ++total;
            // The three channels are packed into one key, (18, 52, 86) becoming 0x123456. Colours
            // are counted exactly; tol applies only to the background, so smoothed edges lower the
            // share.
            largest = std::max(largest, ++counts[(p.r << 16) | (p.g << 8) | p.b]);
        }
    }
    // An image with nothing but background gives 0 instead of dividing by zero.
    return total ? static_cast<double>(largest) / static_cast<double>(total) : 0.0;
}
