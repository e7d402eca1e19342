// Where a driver's message belongs in the source, and the note that says what to do about it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source.h"
#include "structure.h"

/* How bad a line is; a line of the driver's that was not understood is a note. */
enum class Severity : std::uint8_t { Error, Warning, Note };

/* The word that a compiler writes for SEVERITY: "error", "warning" or "note". */
const char* severityWord(Severity severity);

/* A fix-it: the bytes from LINE:COLUMN up to END_COLUMN (exclusive; equal for an insertion)
   on the same line, to be replaced by TEXT. */
struct Fix {
    int line = 0;
    int column = 0;
    int endColumn = 0;
    std::string text;
};

struct Note {
    const Source* file = nullptr;
    int line = 0;    // 0: no place in the file
    int column = 0;  // 0: none
    std::string text;
    std::vector<Fix> fixes;  // what the note says to write, as edits
};

struct Diagnostic {
    const Source* file = nullptr;
    int line = 0;    // 0: no place in the file
    int column = 0;  // 0: none
    Severity severity = Severity::Error;
    std::string message;
    std::vector<Note> notes;
    bool folded = false;  // follows from one reported before it; shown only with every line
};

/* Moves a compile diagnostic of OWN to the token it is about, says a parser's message in
   words, and adds the notes that its condition, checked in the sources, allows; OTHER is the
   pair's other file; MINE and THEIRS are what each declares, read once for a whole log. */
void placeAndAdvise(Diagnostic& diagnostic, const Source& own, const Source& other,
                    const Structure& mine, const Structure& theirs);

/* When a core profile hides built-ins that the log finds undeclared, the diagnostic at the
   #version line that names them all; none otherwise. */
std::vector<Diagnostic> profileDiagnostic(const std::vector<Diagnostic>& log, const Source& own);

/* Marks the diagnostics of one file's log that follow from one before them: the others of
   its statement, the candidates of a call that a note mends, a warning about a variable
   whose declaration was the error, a name found undeclared again. */
void foldFollowers(std::vector<Diagnostic>& log, const Source& own, const Structure& mine);

/* A link message at the declarations it names; none when it names nothing in the sources. */
std::vector<Diagnostic> placeLinkMessage(const std::string& message, const Source& vert,
                                         const Source& frag);

/* The warnings for a pair that builds but draws what the learner did not mean: values that
   kolory never sets, and values that are undefined. */
std::vector<Diagnostic> pairWarnings(const Source& vert, const Source& frag);
