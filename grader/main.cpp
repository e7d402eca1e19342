// kolory-grade-report: ./grade's records into the report's files and the lines for a terminal.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "report.h"

int main(int argc, char** argv)
{
    std::string dir;
    bool gradescope = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            for (++i; i < argc; ++i)
                args.emplace_back(argv[i]);
        } else if (arg == "--report" && i + 1 < argc)
            dir = argv[++i];
        else if (arg == "--gradescope")
            gradescope = true;
        else
            args.push_back(arg);
    }
    // Six plain arguments are needed, whatever options stand between them; "--" lets one of them
    // begin with a dash.
    if (args.size() != 6) {
        std::fprintf(stderr,
                     "Usage: kolory-grade-report [--report DIR [--gradescope]] RECORDS REFERENCE "
                     "FRAMES THRESHOLD SHARE TIME_LIMIT\n");
        return 2;
    }
    Grading grading;
    grading.reference = args[1];
    // The frames come as one argument with spaces inside: "1 12 24" gives three numbers. Reading
    // stops at the first thing that is not a number.
    std::istringstream frames(args[2]);
    for (long f; frames >> f;)
        grading.frames.push_back(f);
    grading.threshold = std::atoi(args[3].c_str());
    grading.share = args[4];
    grading.timeLimit = std::atol(args[5].c_str());
    std::string why;
    // The order matters: the report is written from what readRecords put into `grading`. Without
    // --report, `dir` is empty and the writing is skipped, so --gradescope alone has no effect.
    if (!readRecords(args[0], grading, why) ||
        (!dir.empty() && !writeReport(grading, args[0], dir, gradescope, why))) {
        std::fprintf(stderr, "grade: %s\n", why.c_str());
        return 2;
    }
    printSummary(grading);
    // One submission that did not pass is enough for status 1; with no submissions at all the
    // status is 0.
    for (const Submission& s : grading.submissions)
        if (!s.passed(grading.frames.size()))
            return 1;
    return 0;
}
