// Child processes of the tests and the benchmark: fork and exec, bounded waits, a walk of /proc.
#include "processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "files.h"

namespace fs = std::filesystem;

// Runs programs as children and follows them with a steady clock, non-blocking waits and /proc.
// startChild forks and returns a Child, which waitChild, childRunning and killChild then update:
// pid becomes -1 once the process is reaped and pipeFd -1 once the pipe is closed, so a later call
// knows what is left to do. A pid of -1, also the result of a failed start, counts as ended. With
// Output::Pipe, stdout reaches outPath only as waitChild drains it, so childStdout lags until a
// wait has run.
long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

void redirect(int fd, const char* path)
{
    int f = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (f >= 0) {
        dup2(f, fd);
        close(f);
    }
}

int exitStatus(int raw)
{
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    // waitpid is called without WUNTRACED, so what did not exit was ended by a signal: SIGKILL,
    // number 9, gives 128 + 9 = 137.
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
    if (child.pipeFd < 0)
        return false;
    pollfd p{child.pipeFd, POLLIN, 0};
    // A timeout returns here and leaves the pipe open for a later call. At the end of the stream
    // poll returns at once and read gives 0, which leads to the close below.
    if (poll(&p, 1, timeoutMs) <= 0)
        return false;
    char buf[4096];
    ssize_t n = read(child.pipeFd, buf, sizeof buf);
    if (n > 0) {
        appendFile(child.outPath, buf, static_cast<size_t>(n));
        return true;
    }
    close(child.pipeFd);
    child.pipeFd = -1;
    return false;
}

}  // namespace

void dieWithParent()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

Child startChild(const std::string& exe, const std::string& dir,
                 const std::vector<std::string>& args,
                 const std::vector<std::string>& env, Output output)
{
    Child child;
    child.outPath = dir + "/.stdout";
    child.errPath = dir + "/.stderr";
    std::remove(child.outPath.c_str());
    int fds[2] = {-1, -1};
    if (output == Output::Pipe && pipe(fds) != 0)
        return child;

    pid_t pid = fork();
    if (pid == 0) {
        dieWithParent();
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        // putenv keeps the pointer instead of a copy, which holds because the strings live until
        // execv. A later entry replaces an earlier one of the same name.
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
        execv(exe.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent; the caller sees a started child with status 127.
        _exit(127);
    }
    if (output == Output::Pipe) {
        // While the parent held its own copy of the write end, the stream would never end.
        close(fds[1]);
        child.pipeFd = fds[0];
        std::FILE* f = std::fopen(child.outPath.c_str(), "wb");
        if (f)
            std::fclose(f);
    }
    child.pid = pid;
    return child;
}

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
        // A program that fills the pipe would block in its write and never end if nobody read
        // meanwhile.
        if (child.pipeFd >= 0)
            drainPipe(child, 10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Takes what was still in the pipe at exit. The 1 s limit matters when a surviving grandchild
    // holds the write end open.
    while (drainPipe(child, 1000)) {
    }
    return true;
}

// More than a query: a child found to have ended is reaped here and its status stored.
bool childRunning(Child& child)
{
    return !waitChild(child, 0);
}

void killChild(Child& child)
{
    if (child.pid > 0) {
        kill(child.pid, SIGKILL);
        waitChild(child, 5000);
    }
    if (child.pipeFd >= 0) {
        close(child.pipeFd);
        child.pipeFd = -1;
    }
}

std::string childStdout(const Child& child) { return readFile(child.outPath); }
std::string childStderr(const Child& child) { return readFile(child.errPath); }

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    long long deadline = nowMs() + timeoutMs;
    for (;;) {
        // Tested before the deadline, so the condition is tried at least once, even with a timeout
        // of 0.
        if (condition())
            return true;
        if (nowMs() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string commandName(pid_t pid)
{
    std::string comm = readFile("/proc/" + std::to_string(pid) + "/comm");
    if (!comm.empty() && comm.back() == '\n')
        comm.pop_back();
    return comm;
}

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
    // A pass goes by ascending pid, so a child numbered below its parent needs another pass. With
    // root 100, 200 under 100 and 150 under 200, the first pass adds 200, the second 150, and the
    // third adds nothing and ends the loop.
    while (grew) {
        grew = false;
        for (const auto& [pid, ppid] : parent) {
            if ((ppid == root || found.count(ppid)) && !found.count(pid)) {
                found[pid] = commandName(pid);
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
