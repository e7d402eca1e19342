// ./grade's report: summary.json, junit.xml, index.html with its images, Gradescope's
// results.json, and the lines for a terminal. The same records give the same bytes.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "report.h"

namespace {

/* The text as valid UTF-8: a byte that starts no character becomes U+FFFD, so that a name
   made of any bytes still makes a file that JSON and XML readers accept. */
std::string validUtf8(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The top bits of the first byte give the length of the character: 0xxxxxxx is 1, 110xxxxx
        // is 2, 1110xxxx is 3 and 11110xxx is 4. Anything else, a continuation byte 10xxxxxx
        // included, gives 0 and is bad at once. So 0xC3, which shifted right by 5 is 6, asks for
        // two bytes.
        const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A character cut short by the end of the text is bad. This test must come before the loop
        // below, which reads text[i + k] only while good holds.
        bool good = length > 0 && i + length <= text.size();
        for (int k = 1; good && k < length; ++k)
            good = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (good) {
            out.append(text, i, length);
            i += length;
        } else {
            // The replacement is U+FFFD in its three UTF-8 bytes. Only one byte is skipped, so
            // what follows a bad start is read afresh: 0xC3 followed by "A" gives U+FFFD and then
            // "A", and the letter is not lost.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::string json(const std::string& text)
{
    std::string out = "\"";
    for (const char ch : validUtf8(text)) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control
        // character in the test c < 0x20; the cast prevents that.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            // The escape takes six characters and a NUL, which fits in eight.
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

/* A name on one line of a terminal: control characters as \xNN. */
std::string oneLine(const std::string& text)
{
    // A name such as "a", newline, "b" comes out as a\x0ab, so it cannot break a report of one
    // line per submission. Bytes from 0x80 up are kept as they are, without the repair that
    // validUtf8 makes; markup relies on this.
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        } else {
            out += ch;
        }
    }
    return out;
}

/* For XML and HTML alike; control characters, which XML forbids, are shown as \xNN. */
std::string markup(const std::string& text)
{
    std::string out;
    // The text is repaired as a whole first, because the loop then sees single bytes. The bytes of
    // a longer character reach oneLine one at a time and come back unchanged, so the character
    // survives.
    for (const char ch : validUtf8(text)) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // Both kinds of quote are escaped, so the result can stand inside an attribute value as
        // well as between tags.
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            // Newlines and tabs are allowed in XML and keep the checker's lines apart in a <pre>.
            // A carriage return is not kept: it shows as \x0d.
            if (ch == '\n' || ch == '\t')
                out += ch;
            else
                out += oneLine(std::string(1, ch));
        }
    }
    return out;
}

// Each line gets its newline, the last one too, so two joined lists can be put end to end with
// nothing between them. An empty list gives "".
std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// One sentence on the whole submission, shared by all the reports. The states that have no score
// to tell return early; whatever is left, "built" above all, falls through to the count, such as
// "2 of 3 frames the same". The time limit is used only for "timeout".
std::string verdictOf(const Submission& s, size_t frameCount, long timeLimit)
{
    if (s.state == "broken")
        return "does not build";
    if (s.state == "missing")
        return "not graded: " + s.why;
    if (s.state == "too-large")
        return "not graded: " + s.why;
    if (s.state == "unfinished")
        return "not graded: the grader stopped on it";
    if (s.state == "timeout")
        return "ran out of time: ended after " + std::to_string(timeLimit) + " s";
    return std::to_string(s.score) + " of " + std::to_string(frameCount) + " frames the same";
}

// The share is text and goes in exactly as it was recorded, with no rounding or reformatting; the
// other numbers are converted here.
std::string frameText(const FrameResult& f)
{
    return "frame " + std::to_string(f.frame) + ": " + f.verdict + ", " + f.share +
           "% of the teapot's pixels beyond the threshold, the largest difference " +
           std::to_string(f.largest) + " at (" + std::to_string(f.x) + ", " +
           std::to_string(f.y) + ")";
}

