// Driver logs of Mesa, NVIDIA and AMD/Intel, written again in the compilers' FILE:LINE:COLUMN form.
#include "diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "remedy.h"

namespace {

/* One line of a shader's information log, as the driver wrote it. */
struct LogLine {
    bool understood = false;  // false: the line goes out unchanged after the file's name
    int line = 0;
    int column = 0;  // 0 when the driver names none
    bool columnAfterPreprocessor = false;
    Severity severity = Severity::Note;
    std::string message;
};

/* Reads the text of a log line from left to right; each step moves on only when it matches. */
struct Reader {
    explicit Reader(const std::string& line) : text(line) {}

    const std::string& text;
    size_t at = 0;

    bool literal(const char* word)
    {
        std::string w = word;
        if (text.compare(at, w.size(), w) != 0)
            return false;
        at += w.size();
        return true;
    }
    size_t digitsEnd() const
    {
        size_t end = at;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        return end;
    }
    /* A number of one to MAXDIGITS digits, so that it always fits an int. */
    bool number(int* value, size_t maxDigits = 9)
    {
        size_t end = digitsEnd();
        if (end == at || end - at > maxDigits)
            return false;
        *value = std::stoi(text.substr(at, end - at));
        at = end;
        return true;
    }
    bool anyNumber()
    {
        size_t end = digitsEnd();
        bool found = end > at;
        at = end;
        return found;
    }
    /* The driver's word for an error or a warning, read as the severity. */
    bool severity(const char* error, const char* warning, Severity* out)
    {
        if (literal(error))
            *out = Severity::Error;
        else if (literal(warning))
            *out = Severity::Warning;
        else
            return false;
        return true;
    }
    std::string rest() const { return text.substr(at); }
};

bool parseMesa(const std::string& text, LogLine& parsed)
{
    // 0:LINE(COLUMN): error: ...; its preprocessor counts columns on the file itself.
    Reader r{text};
    if (!(r.anyNumber() && r.literal(":") && r.number(&parsed.line) && r.literal("(") &&
          r.number(&parsed.column) && r.literal("): ")))
        return false;
    parsed.columnAfterPreprocessor = !r.literal("preprocessor ");
    if (!r.severity("error: ", "warning: ", &parsed.severity))
        return false;
    parsed.message = r.rest();
    return true;
}

bool parseNvidia(const std::string& text, LogLine& parsed)
{
    // 0(LINE) : error C1008: ...
    Reader r{text};
    if (!(r.anyNumber() && r.literal("(") && r.number(&parsed.line) && r.literal(")")))
        return false;
    r.literal(" ");
    if (!r.literal(": "))
        return false;
    r.literal("fatal ");
    if (!r.severity("error ", "warning ", &parsed.severity))
        return false;
    size_t code = r.at;
    if (!(r.literal("C") && r.anyNumber() && r.literal(": ")))
        return false;
    parsed.message = text.substr(code);
    return true;
}

bool parseAmdIntel(const std::string& text, LogLine& parsed)
{
    // ERROR: 0:LINE: ...
    Reader r{text};
    if (!r.severity("ERROR: ", "WARNING: ", &parsed.severity))
        return false;
    if (!(r.anyNumber() && r.literal(":") && r.number(&parsed.line) && r.literal(": ")))
        return false;
    parsed.message = r.rest();
    return true;
}

LogLine parseLogLine(const std::string& text)
{
    LogLine parsed;
    parsed.understood = parseMesa(text, parsed) || parseNvidia(text, parsed) ||
                        parseAmdIntel(text, parsed);
    if (!parsed.understood)
        parsed = LogLine{};
    return parsed;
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

bool isControl(char c)
{
    return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
}

/* A control character as clang shows it, never sent raw to the terminal. */
std::string escapedControl(char c)
{
    char shown[16];
    std::snprintf(shown, sizeof shown, "<U+%04X>", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return shown;
}

}  // namespace

std::string escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        out += isControl(c) ? escapedControl(c) : std::string(1, c);
    return out;
}

namespace {

/* The caret under the character at `column`, indented with the line's own tabs. */
std::string caretLine(const std::string& sourceLine, int column)
{
    std::string caret;
    // A byte order mark takes no place on the screen.
    size_t start = sourceLine.compare(0, 3, "\xEF\xBB\xBF") == 0 && column > 3 ? 3 : 0;
    for (size_t i = start; i + 1 < static_cast<size_t>(column); ++i) {
        char c = i < sourceLine.size() ? sourceLine[i] : ' ';
        if (isControl(c))
            caret.append(escapedControl(c).size(), ' ');
        // A character of several UTF-8 bytes takes one place on the screen.
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            caret += c == '\t' ? '\t' : ' ';
    }
    return caret + "^";
}

/* Writes the diagnostics in order, each source line once for the messages at one place. */
struct Writer {
    std::string out;
    const Source* shownFile = nullptr;
    int shownLine = 0, shownColumn = 0;

