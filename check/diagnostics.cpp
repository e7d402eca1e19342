// Driver logs of Mesa, NVIDIA and AMD/Intel, written again in the compilers' FILE:LINE:COLUMN form.
#include "diagnostics.h"

#include <regex>
#include <vector>

namespace {

/* One line of a shader's information log, as the driver wrote it. */
struct LogLine {
    bool understood = false;  // false: the line goes out unchanged after the file's name
    int line = 0;
    int column = 0;  // 0 when the driver names none
    bool columnAfterPreprocessor = false;
    std::string severity;  // "error" or "warning"
    std::string message;
};

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

/* Where the run of blanks and comments that starts at `i` ends. */
size_t skipRun(const std::string& line, size_t i)
{
    while (i < line.size()) {
        if (isBlank(line[i])) {
            ++i;
        } else if (line.compare(i, 2, "//") == 0) {
            return line.size();
        } else if (line.compare(i, 2, "/*") == 0) {
            size_t end = line.find("*/", i + 2);
            if (end == std::string::npos)
                return line.size();
            i = end + 2;
        } else {
            break;
        }
    }
    return i;
}

LogLine parseLogLine(const std::string& text)
{
    // Nine digits at most, so that a number always fits an int.
    // Mesa: 0:LINE(COLUMN): error: ...; its preprocessor counts columns on the file itself.
    static const std::regex mesa(
        R"(^\d+:(\d{1,9})\((\d{1,9})\): (preprocessor )?(error|warning): (.*)$)");
    // NVIDIA: 0(LINE) : error C1008: ...
    static const std::regex nvidia(
        R"(^\d+\((\d{1,9})\) ?: (?:fatal )?(error|warning) (C\d+: .*)$)");
    // AMD and Intel: ERROR: 0:LINE: ...
    static const std::regex amdIntel(R"(^(ERROR|WARNING): \d+:(\d{1,9}): (.*)$)");

    LogLine parsed;
    std::smatch m;
    if (std::regex_match(text, m, mesa)) {
        parsed.line = std::stoi(m[1]);
        parsed.column = std::stoi(m[2]);
        parsed.columnAfterPreprocessor = !m[3].matched;
        parsed.severity = m[4];
        parsed.message = m[5];
    } else if (std::regex_match(text, m, nvidia)) {
        parsed.line = std::stoi(m[1]);
        parsed.severity = m[2];
        parsed.message = m[3];
    } else if (std::regex_match(text, m, amdIntel)) {
        parsed.line = std::stoi(m[2]);
        parsed.severity = m[1] == "ERROR" ? "error" : "warning";
        parsed.message = m[3];
    } else {
        return parsed;
    }
    parsed.understood = true;
    return parsed;
}

/* The column in the file's own line of a column that Mesa's compiler counted on the
   preprocessed text, in which each run of blanks and comments is one space. */
int sourceColumn(const std::string& sourceLine, int preprocessedColumn)
{
    int column = 1;
    size_t i = 0;
    while (i < sourceLine.size() && column < preprocessedColumn) {
        size_t next = skipRun(sourceLine, i);
        i = next > i ? next : i + 1;
        ++column;
    }
    return static_cast<int>(i) + 1;
}

/* The caret under the character at `column`, indented with the line's own tabs. */
std::string caretLine(const std::string& sourceLine, int column)
{
    std::string caret;
    for (size_t i = 0; i + 1 < static_cast<size_t>(column); ++i) {
        char c = i < sourceLine.size() ? sourceLine[i] : ' ';
        // A character of several UTF-8 bytes takes one place on the screen.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            caret += c == '\t' ? '\t' : ' ';
    }
    return caret + "^";
}

}  // namespace

std::string formatCompileLog(const std::string& fileName, const std::string& source,
                             const std::string& log)
{
    std::vector<std::string> sourceLines = splitLines(source);
    std::string out;
    int shownLine = 0, shownColumn = 0;
    for (const std::string& text : splitLines(log)) {
        if (text.empty())
            continue;
        LogLine entry = parseLogLine(text);
        if (!entry.understood) {
            out.append(fileName).append(": ").append(text).append("\n");
            continue;
        }
        if (entry.line < 1) {
            out.append(fileName).append(": ").append(entry.severity).append(": ");
            out.append(entry.message).append("\n");
            continue;
        }
        bool inSource = entry.line <= static_cast<int>(sourceLines.size());
        const std::string sourceLine = inSource ? sourceLines[entry.line - 1] : "";
        int column = entry.column;
        if (inSource && column > 0 && entry.columnAfterPreprocessor)
            column = sourceColumn(sourceLine, column);

        out.append(fileName).append(":").append(std::to_string(entry.line)).append(":");
        if (column > 0)
            out.append(std::to_string(column)).append(":");
        out.append(" ").append(entry.severity).append(": ").append(entry.message).append("\n");
        // Mesa lists the candidates of a call each on a line at the same place: one source
        // line for them all.
        if (!inSource || (entry.line == shownLine && column == shownColumn))
            continue;
        out.append(sourceLine).append("\n");
        if (column > 0)
            out.append(caretLine(sourceLine, column)).append("\n");
        shownLine = entry.line;
        shownColumn = column;
    }
    return out;
}

std::string formatLinkLog(const std::string& fileNames, const std::string& log)
{
    const std::string error = "error: ";
    std::string out;
    for (const std::string& text : splitLines(log)) {
        if (text.empty())
            continue;
        out += fileNames;
        if (text.compare(0, error.size(), error) == 0)
            out.append(": error: cannot link: ").append(text, error.size());
        else
            out.append(": ").append(text);
        out += '\n';
    }
    return out;
}
