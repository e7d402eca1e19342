// ./grade's records and its report: what the worker of each submission left, and the files
// that a course reads.
#pragma once

#include <string>
#include <vector>

struct FrameResult {
    long frame = 0;
    std::string verdict;  // "same" or "different"
    std::string share;    // percent, as kolory-compare wrote it
    int largest = 0, x = 0, y = 0;
};

struct Submission {
    int index = 0;          // its place on the command line, from 0
    std::string name;       // as given
    std::string state;      // built, broken, missing, too-large, timeout or unfinished
    std::string why;        // for all but built
    std::vector<std::string> check, kolory;  // the checker's lines, kolory's
    std::string checkJson;  // the checker's record of the pair in its JSON, or ""
    bool undefined = false, blank = false;
    std::vector<FrameResult> frames;
    int score = 0;  // frames the same
    bool passed(size_t frameCount) const
    {
        return state == "built" && static_cast<size_t>(score) == frameCount;
    }
};

struct Grading {
    std::string reference;
    std::vector<long> frames;
    int threshold = 0;
    std::string share;  // percent
    long timeLimit = 0;
    std::vector<Submission> submissions;
};

/* The records in `records` (NNNNNN/ for each submission, names in the file "names", one
   NUL-terminated each); false with `why` when they cannot be read. */
bool readRecords(const std::string& records, Grading& grading, std::string& why);
/* summary.json, junit.xml, index.html (with its images in images/) and, with `gradescope`,
   results.json, into the directory `dir`; false with `why` at the first that fails. */
bool writeReport(const Grading& grading, const std::string& records, const std::string& dir,
                 bool gradescope, std::string& why);
/* One line per submission for a terminal, then the class's. */
void printSummary(const Grading& grading);