    void place(const Source& file, int line, int column, Severity severity,
               const std::string& message)
    {
        out.append(escaped(file.path)).append(":").append(std::to_string(line)).append(":")
            .append(std::to_string(column)).append(": ").append(severityWord(severity)).append(": ").append(escaped(message)).append("\n");
        bool inSource = line > 0 && line <= static_cast<int>(file.lines.size());
        // Mesa lists the candidates of a call each on a line at the same place: one source
        // line for them all.
        if (!inSource || (&file == shownFile && line == shownLine && column == shownColumn))
            return;
        const std::string& sourceLine = file.lines[line - 1];
        out.append(escaped(sourceLine)).append("\n");
        out.append(caretLine(sourceLine, column)).append("\n");
        shownFile = &file;
        shownLine = line;
        shownColumn = column;
    }

    void write(const Diagnostic& d)
    {
        place(*d.file, d.line, d.column, d.severity, d.message);
        for (const Note& note : d.notes)
            place(*note.file, note.line, note.column, Severity::Note, note.text);
    }
};

/* The column of the first character of LINE that is not blank, 1 when it has none. */
int firstColumn(const Source& file, int line)
{
    if (line < 1 || line > static_cast<int>(file.lines.size()))
        return 1;
    const std::string& text = file.lines[line - 1];
    size_t at = text.find_first_not_of(" \t\v\f");
    return at == std::string::npos ? 1 : static_cast<int>(at) + 1;
}

/* Every diagnostic and note at a line and a column, as the tools that read them want: a
   message that names no place is at the start of its file, one that names only a line at
   its first character. */
void placeEverywhere(std::vector<Diagnostic>& diagnostics)
{
    for (Diagnostic& d : diagnostics) {
        if (d.line < 1)
            d.line = d.column = 1;
        else if (d.column < 1)
            d.column = firstColumn(*d.file, d.line);
        for (Note& note : d.notes) {
            if (note.line < 1) {
                note.line = note.file == d.file ? d.line : 1;
                note.column = note.file == d.file ? d.column : 1;
            } else if (note.column < 1) {
                note.column = firstColumn(*note.file, note.line);
            }
        }
    }
}

/* The lines that a #line directive renumbers: Mesa numbers the line after `#line N` N + 1,
   as GLSL 1.10 says. */
struct Renumbering {
    int after = 0;   // the directive's own line in the file
    int number = 0;  // N: the next line is N + 1
};

std::vector<Renumbering> renumberings(const Source& file)
{
    std::vector<Renumbering> found;
    for (const Token& token : file.tokens) {
        if (token.kind != TokenKind::Directive || token.text != "#line")
            continue;
        const std::string& text = file.lines[token.line - 1];
        size_t at = text.find("line", static_cast<size_t>(token.column) - 1) + 4;
        size_t digits = text.find_first_not_of(" \t", at);
        size_t end = digits == std::string::npos ? digits : text.find_first_not_of("0123456789", digits);
        size_t length = (end == std::string::npos ? text.size() : end) - digits;
        if (digits != std::string::npos && length > 0 && length <= 9)
            found.push_back({token.line, std::stoi(text.substr(digits, length))});
    }
    return found;
}

/* The line of the file that the driver calls LINE, counted again across the #line
   directives; LINE itself before the first one, or when no part of the file has it. */
int fileLine(const std::vector<Renumbering>& renumbered, int lines, int line)
{
    for (size_t i = renumbered.size(); i-- > 0;) {
        long inFile = static_cast<long>(renumbered[i].after) + line - renumbered[i].number;
        long partEnd = i + 1 < renumbered.size() ? renumbered[i + 1].after : lines;
        if (inFile > renumbered[i].after && inFile <= partEnd)
            return static_cast<int>(inFile);
    }
    return line;
}

}  // namespace

std::vector<Diagnostic> compileDiagnostics(const Source& own, const Source& pair,
                                           const std::string& log, bool everyLine)
{
    std::vector<Diagnostic> entries;
    const std::vector<Renumbering> renumbered = renumberings(own);
    // What each file declares, read once: a log may hold thousands of diagnostics.
    const Structure mine = readStructure(own), theirs = readStructure(pair);
    for (const std::string& text : splitLines(log)) {
        if (text.empty())
            continue;
        LogLine entry = parseLogLine(text);
        // A line not understood is a note at the start of the file, its text the message.
        Diagnostic d{&own, 0, 0, entry.understood ? entry.severity : Severity::Note,
                     entry.understood ? entry.message : text, {}};
        if (entry.understood && entry.line >= 1) {
            d.line = fileLine(renumbered, static_cast<int>(own.lines.size()), entry.line);
            d.column = entry.column;
            bool inSource = d.line <= static_cast<int>(own.lines.size());
            if (inSource && d.column > 0 && entry.columnAfterPreprocessor)
                d.column = sourceColumn(own.lines[d.line - 1], d.column);
        }
        if (entry.understood)
            placeAndAdvise(d, own, pair, mine, theirs);
        // The notes come after the candidates of a call, which Mesa lists indented at its place.
        if (!entries.empty() && d.message.compare(0, 1, " ") == 0 && entry.understood &&
            entries.back().line == d.line && entries.back().column == d.column)
            std::swap(d.notes, entries.back().notes);
        entries.push_back(d);
    }
    if (!everyLine)
        foldFollowers(entries, own, mine);
    std::vector<Diagnostic> all = profileDiagnostic(entries, own);
    for (const Diagnostic& d : entries) {
        if (!d.folded)
            all.push_back(d);
    }
    placeEverywhere(all);
    return all;
}

std::vector<Diagnostic> linkDiagnostics(const Source& vertex, const Source& fragment,
                                        const std::string& log)
{
    std::vector<Diagnostic> all;
    std::vector<std::string> seen;
    const std::string error = "error: ", warning = "warning: ";
    for (std::string text : splitLines(log)) {
        // Mesa ends each message with a '.' that it prints at the start of the next line,
        // and may give the same message several times.
        text.erase(0, text.find_first_not_of('.'));
        text.erase(text.find_last_not_of(" \t") + 1);
        if (text.empty() || std::find(seen.begin(), seen.end(), text) != seen.end())
            continue;
        seen.push_back(text);
        std::vector<Diagnostic> placed;
        if (text.compare(0, error.size(), error) == 0) {
            std::string message = text.substr(error.size());
            placed = placeLinkMessage(message, vertex, fragment);
            // Naming nothing found in the files, it stands at the start of the pair.
            if (placed.empty())
                placed.push_back(Diagnostic{&vertex, 1, 1, Severity::Error, "cannot link: " + message, {}});
        } else if (text.compare(0, warning.size(), warning) == 0) {
            // A fault that the driver lets pass, as a varying that a later #version reads as
            // 'in' and nothing writes: placed as its error would be, and still a warning.
            std::string message = text.substr(warning.size());
            placed = placeLinkMessage(message, vertex, fragment);
            for (Diagnostic& d : placed) {
                d.severity = Severity::Warning;
                d.message = message;
            }
            if (placed.empty())
                placed.push_back(Diagnostic{&vertex, 1, 1, Severity::Warning, message, {}});
        } else {
            placed.push_back(Diagnostic{&vertex, 1, 1, Severity::Note, text, {}});
        }
        all.insert(all.end(), placed.begin(), placed.end());
    }
    placeEverywhere(all);
    return all;
}

std::string diagnosticsText(const std::vector<Diagnostic>& diagnostics)
{
    Writer writer;
    for (const Diagnostic& d : diagnostics)
        writer.write(d);
    return writer.out;
}

std::string formatCompileLog(const ShaderText& shader, const ShaderText& other,
                             const std::string& log, bool everyLine)
{
    Source own = readSource(shader.path, shader.text, shader.vertex);
    Source pair = readSource(other.path, other.text, other.vertex);
    return diagnosticsText(compileDiagnostics(own, pair, log, everyLine));
}

std::string formatLinkLog(const ShaderText& vert, const ShaderText& frag, const std::string& log)
{
    Source vertex = readSource(vert.path, vert.text, true);
    Source fragment = readSource(frag.path, frag.text, false);
    return diagnosticsText(linkDiagnostics(vertex, fragment, log));
}
