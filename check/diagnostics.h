// Driver logs of Mesa, NVIDIA and AMD/Intel, written again in the compilers' FILE:LINE:COLUMN form.
#pragma once

#include <string>

/* A compile log, each line as FILE:LINE:COLUMN: SEVERITY: MESSAGE followed by the
   source line and a caret under the column; a line not understood comes unchanged
   after the file's name. */
std::string formatCompileLog(const std::string& fileName, const std::string& source,
                             const std::string& log);

/* A link log, each line after the names of both files. */
std::string formatLinkLog(const std::string& fileNames, const std::string& log);