// Kept in one place so that the page, results.json and the terminal use the same words.
std::string undefinedNote()
{
    return "the checker warns of values left undefined: its pictures may change from run to "
           "run";
}

/* Written beside its place and renamed over it, so that a reader never sees half a file, and
   a symbolic link or anything but a regular file there is left as it was. */
bool writeFile(const std::string& path, const std::string& bytes, std::string& why)
{
    struct stat st {};
    // lstat looks at a symbolic link itself, where stat would follow it to its target. When
    // nothing is there yet the call fails, and the writing goes ahead.
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = path + " is not a regular file; nothing was written there";
        return false;
    }
    // The temporary file is in the same directory as its target, so the rename stays within one
    // file system and replaces the old file in one step.
    const std::string part = path + ".part";
    {
        // The inner block closes the stream before the rename below, so the file is complete when
        // it takes its final name.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << bytes;
        // Flushing here brings out errors that would otherwise stay hidden in the buffer, such as
        // a full disk. A stream that never opened fails this test too.
        if (!out.flush()) {
            why = path + " cannot be written";
            std::remove(part.c_str());
            return false;
        }
    }
    // Until this succeeds the earlier file at the path is untouched; on failure the temporary file
    // is removed.
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        why = path + " cannot be written";
        std::remove(part.c_str());
        return false;
    }
    return true;
}

// Reads the whole picture into memory and hands it to writeFile, so a copy follows the same rules
// as any other file of the report. True means that no write failed, not that there was a picture
// to copy.
bool copyFile(const std::string& from, const std::string& to, std::string& why)
{
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return true;  // a picture that was never made is left out of the page
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return writeFile(to, bytes.str(), why);
}

// The index counts from 0 and is padded to at least six digits: index 4 gives "/000004" after the
// records' directory.
std::string recordDir(const std::string& records, int index)
{
    char number[16];
    std::snprintf(number, sizeof number, "/%06d", index);
    return records + number;
}

// The path of a picture relative to the report's directory. writeReport copies to it and indexHtml
// links to it, so both must take it from here. It is built from the place on the command line,
// counted from 1, and not from the name, so equal names or names with slashes cannot clash: index
// 0 and frame 10 with ".diff" give images/1-10.diff.png.
std::string imageName(int index, long frame, const char* kind)
{
    return "images/" + std::to_string(index + 1) + "-" + std::to_string(frame) + kind + ".png";
}

// Writes the JSON by hand in a fixed order. Text goes through json(), but the shares are put in
// bare so that they are JSON numbers, which means that they must already be written as such.
std::string summaryJson(const Grading& g)
{
    std::ostringstream o;
    o << "{\n  \"reference\": " << json(g.reference) << ",\n  \"frames\": [";
    for (size_t i = 0; i < g.frames.size(); ++i)
        o << (i ? ", " : "") << g.frames[i];
    o << "],\n  \"tolerance\": {\"threshold\": " << g.threshold << ", \"share_percent\": "
      << g.share << "},\n  \"time_limit_seconds\": " << g.timeLimit
      << ",\n  \"submissions\": [";
    for (size_t n = 0; n < g.submissions.size(); ++n) {
        const Submission& s = g.submissions[n];
        // The comma goes before every element but the first, so none trails at the end, which JSON
        // forbids.
        o << (n ? "," : "") << "\n    {\n      \"name\": " << json(s.name)
          << ",\n      \"state\": " << json(s.state)
          << ",\n      \"builds\": " << (s.state == "built" ? "true" : "false")
          << ",\n      \"why\": " << (s.why.empty() ? "null" : json(s.why))
          << ",\n      \"undefined\": " << (s.undefined ? "true" : "false")
          << ",\n      \"blank\": " << (s.blank ? "true" : "false") << ",\n      \"check\": [";
        for (size_t i = 0; i < s.check.size(); ++i)
            o << (i ? ", " : "") << json(s.check[i]);
        // The checker's record is JSON already and goes in as it is; json() would turn it into a
        // string. An empty one becomes null, to keep the document valid.
        o << "],\n      \"checker\": " << (s.checkJson.empty() ? "null" : s.checkJson)
          << ",\n      \"frames\": [";
        for (size_t i = 0; i < s.frames.size(); ++i) {
            const FrameResult& f = s.frames[i];
            o << (i ? "," : "") << "\n        {\"frame\": " << f.frame
              << ", \"verdict\": " << json(f.verdict) << ", \"share_percent\": " << f.share
              << ", \"largest\": " << f.largest << ", \"at\": [" << f.x << ", " << f.y << "]}";
        }
        // The maximum is the number of frames asked for, not of results, so a submission without
        // results still counts against the full number.
        o << (s.frames.empty() ? "" : "\n      ") << "],\n      \"score\": " << s.score
          << ",\n      \"max_score\": " << g.frames.size()
          << ",\n      \"passed\": " << (s.passed(g.frames.size()) ? "true" : "false")
          << "\n    }";
    }
    o << "\n  ]\n}\n";
    return o.str();
}

