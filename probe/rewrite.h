// The probe's copy of a pair: the learner's two files with the expression's value carried out.
#pragma once

#include <string>
#include <vector>

/* What the user asked for: EXPR where the fragment shader's main ends, or EXPR just before a
   line of either file. */
struct ProbeSpec {
    std::string text;  // as given
    std::string expression;
    std::string file;  // "kolor.frag" or "kolor.vert"
    bool placed = false;  // at a line, rather than where the fragment shader's main ends
    int line = 0;
    bool malformed = false;  // begins with a file's name, but not LINE:EXPR after it
};

/* Where a copy of the expression sits in a rewritten file. */
struct Placement {
    std::string file;
    int line = 0;
    int column = 0;  // of the expression's first byte, from 1
};

struct Rewrite {
    std::string vert, frag;  // the rewritten files
    std::vector<Placement> placements;
    /* The expression as the copy holds it (gl_FragColor and gl_FragData renamed as in the
       rest of the fragment shader), and for each of its bytes the column in the expression
       as given. */
    std::string inserted;
    std::vector<int> columns;
    std::string error;  // when not empty, compiler-style lines saying why there is no copy
};

/* "kolor.frag:LINE:EXPR", "kolor.vert:LINE:EXPR" or EXPR alone. */
ProbeSpec parseSpec(const std::string& text);

/* Where the value is read, in words: "where main of kolor.frag ends", "just before
   kolor.vert:12". */
std::string describePlace(const ProbeSpec& spec);

Rewrite rewritePair(const ProbeSpec& spec, const std::string& vert, const std::string& frag);

/* kolory-check's lines about a rewritten pair, turned into lines about the expression: those at
   a copy of it name its column within it; an error elsewhere comes from the expression's type
   or the probe's own code and is said at its first column. */
std::string explainDiagnostics(const ProbeSpec& spec, const Rewrite& rewrite,
                               const std::string& checkerOutput);
