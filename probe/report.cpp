// What kolory-probe says about a frame's values: the lines of --at and of the range, and the
// picture of the value beside the frame.
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "png_file.h"

namespace {

// The order matters: typeName uses a Kind's number as an index into its two tables of names.
enum class Kind : std::uint8_t { None, Float, Int, Bool, Matrix };

// The default, None with no components, stands for "no type found"; a loop over its components
// then does nothing.
struct ValueType {
    Kind kind = Kind::None;
    int components = 0;
};

/* What the copy's overloads noted (rewrite.cpp): 1-4 floats, 11-14 ints, 21-24 bools, 32-34
   matrices. A vertex expression's note is interpolated, so it is rounded. */
ValueType typeOf(float code)
{
    // Codes outside the four groups, such as 0, 7 or 31, leave t at None. The tens give the kind
    // and the units the size: 13 becomes an Int of 3 components, and 12.9998 rounds to the same.
    const long c = std::lround(code);
    ValueType t;
    if (c >= 1 && c <= 4)
        t = {Kind::Float, static_cast<int>(c)};
    else if (c >= 11 && c <= 14)
        t = {Kind::Int, static_cast<int>(c - 10)};
    else if (c >= 21 && c <= 24)
        t = {Kind::Bool, static_cast<int>(c - 20)};
    else if (c >= 32 && c <= 34)
        t = {Kind::Matrix, static_cast<int>(c - 30)};
    return t;
}

// Callers rule out None first, since it has no name here. A matrix returns before the tables are
// read, so its entries there only keep the indices in step with Kind.
std::string typeName(ValueType t)
{
    static const char* const scalars[] = {"", "float", "int", "bool", ""};
    static const char* const prefixes[] = {"", "", "i", "b", ""};
    const int k = static_cast<int>(t.kind);
    if (t.kind == Kind::Matrix)
        return "mat" + std::to_string(t.components);
    if (t.components == 1)
        return scalars[k];
    return std::string(prefixes[k]) + "vec" + std::to_string(t.components);
}

// Four floats a pixel, as main's last lines in the copy write them: 0 is 1 for a fragment that ran
// to its end, 1 the type's code, 2 the share that reached the place, 3 is 1 where there was a
// fragment at all.
const float* markerAt(const ProbeFrame& f, size_t i)
{
    return &f.marker[i * 4];
}

bool drawn(const ProbeFrame& f, size_t i)
{
    return markerAt(f, i)[0] > 0.5f;
}

/* How much of the place asked for ran for the pixel's fragment: 1 all, 0 none; for a vertex
   line, the share of the triangle's corners that ran it, interpolated. */
float reached(const ProbeFrame& f, size_t i)
{
    return markerAt(f, i)[2];
}

// The small threshold also keeps frameType from dividing by a share of zero, or by one so near it
// that the quotient means nothing.
bool showsValue(const ProbeFrame& f, size_t i)
{
    return drawn(f, i) && reached(f, i) > 0.0001f;
}

/* The value's type, from a pixel whose fragment reached the place wholly: in a triangle whose
   corners did not all reach a vertex line, the type's note is interpolated with their 0. */
ValueType frameType(const ProbeFrame& f)
{
    // One wholly reached pixel is enough to answer for the frame, so the scan stops at the first.
    // Only a frame without one is read to its end, and then the first partly reached pixel that
    // gave a type decides.
    const size_t pixels = static_cast<size_t>(f.width) * f.height;
    ValueType partly;
    for (size_t i = 0; i < pixels; ++i) {
        if (!showsValue(f, i) || typeOf(markerAt(f, i)[1]).kind == Kind::None)
            continue;
        if (reached(f, i) >= 0.9999f)
            return typeOf(markerAt(f, i)[1]);
        // The note and the share are interpolated with the same weights, so their quotient is the
        // note of the corners that ran. A vec4's 4 at a share of 0.5 arrives as 2, and 2 / 0.5
        // gives 4 again.
        if (partly.kind == Kind::None)
            partly = typeOf(markerAt(f, i)[1] / reached(f, i));
    }
    return partly;
}

std::string pixelText(Pixel p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// In the fragment shader a bool was carried out as exactly 1 or 0, so the word can be restored.
// For kolor.vert the number itself is given, such as 0.25 near a corner where it was false.
std::string componentText(const ProbeSpec& spec, ValueType t, float v)
{
    // A vertex's bool reaches the pixel interpolated, as a float like any other.
    if (t.kind == Kind::Bool && spec.file == "kolor.frag")
        return v > 0.5f ? "true" : "false";
    return floatText(v);
}

// A single component stands bare, as 0.5; more are written as the shader would build them, as
// vec3(0.5, 1, 0) or bvec2(true, false).
std::string valueText(const ProbeSpec& spec, ValueType t, const float* v)
{
    if (t.components == 1)
        return componentText(spec, t, v[0]);
    std::string text = typeName(t) + "(";
    for (int c = 0; c < t.components; ++c)
        text += (c ? ", " : "") + componentText(spec, t, v[c]);
    return text + ")";
}

const char* const componentNames[] = {"x", "y", "z", "w"};

// While `any` is false the zeros in low and high are only fillers and must not be read as a range.
struct Range {
    float low = 0, high = 0;
    Pixel lowAt{0, 0}, highAt{0, 0};
    bool any = false;
};

// `shown` includes the pixels counted in `notFinite`, but not those in `partly`. rangeLine's
// wording depends on this.
struct Ranges {
    Range component[4];
    long shown = 0, notFinite = 0;
    long partly = 0;  // pixels of triangles only some of whose corners ran a vertex line
};

Ranges rangesOf(const ProbeFrame& f, ValueType t)
{
    Ranges r;
    for (std::uint32_t y = 0; y < f.height; ++y) {
        for (std::uint32_t x = 0; x < f.width; ++x) {
            const size_t i = static_cast<size_t>(y) * f.width + x;
            if (!showsValue(f, i))
                continue;
            // Such a value is mixed with the 0 of the other corners: no value of the shader's.
            if (reached(f, i) < 0.9999f) {
                ++r.partly;
                continue;
            }
            ++r.shown;
            const float* v = &f.value[i * 4];
            // One NaN or infinite component takes the whole pixel out, so the ranges of all
            // components cover the same pixels.
            bool finite = true;
            for (int c = 0; c < t.components; ++c)
                finite = finite && std::isfinite(v[c]);
            if (!finite) {
                ++r.notFinite;
                continue;
            }
            const Pixel p{static_cast<int>(x), static_cast<int>(y)};
            for (int c = 0; c < t.components; ++c) {
                Range& range = r.component[c];
                // `any` is set only after both tests, so the first pixel becomes both ends. The
                // strict comparisons then keep the earliest pixel, by rows from the top, when
                // several share the lowest or highest value.
                if (!range.any || v[c] < range.low) {
                    range.low = v[c];
                    range.lowAt = p;
                }
                if (!range.any || v[c] > range.high) {
                    range.high = v[c];
                    range.highAt = p;
                }
                range.any = true;
            }
        }
    }
    return r;
}

// Comparing bits rather than values makes the text keep the sign of a zero, which == would not
// tell apart. The copy through memcpy is the defined way to read a float's bits.
std::uint32_t bitsOf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

std::string floatText(float value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "infinity" : "-infinity";
    char text[32];
    // The shortest text that reads back wins: 0.1f succeeds at one digit. The loop tries up to
    // eight and then leaves digits at 9 untested, because nine significant digits are enough for
    // every float.
    int digits = 1;
    for (; digits < 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (bitsOf(std::strtof(text, nullptr)) == bitsOf(value))
            break;
    }
    // A whole number below a billion keeps all its digits: 200, not 2e+02.
    const double size = std::fabs(static_cast<double>(value));
    // 200 reads back from one digit, but %g would print that with an exponent. log10(200) is about
    // 2.3, so floor plus one asks for 3 digits. The max keeps digits that a fraction needs: 1234.5
    // stays at 5, not 4.
    if (size >= 1 && size < 1e9)
        digits = std::max(digits, static_cast<int>(std::floor(std::log10(size))) + 1);
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    return text;
}

std::string headerLine(const ProbeSpec& spec, const ProbeFrame& frame, long frameNumber,
                       bool& matrix)
{
    const ValueType t = frameType(frame);
    // Set before any return, so the caller's variable needs no value beforehand. rangeLine relies
    // on it to know that the line is already complete.
    matrix = t.kind == Kind::Matrix;
    std::string line = "probe: " + spec.expression;
    if (t.kind == Kind::None)
        return line + ", " + describePlace(spec) + ", frame " + std::to_string(frameNumber) +
               ": no pixel shows it";
    const std::string name = typeName(t);
    // "int" and the ivec names are the ones that begin with i and take "an".
    line += std::string(name[0] == 'i' ? ", an " : ", a ") + name;
    if (matrix)
        return line + ", which the probe does not show: probe one column, as (" +
               spec.expression + ")[0]";
    line += ", " + describePlace(spec) + ", frame " + std::to_string(frameNumber);
    if (t.kind == Kind::Int)
        line += "; its ints carried out as floats";
    if (t.kind == Kind::Bool && spec.file == "kolor.frag")
        line += "; its bools carried out as 1 and 0";
    if (spec.file == "kolor.vert") {
        line += "; handed on to each pixel as a varying is, interpolated between the corners "
                "of its triangle";
        // None and Matrix have returned by now, so what is not Float or Int here is Bool.
        if (t.kind != Kind::Float)
            line += std::string(" (varyings are floats only: the ") +
                    (t.kind == Kind::Int ? "int" : "bool") + " is carried as a float)";
    }
    return line;
}

std::string pixelLine(const ProbeSpec& spec, const ProbeFrame& frame, Pixel p)
{
    const std::string at = pixelText(p) + ": ";
    // This must come before the index is worked out: a negative coordinate turned into size_t
    // would become a huge offset.
    if (p.x < 0 || p.y < 0 || p.x >= static_cast<int>(frame.width) ||
        p.y >= static_cast<int>(frame.height))
        return at + "outside the picture";
    const size_t i = static_cast<size_t>(p.y) * frame.width + static_cast<size_t>(p.x);
    const float* m = markerAt(frame, i);
    // drawn() looks at one marker component and cannot tell an empty pixel from a discarded one,
    // so this one is asked first. writeProbePicture tests in the same order.
    if (m[3] < 0.5f)
        return at + "the background: no fragment was drawn there";
    if (!drawn(frame, i))
        return at + "discarded: every fragment there was discarded";
    const std::string place = spec.file + ":" + std::to_string(spec.line);
    if (!showsValue(frame, i))
        return at + "not reached: " +
               (spec.file == "kolor.vert" ? "no corner of this pixel's triangle ran "
                                          : "this pixel's fragment did not run ") +
               place;
    // The type is taken from the frame and not from this pixel's own note, which may be diluted: a
    // vec4's 4 at a share of 0.5 would read as vec2.
    const ValueType t = frameType(frame);
    // A partly reached value is printed as it arrived, mixed with zeros and not divided by the
    // share; the words added below tell the reader so.
    std::string line = at + valueText(spec, t, &frame.value[i * 4]);
    if (reached(frame, i) < 0.9999f)
        line += " (only some corners of this pixel's triangle ran " + place +
                "; the others count as 0)";
    return line;
}

std::string rangeLine(const ProbeSpec& spec, const ProbeFrame& frame, long frameNumber)
{
    bool matrix = false;
    std::string line = headerLine(spec, frame, frameNumber, matrix);
    const ValueType t = frameType(frame);
    // In both cases headerLine has already written a whole sentence, and there is no range to add.
    if (t.kind == Kind::None || matrix)
        return line;
    const Ranges r = rangesOf(frame, t);
    line += ": ";
    for (int c = 0; c < t.components; ++c) {
        const Range& range = r.component[c];
        if (c)
            line += "; ";
        if (t.components > 1)
            line += std::string(componentNames[c]) + " ";
        // Happens for all components together, when every shown pixel held a NaN or an infinity,
        // or when none was wholly reached.
        if (!range.any) {
            line += "no finite value";
            continue;
        }
        line += "from " + componentText(spec, t, range.low) + " at " + pixelText(range.lowAt) +
                " to " + componentText(spec, t, range.high) + " at " + pixelText(range.highAt);
    }
    // With 100 pixels shown, 3 of them not finite, and 20 partly reached, this reads "over 100
    // pixels, 3 of them NaN or infinite; 20 more, ... left out". The 20 are not part of the 100.
    line += " (over " + std::to_string(r.shown) + " pixels";
    if (r.notFinite)
        line += ", " + std::to_string(r.notFinite) + " of them NaN or infinite";
    if (r.partly)
        line += "; " + std::to_string(r.partly) +
                " more, in triangles only some of whose corners ran " + spec.file + ":" +
                std::to_string(spec.line) + ", left out";
    return line + ")";
}

namespace {

// Rows run from the top, three bytes a pixel with no padding. rgb must hold width * height * 3
// bytes before anything is drawn, since put checks only against width and height.
struct Canvas {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// What falls outside the canvas is dropped, so crosses at an edge and legends wider than a small
// frame need no checks of their own.
void put(Canvas& c, int x, int y, const unsigned char* colour)
{
    if (x < 0 || y < 0 || x >= c.width || y >= c.height)
        return;
    std::memcpy(&c.rgb[(static_cast<size_t>(y) * c.width + x) * 3], colour, 3);
}

void fill(Canvas& c, int x0, int y0, int w, int h, const unsigned char* colour)
{
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x)
            put(c, x, y, colour);
    }
}

/* Viridis, the perceptually uniform scale made for scalar data, at ten even steps. */
void viridis(float t, unsigned char* out)
{
    static const unsigned char stops[10][3] = {
        {0x44, 0x01, 0x54}, {0x48, 0x28, 0x78}, {0x3e, 0x4a, 0x89}, {0x31, 0x68, 0x8e},
        {0x26, 0x82, 0x8e}, {0x1f, 0x9e, 0x89}, {0x35, 0xb7, 0x79}, {0x6d, 0xcd, 0x59},
        {0xb4, 0xde, 0x2c}, {0xfd, 0xe7, 0x25}};
    // Ten stops make nine intervals. 0.5 becomes 4.5: i is 4, f is 0.5, and red goes from 38
    // halfway to 31, rounded to 35. At 1 the cap of 8 keeps i + 1 inside the table, and f = 1
    // gives the last stop. fmax turns a NaN into 0, so the cast to int stays defined.
    t = std::fmin(std::fmax(t, 0.0f), 1.0f) * 9.0f;
    const int i = std::min(static_cast<int>(t), 8);
    const float f = t - static_cast<float>(i);
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<unsigned char>(
            std::lround(static_cast<float>(stops[i][k]) +
                        static_cast<float>(stops[i + 1][k] - stops[i][k]) * f));
}

/* 5 × 7 glyphs of what a number's text and the legend hold. */
const char* glyph(char c)
{
    // Each string is seven rows of five characters, the top row first, with '#' for ink. It must
    // be exactly 35 long, as text reads it by rows[r * 5 + col].
    static const struct {
        char c;
        const char* rows;
    } glyphs[] = {
        {'0', ".###.#...##..###.#.###..##...#.###."},
        {'1', "..#...##....#....#....#....#...###."},
        {'2', ".###.#...#....#...#...#...#...#####"},
        {'3', "#####...#...#.....#.....##...#.###."},
        {'4', "...#...##..#.#.#..#.#####...#....#."},
        {'5', "######....####.....#....##...#.###."},
        {'6', "..##..#...#....####.#...##...#.###."},
        {'7', "#####....#...#...#...#....#....#..."},
        {'8', ".###.#...##...#.###.#...##...#.###."},
        {'9', ".###.#...##...#.####....#...#..##.."},
        {'.', ".........................##...##..."},
        {'-', "...............#####..............."},
        {'+', "......#....#..#####..#....#........"},
        {'e', "...........###.#...#######.....###."},
        {'x', "..........#...#.#.#...#...#.#.#...#"},
        {'y', "..........#...##...#.####....#.###."},
        {'z', "..........#####...#...#...#...#####"},
        {'w', "..........#...##...##.#.##.#.#.#.#."},
        {'a', "...........###.....#.#####...#.####"},
        {'b', "#....#....####.#...##...##...#####."},
        {'c', "...........#####....#....#.....####"},
        {'d', "....#....#.#####...##...##...#.####"},
        {'f', "..##..#....#...###...#....#....#..."},
        {'g', "......#####...##...#.####....#.###."},
        {'h', "#....#....####.#...##...##...##...#"},
        {'i', "..#........##....#....#....#...###."},
        {'k', "#....#....#..#.#.#..##...#.#..#..#."},
        {'n', "..........####.#...##...##...##...#"},
        {'o', "...........###.#...##...##...#.###."},
        {'r', "..........#.##.##..##....#....#...."},
        {'s', "...........#####.....###.....#####."},
        {'t', ".#....#...###...#....#....#..#..##."},
        {'u', "..........#...##...##...##..##.##.#"},
        {',', ".....................##....#...#..."},
    };
    for (const auto& g : glyphs) {
        if (g.c == c)
            return g.rows;
    }
    // The legend's space ends up here and becomes a gap. So would a letter the table lacks, such
    // as l or m, so new words in the legend may need new glyphs.
    return nullptr;
}

// The scale's numbers are drawn twice the glyphs' size, the legend's words at it.
constexpr int glyphScale = 2, advance = 6 * glyphScale;

void text(Canvas& c, int x, int y, const std::string& s, const unsigned char* colour,
          int scale = glyphScale)
{
    for (char ch : s) {
        if (const char* rows = glyph(ch)) {
            for (int r = 0; r < 7; ++r) {
                for (int col = 0; col < 5; ++col) {
                    if (rows[r * 5 + col] == '#')
                        fill(c, x + col * scale, y + r * scale, scale, scale, colour);
                }
            }
        }
        // Five columns of glyph and one of gap. `advance` is the same step at the default scale,
        // and the right-aligned numbers count on the two agreeing.
        x += 6 * scale;
    }
}

// Four significant digits keep a label short enough for the legend: 123456 becomes 1.235e+05, nine
// characters or 108 pixels at the scale's size.
std::string label(float v)
{
    char s[32];
    std::snprintf(s, sizeof s, "%.4g", static_cast<double>(v));
    return s;
}

const unsigned char black[3] = {0, 0, 0}, white[3] = {255, 255, 255};

/* Patterns no smooth value makes: the background a light checkerboard, the discarded pixels
   dark stripes down to the right, those not reached blue stripes down to the left, NaN and
   infinity a fine magenta checkerboard. */
void pattern(int x, int y, char what, unsigned char* out)
{
    static const unsigned char light[3] = {236, 236, 236}, grey[3] = {200, 200, 200},
                               dark[3] = {64, 64, 64}, blue[3] = {40, 60, 200},
                               magenta[3] = {255, 0, 255};
    // The patterns depend only on the x and y passed in, so the legend can draw its samples from
    // 0,0 and get the same picture as the pixels above.
    const unsigned char* colour = light;
    if (what == 'b')
        colour = ((x / 8 + y / 8) % 2) ? grey : light;
    else if (what == 'd')
        colour = ((x - y + 4096) % 8 < 3) ? dark : light;
    else if (what == 'r')
        colour = ((x + y) % 8 < 3) ? blue : light;
    else if (what == 'n')
        colour = ((x / 2 + y / 2) % 2) ? magenta : black;
    std::memcpy(out, colour, 3);
}

void cross(Canvas& c, Pixel p, int x0, const unsigned char* colour, const unsigned char* edge)
{
    // The edge is drawn before the arms because near the centre it covers pixels of theirs, such
    // as the one just above p. The second loop puts those back in the arms' colour.
    for (int d = -5; d <= 5; ++d) {
        for (int side = -1; side <= 1; side += 2) {
            put(c, x0 + p.x + d, p.y + side, edge);
            put(c, x0 + p.x + side, p.y + d, edge);
        }
    }
    for (int d = -5; d <= 5; ++d) {
        put(c, x0 + p.x + d, p.y, colour);
        put(c, x0 + p.x, p.y + d, colour);
    }
}

}  // namespace

bool writeProbePicture(const std::string& path, const ProbeFrame& frame)
{
    const int w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
    constexpr int strip = 72;
    // The frame goes on the left, the value at the same size on the right, and a strip of 72 rows
    // for the legends runs under both.
    Canvas c{2 * w, h + strip, {}};
    // This gives rgb its size as well as its white ground, so it has to come before the first put.
    c.rgb.assign(static_cast<size_t>(c.width) * c.height * 3, 255);
    const ValueType t = frameType(frame);
    const Ranges r = t.kind == Kind::None ? Ranges{} : rangesOf(frame, t);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            put(c, x, y, &frame.rgb[i * 3]);
            unsigned char out[3];
            const float* m = markerAt(frame, i);
            const float* v = &frame.value[i * 4];
            bool finite = true;
            for (int k = 0; k < t.components; ++k)
                finite = finite && std::isfinite(v[k]);
            // The order matters. Whatever gets past these tests was also counted by rangesOf, so
            // its value lies between that range's low and high and its range is known to exist.
            // Partly reached pixels share the pattern of those not reached, as they have no part
            // in the range.
            if (m[3] < 0.5f)
                pattern(x, y, 'b', out);
            else if (!drawn(frame, i))
                pattern(x, y, 'd', out);
            else if (!showsValue(frame, i) || reached(frame, i) < 0.9999f ||
                     t.kind == Kind::None || t.kind == Kind::Matrix)
                pattern(x, y, 'r', out);
            else if (!finite)
                pattern(x, y, 'n', out);
            else if (t.components == 1) {
                const Range& range = r.component[0];
                const float span = range.high - range.low;
                // A value that is the same everywhere has no span to divide by and gets the middle
                // of the scale.
                viridis(span > 0 ? (v[0] - range.low) / span : 0.5f, out);
            } else {
                // The first three components become red, green and blue, each stretched over its
                // own range: in a range from -1 to 3, a 1 gives 0.5 and the byte 128. A vec2 has
                // no blue, and the fourth component of a vec4 does not appear in the picture.
                for (int k = 0; k < 3; ++k) {
                    const Range& range = r.component[k];
                    const float span = range.high - range.low;
                    const float f = k >= t.components ? 0.0f
                                    : span > 0        ? (v[k] - range.low) / span
                                                      : 0.5f;
                    out[k] = static_cast<unsigned char>(std::lround(255.0f * f));
                }
            }
            put(c, w + x, y, out);
        }
    }
    // The legend under the frame: what each pattern stands for.
    const char legend[] = {'b', 'd', 'r', 'n'};
    // In the same order as the letters in `legend`; the two arrays are read with one index.
    const char* const words[] = {"background", "discarded", "not reached", "nan, inf"};
    for (int k = 0; k < 4; ++k) {
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 40; ++x) {
                unsigned char out[3];
                pattern(x, y, legend[k], out);
                put(c, 10 + k * 96 + x, h + 16 + y, out);
            }
        }
        text(c, 10 + k * 96, h + 48, words[k], black, 1);
    }
    // One component gets a colour bar across the value's half, and crosses where its lowest and
    // highest values are. Without a finite value there is nothing to scale, and the branch below
    // writes just the component's letter.
    if (t.kind != Kind::None && t.kind != Kind::Matrix && t.components == 1 &&
        r.component[0].any) {
        const Range& range = r.component[0];
        for (int x = 0; x < w - 20; ++x) {
            unsigned char out[3];
            viridis(static_cast<float>(x) / static_cast<float>(w - 21), out);
            fill(c, w + 10 + x, h + 6, 1, 20, out);
        }
        text(c, w + 10, h + 34, label(range.low), black);
        const std::string high = label(range.high);
        // Set so that the ink ends 10 pixels from the right edge; the last glyph's own gap is
        // added back. "0.5" takes 36 pixels, starts at 2 * w - 44 and ends at 2 * w - 10.
        text(c, 2 * w - 10 - advance * static_cast<int>(high.size()) + glyphScale, h + 34, high,
             black);
        // Drawn after the pixels, which would otherwise cover them. The lowest value lies on the
        // scale's dark end, so its cross is white, and the highest on the light end, so its cross
        // is black.
        cross(c, range.lowAt, w, white, black);
        cross(c, range.highAt, w, black, white);
    } else if (t.kind != Kind::None && t.kind != Kind::Matrix) {
        // One row for each component that has a colour channel. Rows are 22 pixels apart, so the
        // third ends 62 pixels into the strip of 72.
        for (int k = 0; k < std::min(t.components, 3); ++k) {
            const Range& range = r.component[k];
            const int y = h + 4 + k * 22;
            text(c, w + 6, y, componentNames[k], black);
            if (!range.any)
                continue;
            const std::string low = label(range.low), high = label(range.high);
            text(c, w + 130 - advance * static_cast<int>(low.size()), y, low, black);
            for (int x = 0; x < 124; ++x) {
                unsigned char out[3] = {0, 0, 0};
                // Only channel k rises, from 0 at the left to 255 at x = 123, to match how the
                // pixels encode that component.
                out[k] = static_cast<unsigned char>(x * 255 / 123);
                fill(c, w + 138 + x, y, 1, 14, out);
            }
            text(c, w + 270, y, high, black);
        }
    }
    // The last argument is the length of a row in bytes, three a pixel. The result of the write is
    // passed on as it is.
    return writeRgbPng(path.c_str(), static_cast<unsigned>(c.width),
                       static_cast<unsigned>(c.height), c.rgb.data(), c.width * 3);
}