std::string junitXml(const Grading& g)
{
    // The test cases are gathered in a stream of their own, because the opening tags written
    // before them carry totals that are known only after the loop.
    std::ostringstream cases;
    int tests = 0, failures = 0, errors = 0;
    for (const Submission& s : g.submissions) {
        for (size_t i = 0; i < g.frames.size(); ++i) {
            ++tests;
            cases << "    <testcase classname=\"" << markup(s.name) << "\" name=\"frame "
                  << g.frames[i] << "\">";
            // A submission that was not built counts as an error for each frame: with three
            // frames, one that does not build adds three tests and three errors. A picture that
            // differs is a failure instead, so the two stay apart in the totals.
            if (s.state != "built") {
                ++errors;
                cases << "\n      <error type=\"" << markup(s.state) << "\" message=\""
                      << markup(verdictOf(s, g.frames.size(), g.timeLimit)) << "\">"
                      << markup(joined(s.kolory) + joined(s.check)) << "</error>\n    ";
            } else if (i < s.frames.size() && s.frames[i].verdict != "same") {
                ++failures;
                cases << "\n      <failure type=\"different\" message=\""
                      << markup(frameText(s.frames[i])) << "\"/>\n    ";
            }
            cases << "</testcase>\n";
        }
    }
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"kolory\" tests=\""
      << tests << "\" failures=\"" << failures << "\" errors=\"" << errors << "\">\n"
      << "  <testsuite name=\"" << markup(g.reference) << "\" tests=\"" << tests
      << "\" failures=\"" << failures << "\" errors=\"" << errors << "\">\n"
      << cases.str() << "  </testsuite>\n</testsuites>\n";
    return o.str();
}

/* The ones to look at first: those not graded, then the lowest scores, then the largest
   differences; the command line's order among equals. */
std::vector<const Submission*> byAttention(const Grading& g)
{
    // The pointers lead into g.submissions, so the result may be used only while that list lives
    // unchanged.
    std::vector<const Submission*> order;
    order.reserve(g.submissions.size());
    for (const Submission& s : g.submissions)
        order.push_back(&s);
    // The largest share of any frame, or 0 without frames. It is compared as a number, since as
    // text "9.5" would come after "10.2". Each share must start with a number, or std::stod
    // throws.
    auto worst = [](const Submission* s) {
        double w = 0;
        for (const FrameResult& f : s->frames)
            w = std::max(w, std::stod(f.share));
        return w;
    };
    // The stable sort keeps the command line's order where all three tests tie. Of two built
    // submissions with score 2, one whose worst share is 4.0 comes before one with 0.5.
    std::stable_sort(order.begin(), order.end(), [&](const Submission* a, const Submission* b) {
        const bool ga = a->state == "built", gb = b->state == "built";
        if (ga != gb)
            return !ga;
        if (a->score != b->score)
            return a->score < b->score;
        return worst(a) > worst(b);
    });
    return order;
}

