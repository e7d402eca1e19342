// A private Xvfb: started with -displayfd, ended with SIGTERM and, if it lingers, SIGKILL.
#include "xserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "processes.h"

namespace {

// Starts an Xvfb that chooses its own display number and learns that number through a pipe.
// startXServer forks, silences the server's output and reads digits up to a newline; an empty
// display in the result means failure, and a server that named none has been stopped by then.
// stopXServer ends and reaps the process.
void toDevNull(int fd)
{
    int f = open("/dev/null", O_WRONLY);
    if (f >= 0) {
        dup2(f, fd);
        close(f);
    }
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
        toDevNull(1);
        toDevNull(2);
        // The write end stays open across exec, so its number can be passed as an argument.
        std::string fd = std::to_string(fds[1]);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With this copy closed, read returns 0 if Xvfb exits early, and the loop ends without waiting
    // out the 60 s.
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
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c;
        if (read(fds[0], &c, 1) != 1)
            break;
        if (c == '\n')
            break;
        // The digits 9 and 9 followed by a newline give the display ":99".
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        stopXServer(server);
        return server;
    }
    server.display = ":" + number;
    return server;
}

void stopXServer(XServer& server)
{
    if (server.pid > 0) {
        // A server that does not finish its orderly shutdown soon is killed.
        kill(server.pid, SIGTERM);
        // Nonzero covers both the pid just reaped and -1 for a process that is no longer there to
        // wait for.
        bool ended = waitUntil([&] { return waitpid(server.pid, nullptr, WNOHANG) != 0; }, 5000);
        if (!ended) {
            std::fprintf(stderr, "Xvfb %s did not stop within 5 s; killing it\n",
                         server.display.c_str());
            kill(server.pid, SIGKILL);
            waitpid(server.pid, nullptr, 0);
        }
    }
    // Makes a second call do nothing, and keeps a reused pid from being signalled.
    server.pid = -1;
    server.display.clear();
}

