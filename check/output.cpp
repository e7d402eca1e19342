// The checker's report in the forms that tools read: JSON of its own, and SARIF 2.1.0.
#include "output.h"

#include <cstdio>

#include "diagnostics.h"

namespace {

/* The length of the UTF-8 sequence that starts at AT, 0 when it is not a valid one. */
size_t utf8Length(const std::string& text, size_t at)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char c = byte(at);
    // The first byte alone fixes the length. 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1
    // could only start overlong forms, and 0xF5 and above lie past U+10FFFF, so these give 0.
    size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    // A sequence cut off by the end of the text is invalid. This test also keeps the reads of
    // later bytes below within the string.
    if (length == 0 || at + length > text.size())
        return 0;
    // Continuation bytes have the bits 10xxxxxx: in 0xC3 0x28 the second gives 0x28 & 0xC0 = 0, so
    // the pair is refused.
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    }
    // Overlong forms, surrogates and code points above U+10FFFF.
    if ((c == 0xE0 && byte(at + 1) < 0xA0) || (c == 0xED && byte(at + 1) > 0x9F) ||
        (c == 0xF0 && byte(at + 1) < 0x90) || (c == 0xF4 && byte(at + 1) > 0x8F))
        return 0;
    return length;
}

/* TEXT as a JSON string. A file may hold any bytes, and JSON is UTF-8: a byte that is not
   part of a valid sequence becomes U+FFFD. */
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = utf8Length(text, i);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else if (length == 0) {
            // Only one byte is given up, then reading starts again at the next. 0xC3 followed by
            // "(" becomes U+FFFD and "(", so the good character is kept.
            out += "\\ufffd";
            i += 1;
            continue;
        } else {
            out.append(text, i, length);
            i += length;
            continue;
        }
        // Reached by the branches that escape one byte; the two that set their own step have
        // continued already.
        ++i;
    }
    return out + "\"";
}

/* A path as a URI reference: relative ones stay relative, to the directory of the call. */
std::string uri(const std::string& path)
{
    std::string out = !path.empty() && path[0] == '/' ? "file://" : "";
    for (char c : path) {
        unsigned char u = static_cast<unsigned char>(c);
        // The characters a URI may hold unescaped, and the slash between directories. Everything
        // else is escaped byte by byte, so a two-byte UTF-8 letter becomes two escapes.
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", u);
            out += escape;
        }
    }
    return out;
}

/* A byte column of LINE in FILE as SARIF counts it here, in code points. */
int codePointColumn(const Source& file, int line, int column)
{
    // A fix may insert below the last line, where there is no text to count; its column is passed
    // on as it is.
    if (line < 1 || line > static_cast<int>(file.lines.size()))
        return column;
    const std::string& text = file.lines[line - 1];
    int points = 1;
    // Counts the bytes before the column that start a code point. In "é x", whose bytes are C3 A9
    // 20 78, the x at byte column 4 becomes column 3. Columns past the end of the line count one
    // each.
    for (size_t i = 0; i + 1 < static_cast<size_t>(column); ++i) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++points;
    }
    return points;
}

// Members without braces, so that a diagnostic and a note can each put them into an object of
// their own. The column stays in bytes here, unlike in SARIF.
std::string place(const std::string& path, int line, int column)
{
    return "\"file\": " + quoted(path) + ", \"line\": " + std::to_string(line) +
           ", \"column\": " + std::to_string(column);
}

// A fix names no file: its positions belong to the file of the note that carries it. One line
// number is enough because a fix does not span lines, and endColumn is the first column after the
// replaced text.
std::string jsonFixes(const std::vector<Fix>& fixes)
{
    std::string out = "[";
    for (size_t i = 0; i < fixes.size(); ++i) {
        const Fix& fix = fixes[i];
        out += (i ? ", " : "") + std::string("{\"line\": ") + std::to_string(fix.line) +
               ", \"column\": " + std::to_string(fix.column) +
               ", \"endColumn\": " + std::to_string(fix.endColumn) +
               ", \"text\": " + quoted(fix.text) + "}";
    }
    return out + "]";
}

// The file pointers of the diagnostic and of its notes must be set, since both are read without a
// test.
std::string jsonDiagnostic(const Diagnostic& d)
{
    std::string out = "{" + place(d.file->path, d.line, d.column) +
                      ", \"severity\": " + quoted(severityWord(d.severity)) +
                      ", \"message\": " + quoted(d.message) + ", \"notes\": [";
    for (size_t i = 0; i < d.notes.size(); ++i) {
        const Note& note = d.notes[i];
        out += (i ? ", " : "") + std::string("{") + place(note.file->path, note.line, note.column) +
               ", \"message\": " + quoted(note.text) + ", \"fixes\": " + jsonFixes(note.fixes) +
               "}";
    }
    return out + "]}";
}

// The first and last characters must stay the braces of the outer object: sarifResult inserts
// further members just inside them.
std::string sarifLocation(const Source& file, int line, int column)
{
    return "{\"physicalLocation\": {\"artifactLocation\": {\"uri\": " + quoted(uri(file.path)) +
           "}, \"region\": {\"startLine\": " + std::to_string(line) + ", \"startColumn\": " +
           std::to_string(codePointColumn(file, line, column)) + "}}}";
}