std::string indexHtml(const Grading& g)
{
    std::ostringstream o;
    o << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>kolory: "
      << markup(g.reference) << "</title>\n<style>\n"
      << "body { font-family: sans-serif; margin: 1em; }\n"
      << "table { border-collapse: collapse; }\n"
      << "td, th { border: 1px solid #ccc; padding: 4px; vertical-align: top; }\n"
      << "img { width: 200px; height: 200px; image-rendering: pixelated; }\n"
      << "pre { margin: 0; white-space: pre-wrap; }\n"
      << ".failed { background: #fee; } .passed { background: #efe; }\n</style>\n</head>\n"
      << "<body>\n<h1>" << markup(g.reference) << "</h1>\n<p>Frames " ;
    for (size_t i = 0; i < g.frames.size(); ++i)
        o << (i ? ", " : "") << g.frames[i];
    o << "; a pixel differs beyond " << g.threshold << " of 255, and up to " << g.share
      << "% of the teapot's pixels may. Red: beyond the threshold; blue: within it.</p>\n"
      << "<table>\n<tr><th>submission</th><th>frame</th><th>reference</th><th>submission</th>"
      << "<th>difference</th><th>verdict</th></tr>\n";
    for (const Submission* s : byAttention(g)) {
        const bool passed = s->passed(g.frames.size());
        // The submission's cell spans one row per frame. Without frames it still needs one row,
        // which is filled below by an empty cell across the other five columns.
        const size_t rows = std::max<size_t>(1, s->frames.size());
        o << "<tr class=\"" << (passed ? "passed" : "failed") << "\"><td rowspan=\"" << rows
          << "\"><b>" << markup(s->name) << "</b><br>" << markup(verdictOf(*s, g.frames.size(), g.timeLimit))
          << "<br>score " << s->score << " of " << g.frames.size();
        if (s->undefined)
            o << "<br><i>" << markup(undefinedNote()) << "</i>";
        if (s->blank)
            o << "<br><i>every picture shows only the white background</i>";
        if (!s->kolory.empty())
            o << "<pre>" << markup(joined(s->kolory)) << "</pre>";
        if (!s->check.empty())
            o << "<pre>" << markup(joined(s->check)) << "</pre>";
        o << "</td>";
        if (s->frames.empty())
            o << "<td colspan=\"5\"></td></tr>\n";
        for (size_t i = 0; i < s->frames.size(); ++i) {
            const FrameResult& f = s->frames[i];
            // The first frame continues the row that the submission's cell opened. Later frames
            // open their own: with three frames, rowspan is 3 and the second and third rows hold
            // only the five frame cells.
            if (i)
                o << "<tr class=\"" << (passed ? "passed" : "failed") << "\">";
            o << "<td>" << f.frame << "</td><td><img src=\"images/reference-" << f.frame
              << ".png\" alt=\"reference\"></td><td><img src=\""
              << imageName(s->index, f.frame, "") << "\" alt=\"submission\"></td><td><img src=\""
              << imageName(s->index, f.frame, ".diff") << "\" alt=\"difference\"></td><td>"
              << markup(f.verdict) << "<br>" << f.share << "% beyond<br>largest " << f.largest
              << " at (" << f.x << ", " << f.y << ")</td></tr>\n";
        }
    }
    o << "</table>\n</body>\n</html>\n";
    return o.str();
}

