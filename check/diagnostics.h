// Driver logs of Mesa, NVIDIA and AMD/Intel, written again in the compilers' FILE:LINE:COLUMN form.
#pragma once

#include <string>
#include <vector>

#include "remedy.h"

/* One file of a pair as the driver was given it; `text` is empty when it could not be read. */
struct ShaderText {
    std::string path;  // as the user named it
    std::string text;
    bool vertex = false;
};

/* The diagnostics of SHADER's compile log, each at the token it is about, with the notes whose
   remedies are known to fit; PAIR is the other file, whose varyings are names that were meant.
   Every one has a line and a column: a line the driver wrote in no known form is a note at
   1:1. Lines that #line renumbered are counted in the file. Errors that follow from one
   before them are left out unless EVERY_LINE is true. */
std::vector<Diagnostic> compileDiagnostics(const Source& shader, const Source& pair,
                                           const std::string& log, bool everyLine = false);

/* A link log's diagnostics, each fault once: at the declarations that it names, or at the
   start of the vertex shader when it names nothing found in them. */
std::vector<Diagnostic> linkDiagnostics(const Source& vertex, const Source& fragment,
                                        const std::string& log);

/* As a compiler writes them: FILE:LINE:COLUMN: SEVERITY: MESSAGE, the source line and a caret,
   then each note the same way; the source line once for messages at one place. */
std::string diagnosticsText(const std::vector<Diagnostic>& diagnostics);

/* TEXT with each control character shown as <U+001B>, never sent raw to a terminal. */
std::string escaped(const std::string& text);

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

