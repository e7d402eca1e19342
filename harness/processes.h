// Child processes of the tests and the benchmark: started in a directory, waited for with a bound.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

/* A program started in a working directory, with its stdout going to a file or to a pipe
   that is drained when it ends. Each child dies with the process that started it. */
enum class Output : std::uint8_t { File, Pipe };
struct Child {
    pid_t pid = -1;
    int pipeFd = -1;
    std::string outPath;  // stdout (Output::File) or where the pipe is drained to
    std::string errPath;
    int status = -1;      // exit status once it ended, 128 + the signal if killed by one
};
Child startChild(const std::string& exe, const std::string& dir,
                 const std::vector<std::string>& args,
                 const std::vector<std::string>& env, Output output = Output::File);
bool waitChild(Child& child, int timeoutMs);  // true when it ended within the time
bool childRunning(Child& child);
void killChild(Child& child);
std::string childStdout(const Child& child);
std::string childStderr(const Child& child);

/* For a forked child: it dies with the process that started it, so that no server or program
   outlives a crashed test. */
void dieWithParent();

/* Milliseconds on a steady clock, for the bounds of waits. */
long long nowMs();

/* True once `condition` holds, false when it still does not at the deadline. */
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

/* The command name of a living process ("" once it is gone). */
std::string commandName(pid_t pid);
/* Every living process below `root`, by pid, with its command name. */
std::map<pid_t, std::string> descendants(pid_t root);
bool hasCommand(const std::map<pid_t, std::string>& processes, const std::string& comm);
