// The tests' text: output split into lines, placeholders replaced, lines matched as patterns.
#include "text.h"

#include <fnmatch.h>

#include <sstream>

// Splits, fills in and compares text line by line; matchesLines builds on lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so "a" to "aa" turns "aba" into "aabaa" and
    // ends. `from` must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool matchesLines(const std::string& expected, const std::string& observed)
{
    std::vector<std::string> want = lines(expected), got = lines(observed);
    // lines gives the same result with or without a final newline, so that is checked on the text
    // itself.
    if (want.size() != got.size() || (!observed.empty() && observed.back() != '\n'))
        return false;
    for (size_t i = 0; i < want.size(); ++i) {
        if (fnmatch(want[i].c_str(), got[i].c_str(), 0) != 0)
            return false;
    }
    return true;
}
