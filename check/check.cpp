// kolory-check: shader pairs built on the driver that kolory uses, every fault reported.
#include "check.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "diagnostics.h"
#include "shader/loader.h"

namespace {

/* What the child tells the parent through a pipe, one byte at a time: the stage that it
   starts for the pair in hand, and the pair's verdict once its report is written. */
const char compilingVertex = 'v', compilingFragment = 'f', linking = 'l';
const char builds = '0', fails = '1';
const char partWritten = 'w';  // before the verdict, when the report has a part of the pair
const char reportStarted = 's';  // once the context is open and the report has begun

int toParent = -1;
bool everyLine = false;  // --all: the errors that follow from another one too

void tell(char what)
{
    while (write(toParent, &what, 1) == -1 && errno == EINTR) {
    }
}

/* Why the loader returned nothing, found afresh since it says only that. */
const char* unreadableReason(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "missing" : "unreadable";
    return S_ISREG(info.st_mode) ? "unreadable" : "not a regular file";
}

/* The directory as the user may look for it: absolute, since a relative one depends on
   where the checker was started. Empty when it was given absolute. */
std::string whereLooked(const std::string& dir)
{
    std::filesystem::path path(dir.empty() ? "." : dir);
    if (path.is_absolute())
        return "";
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
    std::string shown = absolute.string();
    if (shown.size() > 1 && shown.back() == '/')
        shown.pop_back();
    return " (in " + shown + ")";
}

std::string infoLog(GLuint object, bool isShader)
{
    GLint length = 0;
    if (isShader)
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return "";
    std::string log(static_cast<size_t>(length), '\0');
    if (isShader)
        glGetShaderInfoLog(object, length, nullptr, log.data());
    else
        glGetProgramInfoLog(object, length, nullptr, log.data());
    log.resize(log.find('\0'));
    return log;
}

/* The paths of the pair in DIR. */
std::string pairPath(const std::string& dir, const char* name)
{
    return (dir.empty() || dir.back() == '/' ? dir : dir + "/") + name;
}

/* A file of the pair, read as kolory reads it; LOADED is false when it cannot be. */
Source readShader(const std::string& path, bool vertex, bool* loaded)
{
    char* text = loadTextFile(path.c_str());
    *loaded = text != nullptr;
    Source source = readSource(path, text ? text : "", vertex);
    std::free(text);
    return source;
}

/* Compiles one file, adding its diagnostics; 0 when it is not loaded or does not compile. */
GLuint compileFile(const Source& shader, bool loaded, const Source& other,
                   const std::string& dir, std::vector<Diagnostic>& out)
{
    if (!loaded) {
        out.push_back(Diagnostic{&shader, 1, 1, Severity::Error,
                                 std::string("cannot read: ") + unreadableReason(shader.path) +
                                     whereLooked(dir),
                                 {}});
        return 0;
    }
    tell(shader.vertex ? compilingVertex : compilingFragment);
    GLuint object = glCreateShader(shader.vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* text = shader.text.c_str();
    glShaderSource(object, 1, &text, nullptr);
    glCompileShader(object);
    GLint compiled = GL_FALSE;
    glGetShaderiv(object, GL_COMPILE_STATUS, &compiled);
    std::string log = infoLog(object, true);
    std::vector<Diagnostic> found = compileDiagnostics(shader, other, log, everyLine);
    out.insert(out.end(), found.begin(), found.end());
    if (!compiled && log.find_first_not_of(" \n") == std::string::npos)
        out.push_back(Diagnostic{&shader, 1, 1, Severity::Error,
                                 "does not compile, and the driver says nothing more", {}});
    if (compiled)
        return object;
    glDeleteShader(object);
    return 0;
}

/* Checks the pair in DIR and writes its part of the report, the first part when FIRST; true
   when it would build. */
bool checkPair(const std::string& dir, Format format, bool* first)
{
    bool vertLoaded = false, fragLoaded = false;
    Source vert = readShader(pairPath(dir, "kolor.vert"), true, &vertLoaded);
    Source frag = readShader(pairPath(dir, "kolor.frag"), false, &fragLoaded);
    std::vector<Diagnostic> diagnostics;
    // Both files are compiled whatever becomes of the first, so one run shows every fault.
    GLuint vertObject = compileFile(vert, vertLoaded, frag, dir, diagnostics);
    GLuint fragObject = compileFile(frag, fragLoaded, vert, dir, diagnostics);
    bool built = false;
    if (vertObject && fragObject) {
        tell(linking);
        GLuint program = glCreateProgram();
        glAttachShader(program, vertObject);
        glAttachShader(program, fragObject);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        std::vector<Diagnostic> found = linkDiagnostics(vert, frag, infoLog(program, false));
        built = linked;
        // The pair's own reading says what a later driver no longer warns of; the driver's
        // words for it would say it twice.
        if (built)
            found.erase(std::remove_if(found.begin(), found.end(),
                                       [](const Diagnostic& d) {
                                           return d.severity == Severity::Warning &&
                                                  d.message.find("not written by vertex shader") != std::string::npos;
                                       }),
                        found.end());
        diagnostics.insert(diagnostics.end(), found.begin(), found.end());
        if (built) {
            std::vector<Diagnostic> warned = pairWarnings(vert, frag);
            diagnostics.insert(diagnostics.end(), warned.begin(), warned.end());
        }
        glDeleteProgram(program);
    }
    glDeleteShader(vertObject);
    glDeleteShader(fragObject);
    std::string report = pairReport(format, dir, built ? "builds" : "fails", diagnostics, *first);
    if (!report.empty()) {
        std::fwrite(report.data(), 1, report.size(), stdout);
        *first = false;
        tell(partWritten);
    }
    return built;
}

/* Ends the process with status 2 when something written so far did not arrive. */
/* The child's status when its report could not be written, told apart from a context that
   could not be had (2); the process's own is 2 for both. */
const int reportLost = 3;
int lostStatus = 2;

void flushOrFail()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return;
    std::fprintf(stderr, "kolory-check: cannot write its report: %s\n", std::strerror(errno));
    std::_Exit(lostStatus);
}

/* The child's work: the pairs from FROM on, each one's verdict told once its part is written.
   It ends with status 2 when it could not open a context or could not write, having said
   why. */
[[noreturn]] void checkInChild(const std::vector<std::string>& dirs, size_t from, Format format,
                               bool first, pid_t parent)
{
    // Ended with the parent, which alone knows what became of the pairs.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        std::_Exit(2);
    lostStatus = reportLost;
    // A report for tools stays whole, or is not begun: the line that says why goes apart.
    openContext(format == Format::Text ? stdout : stderr);
    if (const char* hold = std::getenv(checkHoldFdVar); hold && from == 0) {
        const int fd = std::atoi(hold);
        char byte = 0;
        ssize_t got = -1;
        do
            got = fd > 2 ? read(fd, &byte, 1) : -1;
        while (got < 0 && errno == EINTR);
        if (got != 1)
            std::_Exit(2);
        close(fd);
        if (const char* err = std::getenv(checkHoldStderrFdVar)) {
            const int errFd = std::atoi(err);
            if (errFd > 2 && dup2(errFd, STDERR_FILENO) == STDERR_FILENO)
                close(errFd);
        }
    }
    if (from == 0) {
        std::fputs(reportStart(format).c_str(), stdout);
        flushOrFail();
        tell(reportStarted);
    }
    for (size_t i = from; i < dirs.size(); ++i) {
        bool built = checkPair(dirs[i], format, &first);
        flushOrFail();
        tell(built ? builds : fails);
    }
    std::exit(0);
}

/* The child that checks now, so that a signal that ends the checker ends it first: nothing of
   the checker outlives it. */
volatile sig_atomic_t checkingChild = 0;
const int endingSignals[] = {SIGTERM, SIGHUP, SIGINT};

void endWithChild(int signal)
{
    const pid_t child = checkingChild;
    if (child > 0) {
        kill(child, SIGKILL);
        while (waitpid(child, nullptr, 0) == -1 && errno == EINTR) {
        }
    }
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigaction(signal, &plain, nullptr);
    raise(signal);
}

/* HANDLER for the signals that end the checker, but for one that it was started ignoring. */
void onEndingSignals(void (*handler)(int))
{
    for (int signal : endingSignals) {
        struct sigaction was {};
        sigaction(signal, nullptr, &was);
        if (was.sa_handler == SIG_IGN)
            continue;
        struct sigaction now {};
        now.sa_handler = handler;
        sigaction(signal, &now, nullptr);
    }
}

const char* signalName(int signal)
{
    const char* name = sigabbrev_np(signal);
    return name ? name : "an unknown signal";
}

/* The report of a pair whose check ended the child at STAGE with STATUS: it could not be
   checked. */
std::string crashReport(const std::string& dir, char stage, int status, Format format, bool first)
{
    Source vert = readSource(pairPath(dir, "kolor.vert"), "", true);
    Source frag = readSource(pairPath(dir, "kolor.frag"), "", false);
    const Source& file = stage == compilingFragment ? frag : vert;
    std::string what = stage == linking ? "linking the pair" : "compiling this file";
    std::string how = WIFSIGNALED(status)
                          ? std::string("crashed with SIG") + signalName(WTERMSIG(status))
                          : "ended the process with status " + std::to_string(WEXITSTATUS(status));
    std::vector<Diagnostic> crash{Diagnostic{
        &file, 1, 1, Severity::Error,
        "cannot check: the OpenGL driver " + how + " while " + what + ", so nothing is known of it",
        {}}};
    return pairReport(format, dir, "unchecked", crash, first);
}

}  // namespace

