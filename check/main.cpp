// kolory-check [DIR...]: whether each shader pair would build in kolory, every error at its place.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "diagnostics.h"

namespace {

// Parses the command line and hands the directories to checkPairs, whose result becomes the exit
// status. main turns the arguments into a directory list, a report format and flags, and a bad
// option ends it with status 2 before a context is opened or a pair checked. The paths that print
// their own text (help, version, renderer) go through flushOrFail before they return 0, so that a
// full disk or a broken pipe is not taken for success.
const char* const usage =
    "usage: kolory-check [--format text|json|sarif] [--all] [--renderer] [--] [DIR...]\n"
    "Builds kolor.vert and kolor.frag of each DIR (the current directory when none is given)\n"
    "as kolory would, on the OpenGL driver that kolory draws with, and shows every fault at\n"
    "its file, line and column. Status: 0 when every pair builds, 1 when one does not, 2 when\n"
    "one or all could not be checked.\n"
    "  --format F  text (the default, as compilers write), json, or sarif (SARIF 2.1.0)\n"
    "  --all       every line of the driver's, also the errors that follow from one before\n"
    "  --renderer  show the renderer, its OpenGL version and how it was reached, and exit\n"
    "  --version   show the version and exit\n"
    "  --help      show this help and exit\n";

/* Ends the process with status 2 when something written so far did not arrive. */
void flushOrFail()
{
    // fflush tells only of the bytes still buffered; ferror also catches a write that failed
    // earlier, when a full buffer was emptied.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return;
    std::fprintf(stderr, "kolory-check: cannot write its report: %s\n", std::strerror(errno));
    // _Exit runs no exit handlers and no static destructors, so nothing can write more or change
    // the status.
    std::_Exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    // With no standard output, the driver or the X connection could open a file in its place
    // and receive the report.
    if (fcntl(1, F_GETFD) == -1) {
        std::fprintf(stderr, "kolory-check: cannot write its report: standard output is closed\n");
        return 2;
    }
    std::vector<std::string> dirs;
    bool renderer = false, optionsEnded = false, everyLine = false;
    Format format = Format::Text;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" and an empty argument count as directories; after "--" so does a name such as
        // "--all".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            dirs.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            flushOrFail();
            return 0;
        } else if (arg == "--version") {
            std::printf("kolory-check %s\n", KOLORY_VERSION);
            flushOrFail();
            return 0;
        } else if (arg == "--all") {
            everyLine = true;
        } else if (arg == "--renderer") {
            renderer = true;
        } else if (arg == "--format" || arg.compare(0, 9, "--format=") == 0) {
            // "--format=" has 9 characters, so "--format=json" yields "json" from its tenth on.
            // Plain "--format" takes the next argument, and ++i keeps that from being read again
            // as a directory. With no argument left the name is empty and is refused below.
            std::string name = arg.size() > 9 ? arg.substr(9) : i + 1 < argc ? argv[++i] : "";
            if (name == "text" || name == "json" || name == "sarif") {
                format = name == "json" ? Format::Json : name == "sarif" ? Format::Sarif : Format::Text;
            } else {
                std::fprintf(stderr, "kolory-check: --format takes text, json or sarif, not '%s'\n",
                             escaped(name).c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "kolory-check: unknown option '%s'\n%s", escaped(arg).c_str(),
                         usage);
            return 2;
        }
    }

    // Acted on after the loop, so a wrong option behind --renderer still ends with status 2.
    // Directories given beside it are not checked.
    if (renderer) {
        openContext(stdout);
        std::fputs(contextDescription().c_str(), stdout);
        flushOrFail();
        return 0;
    }
    // The empty string stands for the current directory; the JSON report shows it as ".".
    if (dirs.empty())
        dirs.emplace_back("");
    return checkPairs(dirs, format, everyLine);
}
