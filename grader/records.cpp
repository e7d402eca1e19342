// ./grade's records read back: the files that each submission's worker left in its directory.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "report.h"

namespace {

// Read as binary, so the zero bytes in the names file survive. An empty file succeeds with an
// empty text; a file that cannot be opened leaves `text` as it was.
bool readFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// A newline at the end adds no extra line, but empty lines in between are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A missing file and an empty one both give an empty string, which is why the result of readFile
// is not looked at.
std::string firstLine(const std::string& path)
{
    std::string text;
    readFile(path, text);
    const auto found = lines(text);
    return found.empty() ? std::string() : found.front();
}

bool exists(const std::string& path)
{
    return std::ifstream(path).good();
}

}  // namespace

// Only the names file is required. A file missing from a submission's own directory is not an
// error and leaves the matching field unset, or the state "unfinished".
bool readRecords(const std::string& records, Grading& grading, std::string& why)
{
    std::string names;
    if (!readFile(records + "/names", names)) {
        why = records + "/names cannot be read";
        return false;
    }
    size_t start = 0;
    // Each name ends with a zero byte, so a name may hold spaces or newlines. Anything after the
    // last zero byte is ignored.
    for (size_t end; (end = names.find('\0', start)) != std::string::npos; start = end + 1) {
        Submission s;
        // Counted from 0 in the order of the names, and it must match the worker's directory: the
        // thirteenth name has index 12 and is looked up in "/000012".
        s.index = static_cast<int>(grading.submissions.size());
        s.name = names.substr(start, end - start);
        char number[16];
        std::snprintf(number, sizeof number, "/%06d", s.index);
        const std::string dir = records + number;
        s.state = firstLine(dir + "/state");
        // A worker that stopped before it could say anything.
        if (s.state.empty())
            s.state = "unfinished";
        s.why = firstLine(dir + "/why");
        // Shared by the reads below, and a failed read leaves the previous file's text in it, so
        // it is used only where readFile succeeded.
        std::string text;
        if (readFile(dir + "/check.txt", text))
            s.check = lines(text);
        if (readFile(dir + "/check.json", text)) {
            while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
                text.pop_back();
            s.checkJson = text;
        }
        if (readFile(dir + "/kolory.txt", text))
            s.kolory = lines(text);
        s.undefined = exists(dir + "/undefined");
        s.blank = exists(dir + "/blank");
        if (readFile(dir + "/frames", text)) {
            for (const std::string& line : lines(text)) {
                FrameResult f;
                std::istringstream in(line);
                // All six fields must be read, so an empty or cut line adds no frame.
                if (in >> f.frame >> f.verdict >> f.share >> f.largest >> f.x >> f.y)
                    s.frames.push_back(f);
            }
        }
        // A submission that stopped halfway has only the frames it got to.
        if (s.state != "built")
            s.frames.clear();
        // Counted after the clearing above, so a submission that was not built scores 0.
        for (const FrameResult& f : s.frames)
            s.score += f.verdict == "same";
        grading.submissions.push_back(s);
    }
    return true;
}