int checkPairs(const std::vector<std::string>& dirs, Format format, bool allLines)
{
    everyLine = allLines;
    std::vector<char> verdicts;
    bool unchecked = false, first = true, started = false;
    const pid_t parent = getpid();
    onEndingSignals(endWithChild);
    while (verdicts.size() < dirs.size()) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            std::printf("kolory-check: cannot check: no pipe: %s\n", std::strerror(errno));
            return 2;
        }
        size_t from = verdicts.size();
        // Held until the child is known, so that a signal in between still ends it first.
        sigset_t ending, was;
        sigemptyset(&ending);
        for (int signal : endingSignals)
            sigaddset(&ending, signal);
        sigprocmask(SIG_BLOCK, &ending, &was);
        pid_t child = fork();
        if (child == 0) {
            onEndingSignals(SIG_DFL);
            sigprocmask(SIG_SETMASK, &was, nullptr);
            close(pipeEnds[0]);
            toParent = pipeEnds[1];
            checkInChild(dirs, from, format, first, parent);
        }
        close(pipeEnds[1]);
        checkingChild = child;
        sigprocmask(SIG_SETMASK, &was, nullptr);
        if (child < 0) {
            close(pipeEnds[0]);
            std::printf("kolory-check: cannot check: no process: %s\n", std::strerror(errno));
            return 2;
        }
        char stage = 0, byte = 0;
        ssize_t got = 0;
        while ((got = read(pipeEnds[0], &byte, 1)) != 0) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                break;
            if (byte == builds || byte == fails) {
                verdicts.push_back(byte);
                stage = 0;
            } else if (byte == partWritten) {
                first = false;
            } else if (byte == reportStarted) {
                started = true;
            } else {
                stage = byte;
            }
        }
        close(pipeEnds[0]);
        int status = 0;
        while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
        }
        checkingChild = 0;
        // Every pair has its verdict, whatever became of the child after the last.
        if (verdicts.size() == dirs.size())
            break;
        // A context that could not be had, or a report that could not be written, is the
        // same for every pair: the child has said why. So is a reader of the report that
        // went away.
        bool lost = WIFEXITED(status) && WEXITSTATUS(status) == reportLost;
        bool readerGone = WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE;
        if (stage == 0 && WIFSIGNALED(status) && !readerGone)
            std::fprintf(format == Format::Text ? stdout : stderr,
                         "kolory-check: cannot check: the OpenGL driver crashed with SIG%s %s\n",
                         signalName(WTERMSIG(status)),
                         started ? "between two pairs" : "while opening its context");
        if (stage == 0 || lost || readerGone) {
            // What was checked before stays readable.
            if (started && !lost && !readerGone) {
                std::fputs(reportEnd(format).c_str(), stdout);
                flushOrFail();
            }
            return 2;
        }
        std::string report = crashReport(dirs[verdicts.size()], stage, status, format, first);
        std::fputs(report.c_str(), stdout);
        flushOrFail();
        first = first && report.empty();
        verdicts.push_back(0);
        unchecked = true;
    }
    std::string failed, notChecked;
    size_t failures = 0, crashes = 0;
    for (size_t i = 0; i < dirs.size(); ++i) {
        if (verdicts[i] == fails)
            failed += (failures++ ? ", " : "") + dirs[i];
        else if (verdicts[i] != builds)
            notChecked += (crashes++ ? ", " : "") + dirs[i];
    }
    std::fputs(reportEnd(format).c_str(), stdout);
    if (format == Format::Text && failures && dirs.size() > 1)
        std::printf("kolory-check: %zu of %zu pairs would not build: %s\n", failures,
                    dirs.size(), escaped(failed).c_str());
    if (format == Format::Text && crashes && dirs.size() > 1)
        std::printf("kolory-check: %zu of %zu pairs could not be checked: %s\n", crashes,
                    dirs.size(), escaped(notChecked).c_str());
    flushOrFail();
    return unchecked ? 2 : failures ? 1 : 0;
}
