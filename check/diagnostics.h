// Driver logs of Mesa, NVIDIA and AMD/Intel, written again in the compilers' FILE:LINE:COLUMN form.
#pragma once

#include <string>

/* One file of a pair as the driver was given it; `text` is empty when it could not be read. */
struct ShaderText {
    std::string path;  // as the user named it
    std::string text;
    bool vertex;
};

/* A compile log of SHADER, each line as FILE:LINE:COLUMN: SEVERITY: MESSAGE at the token it
   is about, followed by the source line and a caret, and by a note with the remedy where one
   is known to fit; OTHER, the pair's other file, offers its varyings as names that were meant.
   A line not understood comes unchanged after the file's name. Errors that follow from one
   before them are left out unless EVERY_LINE is true. */
std::string formatCompileLog(const ShaderText& shader, const ShaderText& other,
                             const std::string& log, bool everyLine = false);

/* A link log, each fault once: at the declarations that it names, or after both files'
   names when it names nothing found in them. */
std::string formatLinkLog(const ShaderText& vert, const ShaderText& frag, const std::string& log);

/* The warnings for a pair that builds but draws what its writer did not mean, each at its
   token with the note that says what to write. */
std::string formatPairWarnings(const ShaderText& vert, const ShaderText& frag);