std::string gradescopeJson(const Grading& g)
{
    // Only the first submission is reported, and there must be one: front() on an empty list is
    // undefined.
    const Submission& s = g.submissions.front();
    std::ostringstream o;
    // The verdict comes first, then the note on undefined values, then the lines of kolory and the
    // checker, each part only if there is something to say.
    std::string output = verdictOf(s, g.frames.size(), g.timeLimit);
    if (s.undefined)
        output += "; " + undefinedNote();
    if (!s.kolory.empty() || !s.check.empty())
        output += "\n" + joined(s.kolory) + joined(s.check);
    o << "{\n  \"score\": " << s.score << ",\n  \"max_score\": " << g.frames.size()
      << ",\n  \"output\": " << json(output) << ",\n  \"tests\": [";
    for (size_t i = 0; i < g.frames.size(); ++i) {
        // The i-th result belongs to the i-th frame asked for. A frame without a result scores 0,
        // and its text gives the submission's verdict instead, such as "frame 10: does not build".
        const bool same = i < s.frames.size() && s.frames[i].verdict == "same";
        const std::string text = i < s.frames.size() ? frameText(s.frames[i])
                                                     : "frame " + std::to_string(g.frames[i]) +
                                                           ": " + verdictOf(s, g.frames.size(), g.timeLimit);
        o << (i ? "," : "") << "\n    {\"name\": " << json("frame " + std::to_string(g.frames[i]))
          << ", \"score\": " << (same ? 1 : 0) << ", \"max_score\": 1, \"status\": "
          << (same ? "\"passed\"" : "\"failed\"") << ", \"output\": " << json(text) << "}";
    }
    o << "\n  ]\n}\n";
    return o.str();
}

}  // namespace

// The pictures go first and the files that name them after, so index.html is not replaced before
// its images are in place. The first failure ends the work with its reason in `why`; files written
// before it stay. The directory `dir` must exist, as only images/ is made here.
bool writeReport(const Grading& g, const std::string& records, const std::string& dir,
                 bool gradescope, std::string& why)
{
    const std::string images = dir + "/images";
    struct stat st {};
    // If something is there, it must be a real directory: with lstat a symbolic link to one is
    // refused. If nothing is there, mkdir has to succeed.
    if (lstat(images.c_str(), &st) == 0 ? !S_ISDIR(st.st_mode) : mkdir(images.c_str(), 0777) != 0) {
        why = images + " is not a directory that can be written";
        return false;
    }
    for (const long frame : g.frames)
        if (!copyFile(records + "/reference/" + std::to_string(frame) + ".png",
                      images + "/reference-" + std::to_string(frame) + ".png", why))
            return false;
    for (const Submission& s : g.submissions) {
        for (const FrameResult& f : s.frames) {
            // The common start of both names, such as 000000/10 under the records, to which .png
            // and .diff.png are added.
            const std::string from = recordDir(records, s.index) + "/" + std::to_string(f.frame);
            if (!copyFile(from + ".png", dir + "/" + imageName(s.index, f.frame, ""), why) ||
                !copyFile(from + ".diff.png", dir + "/" + imageName(s.index, f.frame, ".diff"),
                          why))
                return false;
        }
    }
    // The chain stops at the first file that fails, so `why` tells of that one. Without
    // `gradescope` the last part is true and results.json is not touched.
    return writeFile(dir + "/summary.json", summaryJson(g), why) &&
           writeFile(dir + "/junit.xml", junitXml(g), why) &&
           writeFile(dir + "/index.html", indexHtml(g), why) &&
           (!gradescope || writeFile(dir + "/results.json", gradescopeJson(g), why));
}

void printSummary(const Grading& g)
{
    int passed = 0;
    for (const Submission& s : g.submissions) {
        // The bool adds 1 for a submission that was built and has every frame the same, and 0
        // otherwise.
        passed += s.passed(g.frames.size());
        std::string line = oneLine(s.name) + ": " + verdictOf(s, g.frames.size(), g.timeLimit);
        for (const FrameResult& f : s.frames)
            if (f.verdict != "same")
                line += "; frame " + std::to_string(f.frame) + " differs (" + f.share + "%)";
        if (s.undefined)
            line += "; " + undefinedNote();
        // The line is passed as an argument and not as the format, because it may hold percent
        // signs, from the shares or from a name.
        std::printf("%s; score %d of %zu\n", line.c_str(), s.score, g.frames.size());
    }
    std::printf("grade: %d of %zu submissions passed\n", passed, g.submissions.size());
}
