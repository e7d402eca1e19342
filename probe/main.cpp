// kolory-probe: the probe's steps that need a shader's structure or a frame's floats.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "report.h"
#include "rewrite.h"

namespace {

// Command line front end that picks one of three steps by its first argument. Two of them rewrite
// the shader pair in memory: one saves the result as a copy, the other uses it to translate
// checker output from standard input. The third loads a saved frame and prints its range or chosen
// pixels. Results and probing errors go to standard output, usage and most file errors to standard
// error, and each step's return value becomes the exit status.
const char* const usage =
    "usage: kolory-probe rewrite SPEC PAIR COPY   the pair of directory PAIR, rewritten into COPY\n"
    "       kolory-probe explain SPEC PAIR        kolory-check's lines on the copy (standard\n"
    "                                             input) as lines about the expression\n"
    "       kolory-probe report SPEC VALUES FRAME [--picture FILE] [--at X,Y]...\n"
    "SPEC is EXPR, kolor.frag:LINE:EXPR or kolor.vert:LINE:EXPR. Status 1 when the expression\n"
    "cannot be probed (said on standard output), 2 on a usage or file error.\n";

// An empty file counts as read and gives an empty text; on failure text keeps its old content.
bool readWhole(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

bool writeWhole(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing before the test brings write errors from the last flush into the result.
    out.close();
    return static_cast<bool>(out);
}

Rewrite rewriteOf(const ProbeSpec& spec, const std::string& pair, bool& readable)
{
    std::string vert, frag;
    // Both reads are done before they are combined, so a missing first file does not keep the
    // second from being read. An unreadable file reaches rewritePair as empty text.
    const bool readVert = readWhole(pair + "/kolor.vert", vert);
    const bool readFrag = readWhole(pair + "/kolor.frag", frag);
    readable = readVert && readFrag;
    return rewritePair(spec, vert, frag);
}

/* The pair of PAIR rewritten into COPY. When a file cannot be read, the one that can is
   copied as it is and the other left out, so that kolory says which it could not load. */
int rewrite(const ProbeSpec& spec, const std::string& pair, const std::string& copy)
{
    bool readable = false;
    Rewrite r = rewriteOf(spec, pair, readable);
    // The rewrite's error is looked at before readability, so it gives status 1 even when a file
    // was missing.
    if (!r.error.empty()) {
        std::fputs(r.error.c_str(), stdout);
        return 1;
    }
    if (!readable) {
        std::string text;
        for (const char* name : {"/kolor.vert", "/kolor.frag"}) {
            if (readWhole(pair + name, text) && !writeWhole(copy + name, text)) {
                std::fprintf(stderr, "kolory-probe: cannot write the copy in %s\n", copy.c_str());
                return 2;
            }
        }
        return 0;
    }
    if (!writeWhole(copy + "/kolor.vert", r.vert) || !writeWhole(copy + "/kolor.frag", r.frag)) {
        std::fprintf(stderr, "kolory-probe: cannot write the copy in %s\n", copy.c_str());
        return 2;
    }
    return 0;
}

int explain(const ProbeSpec& spec, const std::string& pair)
{
    bool readable = false;
    // The rewrite is made again from the original pair, since nothing but the shader texts is kept
    // between the two commands.
    Rewrite r = rewriteOf(spec, pair, readable);
    std::ostringstream checked;
    checked << std::cin.rdbuf();
    std::fputs(explainDiagnostics(spec, r, checked.str()).c_str(), stdout);
    return 0;
}

int report(const ProbeSpec& spec, const std::vector<std::string>& args)
{
    ProbeFrame frame;
    if (args.size() < 2 || !readProbeFrame(args[0], frame)) {
        std::fprintf(stderr, "kolory-probe: no values in %s\n", args.empty() ? "" : args[0].c_str());
        return 2;
    }
    const long frameNumber = std::strtol(args[1].c_str(), nullptr, 10);
    std::string picture;
    std::vector<Pixel> pixels;
    for (size_t i = 2; i + 1 < args.size(); i += 2) {
        Pixel p{-1, -1};
        // Catches text after the pair: "12,34" converts two fields and passes, "12,34x" converts
        // three and is refused. Each number is read from at most five characters.
        char end = 0;
        if (args[i] == "--picture") {
            picture = args[i + 1];
        } else if (args[i] == "--at" &&
                   std::sscanf(args[i + 1].c_str(), "%5d,%5d%c", &p.x, &p.y, &end) == 2 &&
                   p.x >= 0 && p.y >= 0) {
            pixels.push_back(p);
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    bool matrix = false;
    // Without --at the whole frame is summed up. headerLine is called here only for what it stores
    // in matrix; its text is not printed.
    if (pixels.empty()) {
        const std::string line = rangeLine(spec, frame, frameNumber);
        headerLine(spec, frame, frameNumber, matrix);
        std::printf("%s\n", line.c_str());
        if (matrix)
            return 1;
        if (!picture.empty() && !writeProbePicture(picture, frame)) {
            std::fprintf(stderr, "kolory-probe: cannot write %s\n", picture.c_str());
            return 2;
        }
        return 0;
    }
    // headerLine must run before the test below, which reads the matrix flag it was given. The
    // line is printed in either case, then a matrix ends with status 1.
    std::printf("%s\n", headerLine(spec, frame, frameNumber, matrix).c_str());
    if (matrix)
        return 1;
    for (Pixel p : pixels)
        std::printf("%s\n", pixelLine(spec, frame, p).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 3) {
        std::fputs(usage, stderr);
        return 2;
    }
    const ProbeSpec spec = parseSpec(args[1]);
    if (args[0] == "rewrite" && args.size() == 4)
        return rewrite(spec, args[2], args[3]);
    if (args[0] == "explain" && args.size() == 3)
        return explain(spec, args[2]);
    // The command and SPEC are cut off, so report finds VALUES at index 0, FRAME at 1 and options
    // from 2.
    if (args[0] == "report")
        return report(spec, {args.begin() + 2, args.end()});
    std::fputs(usage, stderr);
    return 2;
}
