// Where a driver's message belongs in the source, and the note that says what to do about it.
#pragma once

#include <string>
#include <vector>

#include "source.h"

/* A fix-it: the bytes from LINE:COLUMN up to END_COLUMN (exclusive; equal for an insertion)
   on the same line, to be replaced by TEXT. */
struct Fix {
    int line = 0;
    int column = 0;
    int endColumn = 0;
    std::string text;
};

struct Note {
    const Source* file;
    int line;    // 0: no place in the file
    int column;  // 0: none
    std::string text;
    std::vector<Fix> fixes;  // what the note says to write, as edits
};

struct Diagnostic {
    const Source* file;
    int line;    // 0: no place in the file
    int column;  // 0: none
    std::string severity;
    std::string message;
    std::vector<Note> notes;
};

/* Moves a compile diagnostic of OWN to the token it is about and adds the notes that its
   condition, checked in the sources, allows; OTHER is the pair's other file. */
void placeAndAdvise(Diagnostic& diagnostic, const Source& own, const Source& other);

/* When a core profile hides built-ins that the log finds undeclared, the diagnostic at the
   #version line that names them all; none otherwise. */
std::vector<Diagnostic> profileDiagnostic(const std::vector<Diagnostic>& log, const Source& own);

/* A link message at the declarations it names; none when it names nothing in the sources. */
std::vector<Diagnostic> placeLinkMessage(const std::string& message, const Source& vert,
                                         const Source& frag);
