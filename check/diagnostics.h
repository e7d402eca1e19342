// Driver log lines of Mesa, NVIDIA and AMD/Intel, written again in the compilers' FILE:LINE:COLUMN form.
#pragma once

#include <string>

/* One line of a shader's information log, as the driver wrote it. */
struct LogLine {
    bool understood = false;  // false: the line goes out unchanged after the file's name
    int line = 0;
    int column = 0;  // 0 when the driver names none
    bool columnAfterPreprocessor = false;
    std::string severity;  // "error" or "warning"
    std::string message;
};

LogLine parseLogLine(const std::string& text);

/* The column in the file's own line of a column that Mesa's compiler counted on the
   preprocessed text, in which each run of blanks and comments is one space. */
int sourceColumn(const std::string& sourceLine, int preprocessedColumn);

/* The caret under the character at `column`, indented with the line's own tabs. */
std::string caretLine(const std::string& sourceLine, int column);

/* A compile log, each line as FILE:LINE:COLUMN: SEVERITY: MESSAGE followed by the
   source line and the caret. */
std::string formatCompileLog(const std::string& fileName, const std::string& source,
                             const std::string& log);

/* A link log, each line after the names of both files. */
std::string formatLinkLog(const std::string& fileNames, const std::string& log);