// All fixes of a note go into one change, as replacements in the note's file. An insertion has
// equal start and end columns, so its deleted region is empty.
std::string sarifFix(const Note& note)
{
    std::string replacements;
    for (const Fix& fix : note.fixes) {
        replacements += (replacements.empty() ? "" : ", ") +
                        std::string("{\"deletedRegion\": {\"startLine\": ") +
                        std::to_string(fix.line) + ", \"startColumn\": " +
                        std::to_string(codePointColumn(*note.file, fix.line, fix.column)) +
                        ", \"endLine\": " + std::to_string(fix.line) + ", \"endColumn\": " +
                        std::to_string(codePointColumn(*note.file, fix.line, fix.endColumn)) +
                        "}, \"insertedContent\": {\"text\": " + quoted(fix.text) + "}}";
    }
    return "{\"description\": {\"text\": " + quoted(note.text) +
           "}, \"artifactChanges\": [{\"artifactLocation\": {\"uri\": " +
           quoted(uri(note.file->path)) + "}, \"replacements\": [" + replacements + "]}]}";
}

/* What a result is about, as SARIF wants every result to say: the stage of the build that
   the driver's message comes from, or the checker's own fault. */
const char* ruleOf(const Diagnostic& d)
{
    // Only a prefix at position 0 counts. These prefixes are tested before the severity, so their
    // wording must stay the same as where the messages are made.
    auto startsWith = [&](const char* prefix) { return d.message.rfind(prefix, 0) == 0; };
    if (startsWith("cannot read: "))
        return "unreadable-file";
    if (startsWith("cannot check: "))
        return "driver-crash";
    if (startsWith("cannot link: "))
        return "link";
    return d.severity == Severity::Warning ? "compile-warning" : d.severity == Severity::Note ? "driver-note"
                                                                                : "compile";
}

std::string sarifResult(const Diagnostic& d)
{
    std::string related, fixes;
    for (size_t i = 0; i < d.notes.size(); ++i) {
        const Note& note = d.notes[i];
        std::string location = sarifLocation(*note.file, note.line, note.column);
        // Position 1 is just behind the opening brace. The index serves as an id that is unique
        // within this result.
        location.insert(1, "\"id\": " + std::to_string(i) + ", ");
        // The message goes in before the last brace, beside the physical location.
        location.insert(location.size() - 1, ", \"message\": {\"text\": " + quoted(note.text) + "}");
        related += (i ? ", " : "") + location;
        // Each note becomes a related location, but only one with fixes is also offered as a fix.
        if (!note.fixes.empty())
            fixes += (fixes.empty() ? "" : ", ") + sarifFix(note);
    }
    std::string out = "{\"ruleId\": \"" + std::string(ruleOf(d)) + "\", \"level\": " +
                      quoted(severityWord(d.severity)) + ", \"message\": {\"text\": " +
                      quoted(d.message) + "}, \"locations\": [" +
                      sarifLocation(*d.file, d.line, d.column) + "]";
    if (!related.empty())
        out += ", \"relatedLocations\": [" + related + "]";
    if (!fixes.empty())
        out += ", \"fixes\": [" + fixes + "]";
    return out + "}";
}

}  // namespace

// Leaves an array open: the parts from pairReport go into it, and reportEnd with the same format
// closes it. The columnKind given here is what codePointColumn counts in, so the two must change
// together.
std::string reportStart(Format format)
{
    if (format == Format::Json)
        return std::string("{\"tool\": \"kolory-check\", \"version\": ") + quoted(KOLORY_VERSION) +
               ", \"pairs\": [\n";
    if (format == Format::Sarif)
        return std::string("{\"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\", "
                           "\"version\": \"2.1.0\", \"runs\": [{\"tool\": {\"driver\": "
                           "{\"name\": \"kolory-check\", \"version\": ") +
               quoted(KOLORY_VERSION) +
               "}}, \"columnKind\": \"unicodeCodePoints\", \"results\": [\n";
    return "";
}

std::string reportEnd(Format format)
{
    if (format == Format::Json)
        return "\n]}\n";
    if (format == Format::Sarif)
        return "\n]}]}\n";
    return "";
}

// For SARIF the results of all pairs share one array, so DIR and the verdict do not appear there.
std::string pairReport(Format format, const std::string& dir, const char* verdict,
                       const std::vector<Diagnostic>& diagnostics, bool first)
{
    if (format == Format::Text)
        return diagnosticsText(diagnostics);
    std::string out;
    for (const Diagnostic& d : diagnostics) {
        std::string one = format == Format::Json ? jsonDiagnostic(d) : sarifResult(d);
        out += (out.empty() ? "" : ",\n") + one;
    }
    // A pair without diagnostics adds nothing, not even a separator. FIRST must therefore hold
    // until some result has been written, or the array would begin with a comma.
    if (format == Format::Sarif)
        return out.empty() || first ? out : ",\n" + out;
    // In JSON each pair gets an object, also one without diagnostics. The verdict is put between
    // quotes unescaped, so it must be a plain word.
    return std::string(first ? "" : ",\n") + "{\"directory\": " + quoted(dir.empty() ? "." : dir) +
           ", \"verdict\": \"" + verdict + "\", \"diagnostics\": [" +
           (out.empty() ? "" : "\n" + out) + "]}";
}
