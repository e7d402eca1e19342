// The rules: where a driver's message belongs in the source, and the note that says what to
// do about it, one row of the table each.
#include "remedy.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <set>
#include <vector>

#include "builtins.h"
#include "place.h"
#include "spelling.h"
#include "structure.h"
#include "wording.h"

const char* severityWord(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        break;
    }
    return "note";
}

namespace {

/* What a rule is given: the diagnostic, both files with what they declare, and the token at
   the diagnostic's place (tokens.size() when there is none). */
struct At {
    Diagnostic& d;
    const Source& own;
    const Source& other;
    const Structure& mine;
    const Structure& theirs;
    size_t k = 0;

    const std::vector<Token>& t() const { return own.tokens; }
};

std::string glslNumber(const Source& src)
{
    return glslVersion(src) >= 120 ? "1.20" : "1.10";
}

/* "F(ARGUMENT)". */
std::string called(const std::string& function, const std::string& argument)
{
    std::string out = function;
    out.append("(").append(argument).append(")");
    return out;
}

/* The fix that makes the #version line say VERSION, or puts one on the first line. */
std::vector<Fix> versionFix(const Source& src, const std::string& version)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t v = 0; v + 1 < t.size(); ++v) {
        if (t[v].text == "#version")
            return replacing(src, v, v + 2, "#version " + version);
    }
    return inserting(1, 1, "#version " + version + "\n");
}

/* ---- An int where a float is wanted: in any call, operator, initialiser or branch. ---- */

struct IntCandidate {
    size_t from = 0, to = 0;  // the int value's tokens
    std::string call;         // the function whose argument it is; empty for any other place
    std::string wanted;       // the parameter's type, for a function of the learner's own
    bool builtinCall = false;
};

bool isInt(const std::string& type)
{
    return type == "int" || (type.size() == 5 && type.compare(0, 4, "ivec") == 0);
}

/* The operands of the binary operator at P within [FROM, TO): [LEFT, P) and [P + 1, RIGHT). A
   sum's operands reach over the products beside it, a comparison's over both; the left one
   over the operators of its own kind before it too, which are worked out first. */
void operandsOf(const Source& s, size_t from, size_t to, size_t p, size_t& left, size_t& right)
{
    const std::vector<Token>& t = s.tokens;
    const std::string& op = t[p].text;
    left = operandBefore(s, p);
    right = operandAfter(s, p);
    bool product = op == "*" || op == "/";
    bool sum = op == "+" || op == "-";
    bool comparison = op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=";
    auto binds = [&](const std::string& x) {
        return x == "*" || x == "/" || (comparison && (x == "+" || x == "-"));
    };
    auto bindsLeft = [&](const std::string& x) { return binds(x) || (sum && (x == "+" || x == "-")); };
    while ((product || sum || comparison) && left > from + 1 && bindsLeft(t[left - 1].text) &&
           t[left - 1].depth == t[p].depth)
        left = operandBefore(s, left - 1);
    while ((sum || comparison) && right < to && binds(t[right].text) && t[right].depth == t[p].depth)
        right = operandAfter(s, right);
}

void intCandidates(const At& at, size_t from, size_t to, std::vector<IntCandidate>& out)
{
    const Source& s = at.own;
    const std::vector<Token>& t = s.tokens;
    auto type = [&](size_t a, size_t b) { return typeOf(s, at.mine, a, b); };
    auto add = [&](size_t a, size_t b, const std::string& other) {
        if (a < b && isInt(type(a, b)) && isFloatType(other))
            out.push_back(IntCandidate{a, b, "", "", false});
    };
    for (size_t p = from; p < to && p < t.size(); ++p) {
        const std::string& op = t[p].text;
        if (t[p].kind == TokenKind::Punctuation && p > from &&
            (op == "+" || op == "-" || op == "*" || op == "/" || op == "<" || op == ">" ||
             op == "<=" || op == ">=" || op == "==" || op == "!=" || op == "*=" || op == "/=" ||
             op == "+=" || op == "-=")) {
            const std::string& last = t[p - 1].text;
            bool binary = t[p - 1].kind == TokenKind::Identifier ||
                          t[p - 1].kind == TokenKind::Number || last == ")" || last == "]";
            if (!binary)
                continue;
            size_t left = 0, right = 0;
            operandsOf(s, from, to, p, left, right);
            add(left, p, type(p + 1, right));
            add(p + 1, right, type(left, p));
        } else if (op == "=" && p > from) {
            size_t left = operandBefore(s, p), end = expressionEnd(s, p + 1);
            add(p + 1, end, type(left, p));
        } else if (op == "?") {
            size_t colon = expressionEnd(s, p + 1);
            if (colon >= t.size() || t[colon].text != ":")
                continue;
            size_t end = expressionEnd(s, colon + 1);
            add(p + 1, colon, type(colon + 1, end));
            add(colon + 1, end, type(p + 1, colon));
        } else if (op == "return" && p + 1 < to) {
            const Function* f = enclosingFunction(at.mine, p);
            if (f)
                add(p + 1, expressionEnd(s, p + 1), f->returnType);
        } else if (t[p].kind == TokenKind::Identifier && p + 1 < t.size() && t[p + 1].text == "(" &&
                   !isTypeName(op)) {
            const Function* own = functionNamed(at.mine, op);
            bool builtin = !own && isBuiltin(op) && glslVersion(s) < 130;
            if (!own && !builtin)
                continue;
            size_t close = closingBracket(s, p + 1);
            size_t a = p + 2;
            size_t index = 0;
            for (size_t k = p + 2; k <= close && k < t.size(); ++k) {
                if (k != close && !(t[k].text == "," && t[k].depth == t[p + 1].depth + 1))
                    continue;
                std::string wanted = own ? (index < own->parameters.size() ? own->parameters[index] : "")
                                         : "float";
                if (a < k && isInt(type(a, k)) && isFloatType(wanted))
                    out.push_back(IntCandidate{a, k, op, wanted, builtin});
                a = k + 1;
                ++index;
            }
        }
    }
}

/* The float that an int value means: '2.0' for '2', 'float(n)' for a name. */
std::string asFloat(const At& at, size_t from, size_t to)
{
    const std::vector<Token>& t = at.own.tokens;
    if (to == from + 1 && isIntLiteral(t[from]))
        return t[from].text + ".0";
    std::string text = sourceText(at.own, from, to);
    if (text.empty())
        return "";
    // `1 / 2` as float(1 / 2) would still be 0: each literal of its own is made a float, and
    // in a division each int name too.
    bool literals = true, names = true, division = false;
    for (size_t i = from; i < to; ++i) {
        bool name = t[i].kind == TokenKind::Identifier && typeOf(at.own, at.mine, i, i + 1) == "int" &&
                    (i + 1 >= to || (t[i + 1].text != "(" && t[i + 1].text != "[" && t[i + 1].text != "."));
        bool punctuation = t[i].kind == TokenKind::Punctuation && t[i].text != ".";
        literals = literals && (isIntLiteral(t[i]) || punctuation);
        names = names && (isIntLiteral(t[i]) || punctuation || name);
        division = division || t[i].text == "/";
    }
    if (literals || (names && division)) {
        std::string written;
        for (size_t i = from; i < to; ++i) {
            if (i > from && t[i].column > t[i - 1].column + static_cast<int>(t[i - 1].text.size()))
                written += " ";
            written += t[i].kind == TokenKind::Identifier ? called("float", t[i].text)
                                                          : t[i].text + (isIntLiteral(t[i]) ? ".0" : "");
        }
        return written;
    }
    std::string type = typeOf(at.own, at.mine, from, to);
    std::string cast = type == "int" ? "float" : type.substr(1);
    // `(i + 1)` keeps its brackets as the constructor's.
    if (t[from].text == "(" && closingBracket(at.own, from) + 1 == to)
        return cast + text;
    return called(cast, text);
}

bool intWhereFloat(At& at)
{
    const Source& s = at.own;
    if (at.k >= s.tokens.size())
        return false;
    size_t from = statementStart(s, at.k), to = statementEnd(s, from);
    std::vector<IntCandidate> found;
    intCandidates(at, from, to, found);
    if (found.empty())
        return false;
    // The one nearest the driver's place, which is at the start of what it found wrong.
    const IntCandidate* best = &found[0];
    auto distance = [&](const IntCandidate& c) {
        if (c.from <= at.k && at.k < c.to)
            return size_t{0};
        return c.from > at.k ? c.from - at.k : at.k - c.from;
    };
    for (const IntCandidate& c : found) {
        if (distance(c) < distance(*best))
            best = &c;
    }
    std::string written = asFloat(at, best->from, best->to);
    if (written.empty())
        return false;
    std::vector<Fix> fix = replacing(s, best->from, best->to, written);
    const Token& first = s.tokens[best->from];
    // Every int of the same kind at once, each of its own: smoothstep(0, 1, x) gets '0.0' and
    // '1.0', `x * 2 + 1` gets '2.0' and '1.0'.
    std::string all = written;
    size_t covered = best->to;
    for (const IntCandidate& c : found) {
        if (&c == best || c.call != best->call || c.from < covered)
            continue;
        std::string other = asFloat(at, c.from, c.to);
        if (other.empty())
            continue;
        // The same name twice is said once, and mended at both.
        if (all != written || other != written)
            all += "' and '" + other;
        std::vector<Fix> more = replacing(s, c.from, c.to, other);
        fix.insert(fix.end(), more.begin(), more.end());
        covered = c.to;
    }
    if (best->call.empty()) {
        moveTo(at.d, first);
        noteHere(at.d, say(Say::IntToFloat, {all}), fix);
    } else if (best->builtinCall) {
        noteAt(at.d, s, first, say(Say::IntToFloatInCall, {all, best->call, glslNumber(s)}), fix);
    } else {
        noteAt(at.d, s, first, say(Say::IntToFloatInOwnCall, {all, best->call, best->wanted}), fix);
    }
    return true;
}

/* ---- A vector of the wrong size. ---- */

/* Whether a name among tokens [FROM, TO), or the one they are assigned to, says it holds
   MEANING (as meaningOf has it): 'n' for gl_Normal, 'c' for gl_Color or a lookup. */
bool means(const Source& src, size_t from, size_t to, char meaning)
{
    const std::vector<Token>& t = src.tokens;
    if (from >= 2 && t[from - 1].text == "=" && t[from - 2].kind == TokenKind::Identifier &&
        meaningOf(t[from - 2].text) == meaning)
        return true;
    for (size_t i = from; i < to && i < t.size(); ++i) {
        bool call = i + 1 < t.size() && t[i + 1].text == "(";
        if (t[i].kind != TokenKind::Identifier)
            continue;
        if ((!call && meaningOf(t[i].text) == meaning) ||
            (meaning == 'c' && call && t[i].text.compare(0, 7, "texture") == 0))
            return true;
    }
    return false;
}

/* Whether tokens [BEGIN, END) are the operands of + - * / at one depth, one of TYPE and the
   others floats: that one is [FOUND, FOUND_END). */
bool oneVectorAmongNumbers(const Source& src, const Structure& mine, const std::string& type, size_t begin,
                           size_t end, size_t& found, size_t& foundEnd)
{
    const std::vector<Token>& t = src.tokens;
    size_t a = begin;
    int operands = 0;
    bool one = false;
    for (size_t i = begin; i <= end; ++i) {
        bool op = i < end && i < t.size() && i > a && t[i].depth == t[begin].depth &&
                  (t[i].text == "*" || t[i].text == "+" || t[i].text == "-" || t[i].text == "/");
        if (i < end && !op)
            continue;
        std::string operand = typeOf(src, mine, a, i);
        ++operands;
        if (operand == type && !one) {
            one = true;
            found = a;
            foundEnd = i;
        } else if (operand != "float") {
            return false;
        }
        a = i + 1;
    }
    return one && operands > 1;
}

/* The remedy for a value of type FROM where TO is wanted, the value being tokens [begin, end). */
void conversionNote(At& at, const std::string& from, const std::string& to, size_t begin,
                    size_t end)
{
    const Source& src = at.own;
    Diagnostic& d = at.d;
    if (begin >= end)
        return;
    if (from == "int" && to == "bool" && end == begin + 1 && isIntLiteral(src.tokens[begin])) {
        std::string written = src.tokens[begin].text == "0" ? "false" : "true";
        noteHere(d, say(Say::IntToBool, {written}), replacing(src, begin, end, written));
        return;
    }
    if (from == "bool" && (to == "float" || to == "int")) {
        std::string text = sourceText(src, begin, end);
        if (!text.empty())
            noteHere(d, say(Say::FromBool, {called(to, text), to}), replacing(src, begin, end, called(to, text)));
        return;
    }
    if (from == "float" && to == "int") {
        std::string text = sourceText(src, begin, end);
        const Variable* v = nullptr;
        for (const Variable& var : at.mine.variables) {
            if (var.token < begin && var.token + 3 >= begin)
                v = &var;
        }
        if (!text.empty())
            noteHere(d, say(Say::IntFromFloat, {text, v ? v->name : "it"}), replacing(src, begin, end, "int(" + text + ")"));
        return;
    }
    if (from == "int" && to == "float") {
        std::string written = asFloat(at, begin, end);
        if (!written.empty())
            noteHere(d, say(Say::IntToFloat, {written}), replacing(src, begin, end, written));
        return;
    }
    std::string text = sourceText(src, begin, end);
    int have = componentCount(from), need = componentCount(to);
    if (to.compare(0, 3, "vec") == 0 && from.compare(0, 3, "vec") == 0 && have < need) {
        if (text.empty())
            return;
        std::string written = to + "(" + text + padding(have, need) + ")";
        if (have == 3 && need == 4 && means(src, begin, end, 'n') && !means(src, begin, begin, 'p'))
            noteHere(d, say(Say::ToVec4Direction, {text}), replacing(src, begin, end, to + "(" + text + ", 0.0)"));
        else if (have == 3 && need == 4 && (means(src, begin, begin, 'p') || means(src, begin, end, 'p')))
            noteHere(d, say(Say::ToVec4Point, {text}), replacing(src, begin, end, written));
        else if (have == 3 && need == 4)
            noteHere(d, say(Say::ToVec4, {text}), replacing(src, begin, end, written));
        else
            noteHere(d, say(Say::ConstructorFill, {to, std::to_string(need), std::to_string(have), written}),
                     replacing(src, begin, end, written));
        return;
    }
    if (from == "float" && to.compare(0, 3, "vec") == 0 && !text.empty()) {
        // `(1.0, 0.5, 0.5)`: a list meant, whose brackets become the constructor's.
        bool list = src.tokens[begin].text == "(" && closingBracket(src, begin) + 1 == end;
        for (size_t i = begin + 1; list && i + 1 < end; ++i) {
            if (src.tokens[i].text == "," && src.tokens[i].depth == src.tokens[begin].depth + 1) {
                // Its fix-it is the driver's warning's, said before at the same brackets.
                noteHere(d, say(Say::TupleNeedsType, {to + text}));
                return;
            }
        }
        // A colour of one number is its grey, opaque.
        if (to == "vec4" && means(src, begin, begin, 'c')) {
            std::string grey = "vec4(vec3(" + text + "), 1.0)";
            noteHere(d, say(Say::GreyColour, {grey, text}), replacing(src, begin, end, grey));
            return;
        }
        std::string written = to + "(" + text + ")";
        noteHere(d, say(Say::ConstructorFill, {to, std::to_string(need), "1", written}),
                 replacing(src, begin, end, written));
        return;
    }
    // `float d = n * l;`: the dot product meant, never a component of the product.
    size_t product = begin, productEnd = end;
    std::string dot = to == "float" ? dotOfProduct(src, at.mine, begin, end, product, productEnd) : "";
    if (!dot.empty()) {
        moveTo(d, src.tokens[product]);
        noteHere(d, say(Say::DotOfProduct, {dot, from, sourceText(src, product, productEnd)}), replacing(src, product, productEnd, dot));
        return;
    }
    // The swizzle that keeps the first components, and the other letters that say the same.
    static const char* const swizzles[][4] = {{"vec4", "vec3", ".rgb", ".xyz"},
                                              {"vec4", "vec2", ".xy", ""},
                                              {"vec3", "vec2", ".xy", ""},
                                              {"vec4", "float", ".x", ""},
                                              {"vec3", "float", ".x", ""},
                                              {"vec2", "float", ".x", ""}};
    for (const auto& s : swizzles) {
        if (from != s[0] || to != s[1])
            continue;
        // Cut inside a normalize, whose length the cut would change: the vec4 it is given.
        const std::vector<Token>& t = src.tokens;
        static const char* const geometric[] = {"normalize", "reflect", "refract", "faceforward"};
        if (begin + 1 < end && t[begin + 1].text == "(" && closingBracket(src, begin + 1) + 1 == end &&
            std::find(std::begin(geometric), std::end(geometric), t[begin].text) != std::end(geometric)) {
            std::vector<Fix> fix;
            std::string first;
            size_t a = begin + 2;
            for (size_t i = begin + 2; i < end; ++i) {
                if (i + 1 != end && !(t[i].text == "," && t[i].depth == t[begin + 1].depth + 1))
                    continue;
                std::string written = typeOf(src, at.mine, a, i) == from ? swizzled(src, a, i, ".xyz") : "";
                std::vector<Fix> one = replacing(src, a, i, written);
                if (!written.empty() && !one.empty() && first.empty()) {
                    moveTo(d, t[a]);
                    first = written;
                }
                if (!written.empty())
                    fix.insert(fix.end(), one.begin(), one.end());
                a = i + 1;
            }
            if (first.empty())
                return;
            noteHere(d, say(Say::FirstComponentsInside, {first, to, from, t[begin].text}), fix);
            return;
        }
        // `0.5 * gl_Color`: the one vector among numbers is cut where it stands.
        size_t one = begin, oneEnd = end;
        if (oneVectorAmongNumbers(src, at.mine, from, begin, end, one, oneEnd)) {
            begin = one;
            end = oneEnd;
            moveTo(d, t[begin]);
        }
        // A colour's components are its .rgb; a position's or a direction's, its .xyz.
        bool colour = *s[3] && means(src, begin, end, 'c');
        std::string written = swizzled(src, begin, end, *s[3] && !colour ? s[3] : s[2]);
        if (written.empty())
            return;
        std::vector<Fix> fix = replacing(src, begin, end, written);
        if (colour)
            noteHere(d, say(Say::FirstComponentsOr, {written, to, from, s[3]}), fix);
        else
            noteHere(d, say(Say::FirstComponents, {written, to, from}), fix);
        return;
    }
}

/* An assignment or initialiser: the error at the value, with the remedy for its type. */
bool wrongValue(At& at)
{
    const std::string& m = at.d.message;
    if (intWhereFloat(at))
        return true;
    const std::vector<Token>& t = at.t();
    size_t end = statementEnd(at.own, at.k);
    size_t value = at.k;
    while (value < end && !(t[value].depth == t[at.k].depth && t[value].text == "="))
        ++value;
    if (++value >= end)
        return false;
    moveTo(at.d, t[value]);
    conversionNote(at, wordAfter(m, "of type "), wordAfter(m, "variable of type "), value,
                   expressionEnd(at.own, value));
    return true;
}

/* The local of F of TYPE, or with PARAMETERS its parameter, in scope at the return at
   RETURNED, that is given a value and not read after it before the return, which does not
   read it either; the nearest declared, or nullptr when none is. */
const Variable* unusedResult(const At& at, const Function& f, const std::string& type, size_t returned,
                             bool parameters)
{
    const std::vector<Token>& t = at.t();
    const Variable* found = nullptr;
    size_t end = statementEnd(at.own, returned);
    for (const Variable& v : at.mine.variables) {
        bool own = v.token > f.token && v.token < f.bodyClose &&
                   (v.storage == Storage::Local || (parameters && v.storage == Storage::Parameter));
        if (!own || v.type != type || v.array || variableAt(at.mine, v.name, returned) != &v)
            continue;
        size_t written = v.storage == Storage::Parameter || v.initialiser < t.size() ? v.token : t.size();
        size_t read = 0;
        for (size_t i = v.token + 1; i < end; ++i) {
            if (t[i].text != v.name || t[i].kind != TokenKind::Identifier || (i > 0 && t[i - 1].text == "."))
                continue;
            if (i < returned && writtenAt(at.own, i))
                written = statementEnd(at.own, i);
            else
                read = i;
        }
        if (written < t.size() && read < written)
            found = &v;
    }
    return found;
}

bool wrongReturn(At& at)
{
    const std::vector<Token>& t = at.t();
    if (t[at.k].text != "return" || at.k + 1 >= t.size())
        return false;
    const Function* f = enclosingFunction(at.mine, at.k);
    size_t end = statementEnd(at.own, at.k);
    std::string given = wordAfter(at.d.message, "wrong type ");
    if (has(at.d.message, "returning void")) {
        std::string value = sourceText(at.own, at.k + 1, end);
        bool colour = given == "vec4" || given == "vec3";
        if (f && f->name == "main" && colour && !value.empty()) {
            // main's value is what the stage writes: the fragment's colour, or the vertex's
            // position unless it is a colour.
            std::string output = !at.own.vertex                   ? "gl_FragColor"
                                 : means(at.own, at.k + 1, end, 'c') ? "gl_FrontColor"
                                                                     : "gl_Position";
            std::string written = output + " = " + (given == "vec3" ? "vec4(" + value + ", 1.0)" : value);
            noteHere(at.d, say(Say::ReturnToOutput, {written + ";", output}), replacing(at.own, at.k, end, written));
            return true;
        }
        if (f && f->name != "main" && f->token > 0 && t[f->token - 1].text == "void" && !given.empty() &&
            f->bodyOpen < t.size()) {
            std::string header = sourceText(at.own, f->token, f->bodyOpen);
            if (!header.empty()) {
                noteHere(at.d, say(Say::VoidFunctionReturns, {f->name, given + " " + header}),
                         replacing(at.own, f->token - 1, f->token, given));
                return true;
            }
        }
        noteHere(at.d, say(Say::ReturnNothing), replacing(at.own, at.k, end, "return"));
        return true;
    }
    if (intWhereFloat(at))
        return true;
    moveTo(at.d, t[at.k + 1]);
    std::string wanted = wordAfter(at.d.message, "returning ");
    // A variable of the type returned that the function computes and never reads again is
    // the value meant, rather than the one made of another type.
    // A parameter left unread is one only where the other type would be made a vector by a
    // constructor, which changes its value.
    const Variable* computed = f ? unusedResult(at, *f, wanted, at.k, componentCount(given) == 1) : nullptr;
    if (computed) {
        std::string written = "return " + computed->name;
        noteHere(at.d, say(Say::ReturnComputed, {written + ";", f->name, wanted}), replacing(at.own, at.k, end, written));
        return true;
    }
    conversionNote(at, given, wanted, at.k + 1, end);
    return true;
}

bool tooFewComponents(At& at)
{
    const std::vector<Token>& t = at.t();
    std::string type = quotedName(at.d.message);
    size_t k = at.k;
    while (k < t.size() && t[k].line == at.d.line && !(t[k].text == type && k + 1 < t.size() && t[k + 1].text == "("))
        ++k;
    if (k >= t.size() || t[k].text != type)
        return false;
    size_t open = k + 1, close = closingBracket(at.own, open);
    if (close >= t.size())
        return false;
    int have = 0;
    size_t a = open + 1, cut = t.size();  // cut: the swizzle of an argument that took too few
    for (size_t i = open + 1; i <= close; ++i) {
        if (i != close && !(t[i].text == "," && t[i].depth == t[open].depth + 1))
            continue;
        int n = componentCount(typeOf(at.own, at.mine, a, i));
        if (n == 0)
            return false;
        if (cut == t.size() && n > 1 && i >= a + 3 && t[i - 2].text == "." &&
            componentCount(typeOf(at.own, at.mine, a, i - 2)) > n)
            cut = i - 1;
        have += n;
        a = i + 1;
    }
    int need = componentCount(type);
    // Only the alpha after a colour's last argument: that goes at the ')'.
    if (cut + 1 == close && have == 3 && need == 4)
        cut = t.size();
    if (need <= have)
        return false;
    std::string text = sourceText(at.own, k, close + 1);
    if (text.empty()) {
        // Over lines: said where the edit goes, with no text to write it out.
        moveTo(at.d, t[cut < t.size() ? operandBefore(at.own, cut + 1) : close]);
        return true;
    }
    if (cut < t.size()) {
        // A swizzle cut short: it takes the next components of the vector it reads.
        const std::string& swizzle = t[cut].text;
        int more = std::min(need - have, componentCount(typeOf(at.own, at.mine, operandBefore(at.own, cut - 1), cut - 1)) -
                                             static_cast<int>(swizzle.size()));
        std::string longer = swizzle;
        for (const char* set : {"xyzw", "rgba", "stpq"}) {
            size_t last = std::string(set).find(swizzle.back());
            if (last != std::string::npos && last + 1 + static_cast<size_t>(more) <= 4)
                longer = swizzle + std::string(set).substr(last + 1, static_cast<size_t>(more));
        }
        size_t from = operandBefore(at.own, cut + 1);
        moveTo(at.d, t[from]);
        if (longer.size() == swizzle.size() + static_cast<size_t>(need - have)) {
            std::string written = text;
            written.replace(static_cast<size_t>(t[cut].column - t[k].column), swizzle.size(), longer);
            noteHere(at.d, say(Say::ConstructorFill, {type, std::to_string(need), std::to_string(have), written}),
                     replacing(at.own, cut, cut + 1, longer));
            return true;
        }
    } else {
        moveTo(at.d, t[close]);
    }
    std::string pad = padding(have, need);
    noteHere(at.d, say(Say::ConstructorFill, {type, std::to_string(need), std::to_string(have),
                                              text.substr(0, text.size() - 1) + pad + ")"}),
             inserting(t[close].line, t[close].column, pad));
    return true;
}

/* ---- Names undeclared here. ---- */

std::string textureFor(const std::string& samplerType)
{
    static const char* const lookups[][2] = {
        {"sampler1D", "texture1D"},         {"sampler2D", "texture2D"},
        {"sampler3D", "texture3D"},         {"samplerCube", "textureCube"},
        {"sampler1DShadow", "shadow1D"},    {"sampler2DShadow", "shadow2D"}};
    for (const auto& lookup : lookups) {
        if (samplerType == lookup[0])
            return lookup[1];
    }
    return "";
}

/* What stands in this stage for another stage's built-in: its name, or a varying to pass. */
/* Whether SRC names a built-in that only the other kind of shader has. */
bool namesOtherStage(const Source& src)
{
    for (const Token& token : src.tokens) {
        if (token.kind == TokenKind::Identifier && token.text.compare(0, 3, "gl_") == 0 &&
            !stageHas(token.text, src.vertex) && stageHas(token.text, !src.vertex))
            return true;
    }
    return false;
}

/* The statement of a function's body that holds token K, from its first token to its last. */
void outerStatement(const Source& src, const Structure& mine, size_t k, size_t& from, size_t& to)
{
    const std::vector<Token>& t = src.tokens;
    from = statementStart(src, k);
    const Function* f = enclosingFunction(mine, k);
    // Up through the if, for or while whose body it is.
    while (f && from > f->bodyOpen + 1) {
        size_t before = from - 1;
        if (t[before].text == "{" && before > f->bodyOpen)
            before = before > 0 ? before - 1 : before;
        if (t[before].text == ")" ) {
            size_t open = openingBracket(src, before);
            if (open > 0 && open < t.size() && (t[open - 1].text == "if" || t[open - 1].text == "while" || t[open - 1].text == "for")) {
                from = open - 1;
                continue;
            }
        }
        if (t[before].text == "else") {
            from = statementStart(src, before);
            continue;
        }
        break;
    }
    to = statementEnd(src, from);
    // An if's statement ends with its last branch.
    while (to < t.size() && t[from].text == "if") {
        size_t next = to + 1;
        if (t[to].text == ")" )
            next = to + 1;
        if (next < t.size() && t[next].text == "{")
            to = closingBracket(src, next);
        else if (next < t.size() && t[to].text != ";" && t[to].text != "}")
            to = statementEnd(src, next);
        if (to + 1 < t.size() && t[to + 1].text == "else")
            to = statementEnd(src, to + 2) ;
        else
            break;
    }
}

/* The statement of kolor.vert that holds token K as kolor.frag would have it, gl_FragColor
   for gl_FrontColor; empty when it reads what kolor.frag does not have. */
std::string asFragmentStatement(const At& at, size_t k)
{
    const std::vector<Token>& t = at.t();
    size_t from = 0, to = 0;
    outerStatement(at.own, at.mine, k, from, to);
    if (to >= t.size() || to >= from + 40)
        return "";
    std::string rewritten;
    for (size_t i = from; i <= to; ++i) {
        std::string word = t[i].text;
        if (word == "gl_FrontColor")
            word = "gl_FragColor";
        static const char* const keywords[] = {"if", "else", "discard", "return", "for", "while"};
        bool keyword = std::find(std::begin(keywords), std::end(keywords), word) != std::end(keywords);
        // A varying or a uniform is only read in kolor.frag.
        const Variable* theirs = t[i].kind == TokenKind::Identifier ? anyVariable(at.theirs, word) : nullptr;
        const BuiltinVariable* b = builtinVariable(word);
        if (((theirs && theirs->storage != Storage::Local && theirs->storage != Storage::Global) ||
             (b && !b->writableInFragment)) &&
            writtenAt(at.own, i))
            return "";
        if (t[i].kind == TokenKind::Identifier && (i == 0 || t[i - 1].text != ".") && !isTypeName(word) &&
            !stageHas(word, false) && !functionNamed(at.theirs, word) && !anyVariable(at.theirs, word) && !keyword)
            return "";
        bool spaced = i > from && t[i].column > t[i - 1].column + static_cast<int>(t[i - 1].text.size());
        rewritten += (spaced || (i > from && t[i].line != t[i - 1].line) ? " " : "") + word;
    }
    return rewritten;
}

/* The name of a varying for VALUE that neither file declares yet: BASE, or vBase. */
std::string freshName(const Structure& mine, const Structure& theirs, const std::string& base)
{
    if (!anyVariable(mine, base) && !anyVariable(theirs, base) && !functionNamed(mine, base))
        return base;
    std::string v = "v" + base;
    v[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(v[1])));
    return v;
}

/* `normal = gl_NormalMatrix * gl_Normal;` in kolor.frag, which only reads its varyings: the
   statement that gives one its value from the vertex's own is kolor.vert's, moved to the end
   of its main, with the varying's declaration there when it has none. */
bool moveToVertex(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t start = statementStart(at.own, at.k), end = statementEnd(at.own, at.k);
    if (start >= at.k || end >= t.size() || !writtenAt(at.own, start))
        return false;
    const std::string& target = t[start].text;
    const Variable* v = variableAt(at.mine, target, start);
    const BuiltinVariable* b = v ? nullptr : builtinVariable(target);
    bool varying = v ? v->storage == Storage::Varying || v->storage == Storage::In
                     : b && stageHas(target, true) && stageHas(target, false) && target != "gl_FragCoord";
    std::string line = sourceText(at.own, start, end + 1);
    size_t main = functionDefinition(at.other, "main");
    const std::vector<Token>& o = at.other.tokens;
    if (!varying || line.empty() || main == 0 || main >= o.size())
        return false;
    size_t close = closingBracket(at.other, closingBracket(at.other, main + 1) + 1);
    if (close >= o.size())
        return false;
    std::vector<Fix> there = inserting(o[close].line, o[close].column, line + "\n");
    std::string declaration;
    if (v && !anyVariable(at.theirs, target)) {
        declaration = "varying " + v->type + " " + target + ";";
        std::vector<Fix> declare = inserting(o[main - 1].line, 1, declaration + "\n");
        there.insert(there.begin(), declare.begin(), declare.end());
    }
    noteHere(at.d, say(Say::MoveToVertex, {target, line}), replacing(at.own, start, end + 1, ""));
    noteAt(at.d, at.other, o[close],
           declaration.empty() ? say(Say::WriteItThere, {line}) : say(Say::DeclareAndWrite, {declaration, line}),
           there);
    return true;
}

bool otherStageBuiltin(At& at, const std::string& name)
{
    bool vertex = at.own.vertex;
    if (stageHas(name, vertex) || !stageHas(name, !vertex))
        return false;
    const std::vector<Token>& t = at.t();
    // Each file written for the other's stage: the two were swapped.
    if (namesOtherStage(at.other)) {
        noteHere(at.d, say(Say::FilesSwapped, {at.own.path, vertex ? "fragment" : "vertex", at.other.path}));
        return true;
    }
    size_t past = at.k + 1;
    if (past < t.size() && t[past].text == "[")
        past = closingBracket(at.own, past) + 1;
    bool written = writtenAt(at.own, at.k);
    bool called = at.k + 1 < t.size() && t[at.k + 1].text == "(";
    if (called)
        past = closingBracket(at.own, at.k + 1) + 1;
    noteHere(at.d, say(Say::OtherStageBuiltin, {name, vertex ? "fragment" : "vertex",
                                                vertex ? "vertex" : "fragment"}));
    // The built-in of this stage that does what was meant.
    static const char* const meant[][4] = {
        // stage (v: vertex), name, what stands for it when read, when written
        {"v", "gl_FragColor", "", "gl_FrontColor"}, {"v", "gl_FragData", "", "gl_FrontColor"},
        {"f", "gl_FrontColor", "gl_Color", "gl_FragColor"}, {"f", "gl_BackColor", "gl_Color", "gl_FragColor"},
        {"f", "gl_FrontSecondaryColor", "gl_SecondaryColor", ""},
        {"f", "gl_BackSecondaryColor", "gl_SecondaryColor", ""}, {"f", "gl_Position", "gl_FragCoord", ""},
        {"f", "gl_FogCoord", "gl_FogFragCoord", ""}};
    for (const auto& m : meant) {
        if ((m[0][0] == 'v') != vertex || name != m[1])
            continue;
        std::string instead = written ? m[3] : m[2];
        if (instead.empty())
            break;
        noteHere(at.d, say(Say::DidYouMean, {"'" + instead + "'"}), replacing(at.own, at.k, past, instead));
        return true;
    }
    if (written && name == "gl_Position" && !vertex) {
        size_t end = statementEnd(at.own, at.k);
        std::string line = end < t.size() ? sourceText(at.own, at.k, end + 1) : "";
        if (!line.empty()) {
            bool there = isAssigned(at.other, "gl_Position");
            noteHere(at.d, say(there ? Say::PositionWrittenThere : Say::PositionToVertex, {line}),
                     there ? replacing(at.own, at.k, end + 1, "") : std::vector<Fix>{});
        }
        return true;
    }
    if (!vertex && moveToVertex(at))
        return true;
    // gl_MultiTexCoordN read in kolor.frag: gl_TexCoord[N], which kolor.vert then writes.
    if (!vertex && name.compare(0, 16, "gl_MultiTexCoord") == 0 && name.size() == 17) {
        std::string coordinate = "gl_TexCoord[" + name.substr(16) + "]";
        noteHere(at.d, say(Say::DidYouMean, {"'" + coordinate + "'"}), replacing(at.own, at.k, at.k + 1, coordinate));
        size_t main = functionDefinition(at.other, "main");
        const std::vector<Token>& o = at.other.tokens;
        if (main + 1 < o.size() && !isAssigned(at.other, "gl_TexCoord")) {
            size_t end = closingBracket(at.other, closingBracket(at.other, main + 1) + 1);
            std::string line = coordinate + " = " + name + ";";
            if (end < o.size())
                noteAt(at.d, at.other, o[end], say(Say::WriteItThere, {line}), inserting(o[end].line, o[end].column, line + "\n"));
        }
        return true;
    }
    if (vertex && name == "gl_FragCoord" && !written) {
        // A place read in kolor.vert: the vertex's, whose pixel is not known yet.
        const Function* f = enclosingFunction(at.mine, at.k);
        bool transformed = false;
        for (size_t i = f ? f->bodyOpen : at.k; i + 1 < at.k; ++i)
            transformed = transformed || (t[i].text == "gl_Position" && t[i + 1].text == "=");
        // Its x and y in the window, worked out from the clip space the vertex lands in.
        std::string swizzle = at.k + 2 < t.size() && t[at.k + 1].text == "." ? t[at.k + 2].text : "";
        if (swizzle == "x" || swizzle == "y" || swizzle == "xy") {
            std::string clip = transformed ? "gl_Position" : "ftransform()";
            std::string place = "(" + clip + "." + swizzle + " / " + clip + ".w * 0.5 + 0.5) * 400.0";
            noteHere(at.d, say(Say::FragCoordInWindow, {place, "gl_FragCoord." + swizzle}),
                     replacing(at.own, at.k, at.k + 3, place));
            return true;
        }
        const char* first = transformed ? "gl_Position" : "gl_Vertex";
        const char* second = transformed ? "gl_Vertex" : "gl_Position";
        noteHere(at.d, say(transformed ? Say::FragCoordAsTransformed : Say::FragCoordAsVertex, {first, second}),
                 replacing(at.own, at.k, at.k + 1, first));
        return true;
    }
    if (vertex) {
        // A fragment's own value read in kolor.vert: the statement belongs in kolor.frag.
        std::string rewritten = asFragmentStatement(at, at.k);
        if (!rewritten.empty())
            noteHere(at.d, say(Say::MoveToFragment, {rewritten}));
        return true;
    }
    // An existing varying that kolor.vert writes from it.
    const std::vector<Token>& o = at.other.tokens;
    for (size_t i = 0; i + 2 < o.size(); ++i) {
        if (o[i].text != name || o[i].kind != TokenKind::Identifier)
            continue;
        size_t start = statementStart(at.other, i);
        const Variable* mineToo = variableAt(at.mine, o[start].text, t.size() - 1);
        const Variable* theirs = anyVariable(at.theirs, o[start].text);
        if (start + 1 < i && o[start + 1].text == "=" && theirs && mineToo &&
            (theirs->storage == Storage::Varying || theirs->storage == Storage::Out) &&
            (mineToo->storage == Storage::Varying || mineToo->storage == Storage::In)) {
            std::string from = sourceText(at.other, start + 2, statementEnd(at.other, start));
            noteHere(at.d, say(Say::VaryingWrittenFrom, {o[start].text, from.empty() ? name : from}),
                     replacing(at.own, at.k, past, o[start].text));
            return true;
        }
    }
    static const char* const passed[][4] = {
        {"gl_Normal", "vec3", "normal", "gl_NormalMatrix * gl_Normal"},
        {"gl_Vertex", "vec4", "position", "gl_ModelViewMatrix * gl_Vertex"},
        {"ftransform", "vec4", "position", "ftransform()"},
        {"gl_FogCoord", "float", "fog", "gl_FogCoord"}};
    for (const auto& p : passed) {
        if (name != p[0])
            continue;
        // A matrix of both stages times it: the product is what is passed.
        size_t begin = at.k;
        std::string value = p[3], type = p[1];
        static const char* const matrices[][2] = {{"gl_NormalMatrix", "vec3"}, {"gl_ModelViewMatrix", "vec4"},
                                                  {"gl_ModelViewProjectionMatrix", "vec4"}, {"gl_ProjectionMatrix", "vec4"}};
        for (const auto& m : matrices) {
            if (at.k >= 2 && t[at.k - 1].text == "*" && t[at.k - 2].text == m[0] && !called &&
                (at.k < 3 || (t[at.k - 3].text != "*" && t[at.k - 3].text != "/" && t[at.k - 3].text != ".")))
                begin = at.k - 2, value = std::string(m[0]) + " * " + name, type = m[1];
        }
        std::string varying = freshName(at.mine, at.theirs, p[2]);
        // Both files' lines as fix-its: the varying declared in each, written in kolor.vert.
        std::string assignment = varying;
        assignment.append(" = ").append(value).append(";");
        std::string declaration = "varying ";
        declaration.append(type).append(" ").append(varying).append(";\n");
        std::vector<Fix> here = replacing(at.own, begin, past, varying);
        size_t first = firstFunctionDefinition(at.own);
        if (first > 0 && first < t.size()) {
            std::vector<Fix> declare = inserting(t[first - 1].line, 1, declaration);
            here.insert(here.end(), declare.begin(), declare.end());
        }
        noteHere(at.d, say(Say::PassInVarying, {type, varying, value}), here);
        size_t main = functionDefinition(at.other, "main");
        if (main > 0 && main < o.size()) {
            size_t end = closingBracket(at.other, closingBracket(at.other, main + 1) + 1);
            if (end < o.size()) {
                std::vector<Fix> there = inserting(o[main - 1].line, 1, declaration);
                there.push_back(Fix{o[end].line, o[end].column, o[end].column, assignment + "\n"});
                noteAt(at.d, at.other, o[end], say(Say::WriteItThere, {assignment}), there);
            }
        }
        return true;
    }
    return true;
}

/* A function that the other file defines: each file has its own, so it is copied here. */
bool definedInOther(At& at, const std::string& name)
{
    const Function* f = functionNamed(at.theirs, name);
    const std::vector<Token>& o = at.other.tokens;
    if (!f || f->bodyClose >= o.size() || f->token == 0 || !(at.k + 1 < at.t().size() && at.t()[at.k + 1].text == "("))
        return false;
    int first = o[f->token - 1].line, last = o[f->bodyClose].line;
    std::string header = sourceText(at.other, f->token - 1, closingBracket(at.other, f->token + 1) + 1);
    std::string lines;
    for (int l = first; l <= last; ++l)
        lines += at.other.lines[static_cast<size_t>(l) - 1] + "\n";
    bool alone = (f->token < 2 || o[f->token - 2].line < first) &&
                 (f->bodyClose + 1 >= o.size() || o[f->bodyClose + 1].line > last);
    // The copy builds here when it reads only its own, this stage's built-ins and what this
    // file has too.
    for (size_t i = f->token + 1; alone && i < f->bodyClose; ++i) {
        const std::string& w = o[i].text;
        if (o[i].kind != TokenKind::Identifier || o[i - 1].text == "." || isTypeName(w) || stageHas(w, at.own.vertex))
            continue;
        const Variable* v = variableAt(at.theirs, w, i);
        bool own = v && v->token > f->token && v->token < f->bodyClose;
        alone = own || w == "in" || w == "out" || w == "inout" || w == "return" || w == "if" || w == "else" ||
                functionNamed(at.mine, w) || (v && anyVariable(at.mine, w));
    }
    const Function* user = enclosingFunction(at.mine, at.k);
    std::vector<Fix> fix;
    if (alone && user && user->token > 0)
        fix = inserting(at.t()[user->token - 1].line, 1, lines);
    noteHere(at.d, say(Say::DefinedInOther, {at.other.path, header.empty() ? name : header,
                                             user ? user->name : "main"}), fix);
    noteAt(at.d, at.other, o[f->token], say(Say::DefinedHere, {name}));
    return true;
}

/* The function NAME defined further down than its call at token K. */
bool definedBelow(At& at, const std::string& name)
{
    const Function* f = functionNamed(at.mine, name);
    if (!f || f->token < at.k)
        return false;
    const std::vector<Token>& t = at.t();
    size_t close = closingBracket(at.own, f->token + 1);
    std::string prototype = sourceText(at.own, f->token - 1, close + 1);
    // A header over several lines, on one.
    if (prototype.empty() && close < t.size()) {
        for (size_t j = f->token - 1; j <= close; ++j) {
            bool tight = j == f->token - 1 || t[j].text == "," || t[j].text == ")" || t[j].text == "(" ||
                         t[j - 1].text == "(";
            prototype += (tight ? "" : " ") + t[j].text;
        }
    }
    const Function* user = enclosingFunction(at.mine, at.k);
    std::vector<Fix> fix;
    if (user)
        fix = inserting(t[user->token - 1].line, 1, prototype + ";\n");
    noteHere(at.d, say(Say::DefinedBelow, {name, prototype, user ? user->name : "its use"}), fix);
    noteAt(at.d, at.own, t[f->token], say(Say::DefinedHere, {name}));
    return true;
}

std::string qualifierWord(Storage storage)
{
    switch (storage) {
    case Storage::Uniform:
        return "uniform";
    case Storage::Varying:
        return "varying";
    case Storage::Attribute:
        return "attribute";
    case Storage::In:
        return "in";
    case Storage::Out:
        return "out";
    case Storage::Const:
        return "const";
    default:
        return "";
    }
}

/* The name declared in the other file, a varying or a uniform that this one leaves out. */
/* The qualifier that this file gives what the other declares with STORAGE: an out is an in. */
std::string ownQualifier(Storage storage)
{
    std::string word = qualifierWord(storage);
    if (word == "out")
        return "in";
    if (word == "in")
        return "out";
    return word;
}

/* This file's declaration of the other's varying or uniform V, as the fix-it that puts it
   above the first function, whose name is ABOVE. */
std::string declarationLikeOther(const At& at, const Variable& v, std::vector<Fix>& fix, std::string& above)
{
    std::string declaration = ownQualifier(v.storage) + " " + v.type + " " + v.name + (v.array ? "[]" : "") + ";";
    size_t first = firstFunctionDefinition(at.own);
    above = "main";
    if (first < at.t().size()) {
        fix = inserting(at.t()[first - 1].line, 1, declaration + "\n");
        above = at.t()[first].text;
    }
    return declaration;
}

bool declaredInOther(At& at, const std::string& name)
{
    const Variable* v = anyVariable(at.theirs, name);
    if (!v || (v->storage != Storage::Varying && v->storage != Storage::Uniform &&
               v->storage != Storage::Out && v->storage != Storage::In))
        return false;
    // A varying of this file's own of a near name, which the other does not declare: its
    // declaration is what was misspelt, never a second one to write.
    std::vector<std::string> own;
    for (const Variable& mine : at.mine.variables) {
        if (v->storage == Storage::Varying && mine.storage == Storage::Varying && !anyVariable(at.theirs, mine.name))
            own.push_back(mine.name);
    }
    std::vector<std::string> meant = nearestOrShortened(name, {&own}, false);
    if (meant.size() == 1) {
        const Variable* misspelt = anyVariable(at.mine, meant[0]);
        const Token use = at.t()[at.k];
        moveTo(at.d, at.t()[misspelt->token]);
        noteHere(at.d, say(Say::RenameLikeOther, {name, meant[0], at.other.vertex ? "kolor.vert" : "kolor.frag"}),
                 renamingAll(at.own, meant[0], name));
        noteAt(at.d, at.own, use, say(Say::MacroUsedHere, {name}));
        return true;
    }
    std::vector<Fix> fix;
    std::string above;
    std::string declaration = declarationLikeOther(at, *v, fix, above);
    noteHere(at.d, say(Say::DeclareLikeOther, {at.other.path, declaration, above}), fix);
    noteAt(at.d, at.other, at.other.tokens[v->token],
           say(Say::DeclaredAs, {name, ownQualifier(v->storage) + " " + v->type}));
    return true;
}

/* The varying or uniform at token K declared here with another type than the other file
   gives it: that type is the fault, and the note writes the other file's. */
bool typeOfOther(At& at, size_t k)
{
    const std::vector<Token>& t = at.t();
    if (k >= t.size() || t[k].kind != TokenKind::Identifier)
        return false;
    const Variable* v = variableAt(at.mine, t[k].text, k);
    const Variable* there = v ? anyVariable(at.theirs, v->name) : nullptr;
    bool shared = v && (v->storage == Storage::Varying || v->storage == Storage::Uniform) && there &&
                  there->storage == v->storage && there->type != v->type && !v->array && !there->array;
    if (!shared || v->token == 0 || t[v->token - 1].text != v->type)
        return false;
    // The fault is the type declared: said there, with the use that met it.
    std::string declaration = qualifierWord(v->storage) + " " + there->type + " " + v->name + ";";
    const Token use = t[k];
    moveTo(at.d, t[v->token - 1]);
    noteHere(at.d, say(Say::TypeLikeOther, {at.other.path, there->type, declaration}),
             replacing(at.own, v->token - 1, v->token, there->type));
    noteAt(at.d, at.own, use, say(Say::MacroUsedHere, {v->name}));
    noteAt(at.d, at.other, at.other.tokens[there->token], say(Say::DeclaredAs, {v->name, qualifierWord(there->storage) + " " + there->type}));
    return true;
}

/* A name declared in this file, but in a block that has ended, or further down. */
bool outOfScope(At& at, const std::string& name)
{
    const Variable* v = anyVariable(at.mine, name);
    const std::vector<Token>& t = at.t();
    if (!v || v->storage == Storage::Parameter)
        return false;
    std::string declaration = v->type + " " + name + ";";
    // The type taken off the declaration, which then only gives the value; the declaration
    // written alone before the statement at BEFORE, at its indentation.
    // Each declaration of the name in the blocks between, as in both branches of an if.
    auto moveDeclaration = [&](size_t before) {
        std::vector<Fix> fix;
        for (const Variable& w : at.mine.variables) {
            bool between = w.name == name && w.token > before && w.scopeEnd < at.k && w.type == v->type;
            if (!between && &w != v)
                continue;
            size_t typeToken = w.token - 1;
            if (w.token == 0 || t[typeToken].text != w.type)
                return std::vector<Fix>{};
            size_t end = statementEnd(at.own, w.token);
            if (w.initialiser < t.size())
                fix.push_back(Fix{t[typeToken].line, t[typeToken].column, t[w.token].column, ""});
            else if (end < t.size() && t[end].text == ";" && statementStart(at.own, w.token) == typeToken)
                fix.push_back(replacing(at.own, typeToken, end + 1, "").front());
            else
                return std::vector<Fix>{};
        }
        const Token& at2 = t[before];
        fix.push_back(Fix{at2.line, at2.column, at2.column,
                          declaration + "\n" + std::string(static_cast<size_t>(at2.column) - 1, ' ')});
        return fix;
    };
    const Function* owner = enclosingFunction(at.mine, v->token);
    const Function* user = enclosingFunction(at.mine, at.k);
    if (v->storage == Storage::Local && owner && user && owner != user) {
        // Another function's own: declared again here, with its value when that is the same
        // everywhere (numbers, built-ins, constants).
        bool same = v->initialiser < t.size();
        size_t end = same ? expressionEnd(at.own, v->initialiser) : v->initialiser;
        for (size_t i = v->initialiser; same && i < end; ++i) {
            const Variable* used = t[i].kind == TokenKind::Identifier ? variableAt(at.mine, t[i].text, i) : nullptr;
            same = t[i].kind != TokenKind::Identifier || isTypeName(t[i].text) ||
                   (used ? used->storage == Storage::Const && !enclosingFunction(at.mine, used->token)
                         : isBuiltin(t[i].text));
        }
        std::string value = same ? sourceText(at.own, v->initialiser, end) : "";
        std::string written = v->type + " " + name + (value.empty() ? "" : " = " + value) + ";";
        std::vector<Fix> fix;
        size_t statement = statementStart(at.own, at.k);
        if (!value.empty())
            fix.push_back(Fix{t[statement].line, t[statement].column, t[statement].column,
                              written + "\n" + std::string(static_cast<size_t>(t[statement].column) - 1, ' ')});
        noteHere(at.d, say(value.empty() ? Say::LocalOfAnotherAlone : Say::LocalOfAnother, {name, owner->name, user->name, written}), fix);
        noteAt(at.d, at.own, t[v->token], say(Say::DeclaredAs, {name, v->type}));
        return true;
    }
    if (v->token < at.k && v->scopeEnd < at.k && v->scopeEnd < t.size()) {
        // Before the statement that holds the block: a for's own variable stands in its brackets.
        size_t block = v->scopeEnd;
        size_t open = block;
        while (open > 0 && !(t[open].text == "{" && closingBracket(at.own, open) == block) &&
               !(t[open].text == "(" && open > 0 && t[open - 1].text == "for" && open < v->token))
            --open;
        size_t before = t[open].text == "(" ? open - 1 : statementStart(at.own, open > 0 ? open - 1 : 0);
        if (t[open].text == "{" && open > 1 && t[open - 1].text == ")") {
            size_t bracket = openingBracket(at.own, open - 1);
            if (bracket > 0 && bracket < t.size())
                before = bracket - 1;
        }
        while (before > 0 && t[before].text == ")")
            before = statementStart(at.own, openingBracket(at.own, before));
        // `} else {`: before the if that the else belongs to.
        while (before > 0 && t[before].text == "else" && t[before - 1].text == "}") {
            size_t brace = openingBracket(at.own, before - 1);
            size_t back = brace > 0 && t[brace - 1].text == ")" ? openingBracket(at.own, brace - 1) : t.size();
            if (back == 0 || back >= t.size())
                break;
            before = back - 1;
        }
        const std::string& word = t[before].text;
        bool keyword = word == "if" || word == "for" || word == "while" || word == "do" || word == "else";
        if (keyword)
            noteHere(at.d, say(Say::DeclaredInStatement, {name, word, std::to_string(t[before].line), declaration}),
                     moveDeclaration(before));
        else
            noteHere(at.d, say(Say::DeclaredInBlock, {name, std::to_string(t[v->scopeEnd].line), declaration}),
                     moveDeclaration(before));
        noteAt(at.d, at.own, t[v->token], say(Say::DeclaredAs, {name, v->type}));
        return true;
    }
    if (v->token > at.k && owner == user && owner) {
        // The whole declaration moved up, when what its value reads is there already.
        size_t use = statementStart(at.own, at.k);
        size_t start = statementStart(at.own, v->token), end = statementEnd(at.own, v->token);
        bool ready = end < t.size() && t[end].text == ";" && t[start].line == t[end].line &&
                     (start == 0 || t[start - 1].line < t[start].line) && t[use].depth == t[start].depth;
        for (size_t i = v->token + 1; ready && i < end; ++i) {
            if (t[i].kind == TokenKind::Identifier && !isTypeName(t[i].text) && !isBuiltin(t[i].text) &&
                !functionNamed(at.mine, t[i].text))
                ready = variableAt(at.mine, t[i].text, use) != nullptr;
        }
        std::string whole = ready ? sourceText(at.own, start, end + 1) : "";
        if (!whole.empty()) {
            std::vector<Fix> fix{Fix{t[start].line, 1, static_cast<int>(at.own.lines[static_cast<size_t>(t[start].line) - 1].size()) + 1, ""},
                                 Fix{t[use].line, t[use].column, t[use].column,
                                     whole + "\n" + std::string(static_cast<size_t>(t[use].column) - 1, ' ')}};
            bool sameLine = t[start].line == t[use].line;
            noteHere(at.d, say(Say::MoveAboveUse, {whole, std::to_string(t[use].line), name}), sameLine ? std::vector<Fix>{} : fix);
            noteAt(at.d, at.own, t[v->token], say(Say::DeclaredAs, {name, v->type}));
            return true;
        }
        noteHere(at.d, say(Say::DeclaredBelowUse, {name, v->type}), moveDeclaration(statementStart(at.own, at.k)));
        noteAt(at.d, at.own, t[v->token], say(Say::DeclaredAs, {name, v->type}));
        return true;
    }
    if (v->token > at.k && !owner) {
        // A global declared below the function that uses it: its line moved above that one.
        size_t start = statementStart(at.own, v->token), end = statementEnd(at.own, v->token);
        std::string line = end < t.size() ? sourceText(at.own, start, end + 1) : "";
        const Function* above = user;
        if (line.empty() || !above || above->token == 0)
            return false;
        std::vector<Fix> fix;
        int first = t[start].line;
        bool alone = (start == 0 || t[start - 1].line < first) && (end + 1 >= t.size() || t[end + 1].line > first) &&
                     t[end].line == first;
        if (alone) {
            fix.push_back(Fix{first, 1, static_cast<int>(at.own.lines[static_cast<size_t>(first) - 1].size()) + 1, ""});
            fix.push_back(Fix{t[above->token - 1].line, 1, 1, line + "\n"});
        }
        noteHere(at.d, say(Say::MoveAbove, {line, above->name}), fix);
        noteAt(at.d, at.own, t[v->token], say(Say::DeclaredAs, {name, qualifierWord(v->storage).empty() ? v->type : qualifierWord(v->storage) + " " + v->type}));
        return true;
    }
    return false;
}

/* A lookup's sampler that the file never declares, and no sampler of its type that it may
   have misspelt: the uniform to declare. */
bool undeclaredSampler(At& at, const std::string& name)
{
    const std::vector<Token>& t = at.t();
    std::string lookup = at.k > 1 && t[at.k - 1].text == "(" ? t[at.k - 2].text : "";
    static const char* const samplers[][2] = {{"texture1D", "sampler1D"}, {"texture2D", "sampler2D"},
                                              {"texture3D", "sampler3D"}, {"textureCube", "samplerCube"}};
    size_t first = firstFunctionDefinition(at.own);
    for (const auto& sampler : samplers) {
        if (lookup != sampler[0] || first == 0 || first >= t.size())
            continue;
        for (const Variable& v : at.mine.variables) {
            if (v.type == sampler[1])
                return false;
        }
        std::string declaration = std::string("uniform ") + sampler[1] + " " + name + ";";
        noteHere(at.d, say(Say::DeclareSampler, {declaration}), inserting(t[first - 1].line, 1, declaration + "\n"));
        return true;
    }
    return false;
}

/* The note that puts '#version 120' where the file's #version stands, or on its first line. */
/* mat2x3 and the rest of GLSL 1.20's matrices of two sizes, mat2x2 to mat4x4 among them. */
bool isNonSquareMatrix(const std::string& word)
{
    return word.size() == 6 && word.compare(0, 3, "mat") == 0 && word[4] == 'x' && word[3] >= '2' &&
           word[3] <= '4' && word[5] >= '2' && word[5] <= '4';
}

void noteVersion120(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t version = 0;
    while (version < t.size() && t[version].text != "#version")
        ++version;
    if (version < t.size())
        noteAt(at.d, at.own, t[version], say(Say::Version120Here),
               replacing(at.own, version, std::min(version + 2, t.size()), "#version 120"));
    else
        at.d.notes.push_back(Note{&at.own, 1, 1, say(Say::Version120First), inserting(1, 1, "#version 120\n")});
}

/* ---- Words from elsewhere: misspelt keywords, other languages' names and syntax. ---- */

/* The keyword that the undeclared name at token C misspells: one of a statement's or a
   declaration's first words where a statement starts, else true or false; empty for none. */
std::string keywordMeant(const At& at, size_t c)
{
    const std::vector<Token>& t = at.t();
    if (c >= t.size() || t[c].kind != TokenKind::Identifier)
        return "";
    const std::string& typed = t[c].text;
    if (isTypeName(typed) || isBuiltin(typed) || anyVariable(at.mine, typed) || functionNamed(at.mine, typed))
        return "";
    static const std::vector<std::string> starting = {
        "return", "else",    "while",   "for",     "discard",   "break",    "continue",
        "struct", "void",    "uniform", "varying", "attribute", "const",    "invariant", "if"};
    static const std::vector<std::string> values = {"true", "false"};
    // A statement starts after a block, an 'else', or the condition of an if or a loop.
    // The #version line before it ends no statement, but nothing of one stands on it either.
    size_t start = statementStart(at.own, c);
    bool afterVersion = start < c && t[start].text == "#version" && t[c - 1].line == t[start].line;
    bool starts = start == c || afterVersion || (c > 0 && (t[c - 1].text == "}" || t[c - 1].text == "else"));
    if (!starts && c > 0 && t[c - 1].text == ")") {
        size_t open = openingBracket(at.own, c - 1);
        starts = open > 0 && open < t.size() &&
                 (t[open - 1].text == "if" || t[open - 1].text == "while" || t[open - 1].text == "for");
    }
    std::vector<std::string> near = nearestNames(typed, starts ? starting : values);
    if (starts && typed == "fi")
        near = {"if"};  // too short for a spelling's distance
    if (near.size() != 1)
        return "";
    // What may follow the keyword: `fog = 0.5;` is no 'for'.
    const std::string& meant = near[0];
    if (meant == "else" && typed.find("if") != std::string::npos)
        return "";  // `elseif`, said as 'else if'
    const Token* next = c + 1 < t.size() ? &t[c + 1] : nullptr;
    const std::string after = next ? next->text : "";
    bool fits = !starts || meant == "else" ? after != "=" && after != "." && after != "["
                : meant == "while" || meant == "for" || meant == "if" ? after == "("
                : meant == "discard" || meant == "break" || meant == "continue" ? after == ";"
                : meant == "return" ? after == ";" || after == "(" || after == "-" || after == "!" ||
                                          (next && next->kind != TokenKind::Punctuation && next->kind != TokenKind::Other)
                                    : next && next->kind == TokenKind::Identifier;
    return fits ? meant : "";
}

/* `retrun x;`, `esle {`, `unifrom float k;`: the driver stops at the word or just past it. */
bool misspeltKeyword(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    std::vector<size_t> candidates = {k};
    if (k > 0) {
        candidates.push_back(k - 1);
        if (t[k - 1].text == ")") {
            size_t open = openingBracket(at.own, k - 1);
            if (open > 0 && open < t.size())
                candidates.push_back(open - 1);
        }
    }
    // `fro (int i = 0; ...`: the word before the brackets that the driver stopped in.
    size_t open = enclosingParenthesis(at.own, k);
    if (open > 0 && t[open].text == "(")
        candidates.push_back(open - 1);
    for (size_t c : candidates) {
        std::string meant = keywordMeant(at, c);
        if (meant.empty())
            continue;
        moveTo(at.d, t[c]);
        if (has(at.d.message, "syntax error"))
            at.d.message = say(Say::UnknownWord, {t[c].text});
        noteHere(at.d, say(Say::MeantKeyword, {meant}), replacing(at.own, c, c + 1, meant));
        return true;
    }
    return false;
}

/* Whether the body of F holds a misspelt 'return', which a missing return follows from. */
bool returnMisspelt(const At& at, const Function& f)
{
    for (size_t i = f.bodyOpen + 1; i < f.bodyClose && i < at.t().size(); ++i) {
        if (keywordMeant(at, i) == "return")
            return true;
    }
    return false;
}

/* The text of the arguments of the call whose '(' is token OPEN, each as written; empty when
   one is not on one line. WRAP puts an argument of more than one operand in brackets. */
std::vector<std::string> callArguments(const Source& src, size_t open, bool wrap)
{
    const std::vector<Token>& t = src.tokens;
    std::vector<std::string> out;
    size_t close = closingBracket(src, open);
    if (close >= t.size() || close == open + 1)
        return out;
    size_t a = open + 1;
    for (size_t i = open + 1; i <= close; ++i) {
        if (i != close && !(t[i].text == "," && t[i].depth == t[open].depth + 1))
            continue;
        std::string text = sourceText(src, a, i);
        if (text.empty())
            return {};
        out.push_back(wrap && operandAfter(src, a - 1) != i ? "(" + text + ")" : text);
        a = i + 1;
    }
    return out;
}

/* What stands for a value of TYPE as the colour of the stage: the line that shows it. */
std::string shownAsColour(const At& at, const std::string& value, const std::string& type)
{
    std::string colour = type == "vec4"   ? value
                         : type == "vec3" ? "vec4(" + value + ", 1.0)"
                         : type == "vec2" ? "vec4(" + value + ", 0.0, 1.0)"
                                          : "vec4(vec3(" + value + "), 1.0)";
    return std::string(at.own.vertex ? "gl_FrontColor" : "gl_FragColor") + " = " + colour + ";";
}

/* Shadertoy's inputs, which kolory does not give: a constant, the window's size, the
   built-ins of the fragment. */
bool shadertoyName(At& at, const std::string& name)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    static const char* const times[][2] = {
        {"iTime", "const float iTime = 0.0;"}, {"iGlobalTime", "const float iGlobalTime = 0.0;"},
        {"iTimeDelta", "const float iTimeDelta = 0.0;"}, {"iFrame", "const int iFrame = 0;"}};
    for (const auto& c : times) {
        if (name != c[0])
            continue;
        const Function* f = enclosingFunction(at.mine, k);
        int line = f && f->token > 0 ? t[f->token - 1].line : t[statementStart(at.own, k)].line;
        noteHere(at.d, say(Say::NoTime, {c[1]}), inserting(line, 1, std::string(c[1]) + "\n"));
        return true;
    }
    // The value with its swizzle: 'iResolution.xy' is written 'vec2(400.0)' whole.
    std::string swizzle = k + 2 < t.size() && t[k + 1].text == "." ? t[k + 2].text : "";
    size_t end = swizzle.empty() ? k + 1 : k + 3;
    int size = swizzle.empty() ? 0 : static_cast<int>(swizzle.size());
    auto sized = [&](int n, const char* whole, const std::string& one) {
        return n == 0 ? std::string(whole) : n == 1 ? one : "vec" + std::to_string(n) + "(" + one + ")";
    };
    std::string written;
    Say said = Say::ShadertoyName;
    if (name == "iResolution" && size <= 4) {
        said = Say::WindowSize;
        if (swizzle.find_first_not_of("xyrgst") != std::string::npos)
            return false;
        written = sized(size, "vec3(400.0, 400.0, 1.0)", "400.0");
    } else if (name == "iMouse" && size <= 4) {
        said = Say::NoMouse;
        written = sized(size, "vec4(0.0)", "0.0");
    } else if (!at.own.vertex && name == "fragCoord") {
        written = "gl_FragCoord.xy";
        end = k + 1;
    } else if (!at.own.vertex && (name == "fragColor" || name == "FragColor" || name == "outColor")) {
        written = "gl_FragColor";
        end = k + 1;
    }
    if (written.empty())
        return false;
    std::string was = sourceText(at.own, k, end);
    noteHere(at.d, say(said, {written, was.empty() ? name : was}), replacing(at.own, k, end, written));
    return true;
}

/* A name of HLSL, C or a later GLSL, undeclared here: the GLSL 1.10 text for it. */
bool foreignName(At& at, const std::string& name)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    bool isCall = k + 1 < t.size() && t[k + 1].text == "(";
    static const char* const constants[][2] = {
        {"PI", "3.14159265"}, {"M_PI", "3.14159265"}, {"pi", "3.14159265"},
        {"TWO_PI", "6.28318531"}, {"TAU", "6.28318531"}, {"M_PI_2", "1.57079633"}};
    for (const auto& c : constants) {
        if (isCall || name != c[0])
            continue;
        std::string declaration = std::string("const float ") + c[0] + " = " + c[1] + ";";
        const Function* f = enclosingFunction(at.mine, k);
        int line = f && f->token > 0 ? t[f->token - 1].line : t[statementStart(at.own, k)].line;
        noteHere(at.d, say(Say::DeclareConstant, {name, declaration}), inserting(line, 1, declaration + "\n"));
        return true;
    }
    if (!isCall && shadertoyName(at, name))
        return true;
    if (!isCall)
        return false;
    size_t close = closingBracket(at.own, k + 1);
    if (close >= t.size())
        return false;
    // The same function under another name: the name alone is written anew.
    static const char* const renamed[][2] = {
        {"lerp", "mix"},        {"frac", "fract"},          {"atan2", "atan"},
        {"fmod", "mod"},        {"rsqrt", "inversesqrt"},   {"tex1D", "texture1D"},
        {"tex2D", "texture2D"}, {"tex3D", "texture3D"},     {"texCUBE", "textureCube"},
        {"ddx", "dFdx"},        {"ddy", "dFdy"},            {"fabs", "abs"},
        {"fmin", "min"},        {"fmax", "max"},            {"powf", "pow"},
        {"sqrtf", "sqrt"},      {"float2", "vec2"},         {"float3", "vec3"},
        {"float4", "vec4"},     {"half2", "vec2"},          {"half3", "vec3"},
        {"half4", "vec4"},      {"double2", "vec2"},        {"double3", "vec3"},
        {"double4", "vec4"},    {"int2", "ivec2"},          {"int3", "ivec3"},
        {"int4", "ivec4"},      {"bool2", "bvec2"},         {"bool3", "bvec3"},
        {"bool4", "bvec4"},     {"float2x2", "mat2"},       {"float3x3", "mat3"},
        {"float4x4", "mat4"}};
    for (const auto& r : renamed) {
        if (name != r[0])
            continue;
        std::string call = sourceText(at.own, k + 1, close + 1);
        noteHere(at.d, say(Say::ForeignName, {name, r[1] + call}), replacing(at.own, k, k + 1, r[1]));
        return true;
    }
    // A function that GLSL writes otherwise: the call rewritten from its own arguments.
    static const char* const rewritten[][3] = {
        // name, arguments, what GLSL writes, %1 %2 %3 being the arguments
        {"saturate", "1", "clamp(%1, 0.0, 1.0)"}, {"mul", "2", "%1 * %2"},
        {"round", "1", "floor(%1 + 0.5)"},        {"roundEven", "1", "floor(%1 + 0.5)"},
        {"rcp", "1", "1.0 / %1"},                 {"mad", "3", "%1 * %2 + %3"},
        {"trunc", "1", "sign(%1) * floor(abs(%1))"}};
    for (const auto& r : rewritten) {
        if (name != r[0])
            continue;
        // An argument goes in brackets where the text puts it next to an operator.
        std::vector<std::string> given = callArguments(at.own, k + 1, std::string(r[2]).compare(0, 2, "%1") == 0);
        if (given.size() != static_cast<size_t>(r[1][0] - '0'))
            return false;
        std::string written;
        for (const char* c = r[2]; *c; ++c) {
            if (c[0] == '%' && c[1] >= '1' && c[1] <= '3') {
                written += given[static_cast<size_t>(c[1] - '1')];
                ++c;
            } else {
                written += *c;
            }
        }
        // A product or a quotient in brackets where an operator or a swizzle binds to it.
        std::string form = r[2];
        bool product = form.find(" * ") != std::string::npos || form.find(" / ") != std::string::npos;
        auto binds = [&](size_t i) {
            return i < t.size() && (t[i].text == "*" || t[i].text == "/" || t[i].text == "-" || t[i].text == ".");
        };
        if (product && k > 0 && (binds(k - 1) || binds(close + 1)))
            written = called("", written);
        noteHere(at.d, say(Say::ForeignName, {called(name, "..."), written}),
                 replacing(at.own, k, close + 1, written));
        return true;
    }
    if (name == "inverse") {
        std::vector<std::string> given = callArguments(at.own, k + 1, false);
        if (given.size() != 1)
            return false;
        static const char* const matrices[] = {"gl_ModelViewMatrix", "gl_ProjectionMatrix",
                                               "gl_ModelViewProjectionMatrix", "gl_NormalMatrix"};
        for (const char* m : matrices) {
            if (given[0] != m)
                continue;
            std::string written = std::string(m) + "Inverse";
            if (given[0] == "gl_NormalMatrix")
                written = "transpose(mat3(gl_ModelViewMatrix))";
            if (given[0] == "gl_NormalMatrix" && glslVersion(at.own) < 120)
                break;
            noteHere(at.d, say(Say::InverseMatrix, {written}), replacing(at.own, k, close + 1, written));
            return true;
        }
        noteHere(at.d, say(Say::NoInverse, {given[0]}));
        return true;
    }
    if (name == "printf" || name == "print") {
        std::vector<std::string> given = callArguments(at.own, k + 1, false);
        std::string value = given.empty() ? "x" : given.back();
        size_t a = close;
        while (a > k + 2 && !(t[a - 1].text == "," && t[a - 1].depth == t[k + 1].depth + 1))
            --a;
        noteHere(at.d, say(Say::NoPrinting, {shownAsColour(at, value, typeOf(at.own, at.mine, a, close))}));
        return true;
    }
    return false;
}

/* `(float)i`: C's cast, which GLSL writes as a constructor, `float(i)`. */
bool cCast(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    if (t[k].text != ")" || k < 2 || t[k - 2].text != "(" || !isTypeName(t[k - 1].text) || t[k - 1].text == "void")
        return false;
    size_t past = operandAfter(at.own, k);
    if (past <= k + 1 || past > t.size())
        return false;
    std::string operand = sourceText(at.own, k + 1, past);
    if (operand.empty())
        return false;
    bool bracketed = t[k + 1].text == "(" && closingBracket(at.own, k + 1) + 1 == past;
    std::string written = t[k - 1].text + (bracketed ? operand : "(" + operand + ")");
    moveTo(at.d, t[k - 2]);
    noteHere(at.d, say(Say::CCast, {written}), replacing(at.own, k - 2, past, written));
    return true;
}

/* `#extension GL_...: require` for one this driver lacks: the line left out. */
bool extensionRequired(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = 0;
    while (k < t.size() && !(t[k].line == at.d.line && t[k].text == "#extension"))
        ++k;
    if (k >= t.size())
        return false;
    const std::string& line = at.own.lines[static_cast<size_t>(t[k].line) - 1];
    bool required = line.find("require") != std::string::npos;
    noteHere(at.d, say(required ? Say::ExtensionMissing : Say::ExtensionLeftOut, {quotedName(at.d.message), line}),
             {Fix{t[k].line, 1, static_cast<int>(line.size()) + 1, ""}});
    return true;
}

/* `v.normalize()`: a method, which no GLSL has for a vector; `a.length()` of an array is 1.20's. */
bool methodCall(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t dot = at.k;
    while (dot + 3 < t.size() && t[dot].line == t[at.k].line &&
           !(t[dot].text == "." && t[dot + 1].kind == TokenKind::Identifier && t[dot + 2].text == "("))
        ++dot;
    if (dot + 3 >= t.size() || t[dot].text != ".")
        return false;
    const std::string& method = t[dot + 1].text;
    size_t owner = operandBefore(at.own, dot);
    bool bracketed = t[owner].text == "(" && closingBracket(at.own, owner) + 1 == dot;
    std::string receiver = bracketed ? sourceText(at.own, owner + 1, dot - 1) : sourceText(at.own, owner, dot);
    const Variable* v = owner + 1 == dot ? variableAt(at.mine, t[owner].text, owner) : nullptr;
    if (receiver.empty() || !isBuiltin(method) || builtinVariable(method) || (v && v->array))
        return false;
    size_t close = closingBracket(at.own, dot + 2);
    std::string rest = close < t.size() && close > dot + 3 ? sourceText(at.own, dot + 3, close) : "";
    if (close >= t.size() || (close > dot + 3 && rest.empty()))
        return false;
    std::string written = method + "(" + receiver + (rest.empty() ? "" : ", " + rest) + ")";
    moveTo(at.d, t[owner]);
    noteHere(at.d, say(Say::NoMethods, {written}), replacing(at.own, owner, close + 1, written));
    return true;
}

/* `vec4((1.0, 0.5, 0.5, 1.0))` and `c = (1.0, 0.5, 0.5);`: a comma expression meant as a list. */
bool commaList(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    size_t open = enclosingParenthesis(at.own, k);
    if (t[open].text != "(" || open == 0)
        return false;
    size_t close = closingBracket(at.own, open);
    std::string inside = close < t.size() ? sourceText(at.own, open + 1, close) : "";
    if (inside.empty())
        return false;
    const Token& before = t[open - 1];
    if (before.text == "(" && open >= 2 && isTypeName(t[open - 2].text) && close + 1 < t.size() &&
        t[close + 1].text == ")") {
        moveTo(at.d, t[open]);
        std::vector<Fix> fix = replacing(at.own, open, open + 1, "");
        std::vector<Fix> end = replacing(at.own, close, close + 1, "");
        fix.insert(fix.end(), end.begin(), end.end());
        noteHere(at.d, say(Say::CommaInConstructor, {t[open - 2].text + "(" + inside + ")"}), fix);
        return true;
    }
    if (before.kind == TokenKind::Identifier || before.text == ")" || before.text == "]")
        return false;
    // The type of what the list is given to: the variable declared or assigned.
    size_t start = statementStart(at.own, open);
    std::string type;
    if (before.text == "=" && open >= 2) {
        const Variable* v = variableAt(at.mine, t[open - 2].text, open - 2);
        type = v ? v->type : typeOf(at.own, at.mine, operandBefore(at.own, open - 1), open - 1);
    } else if (before.text == "return") {
        const Function* f = enclosingFunction(at.mine, open);
        type = f ? f->returnType : "";
    }
    if (type.compare(0, 3, "vec") != 0 || start >= open)
        return false;
    moveTo(at.d, t[open]);
    noteHere(at.d, say(Say::TupleNeedsType, {type + "(" + inside + ")"}), inserting(t[open].line, t[open].column, type));
    return true;
}

/* `x = 1.0;` with no 'x' declared anywhere: the statement that first gives it a value, at the
   start of a statement or of a for's header, declares it with the type of that value. */
void declareWhereAssigned(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    bool starts = statementStart(at.own, k) == k || (k >= 2 && t[k - 1].text == "(" && t[k - 2].text == "for");
    if (!starts || k + 2 >= t.size() || t[k + 1].text != "=" || anyVariable(at.mine, t[k].text) != nullptr)
        return;
    size_t end = expressionEnd(at.own, k + 2);
    std::string type = typeOf(at.own, at.mine, k + 2, end);
    if (type.empty() || type == "void")
        return;
    std::string declaration = type + " " + sourceText(at.own, k, end);
    if (declaration.size() == type.size() + 1)
        return;
    noteHere(at.d, say(Say::DeclareWhereGiven, {t[k].text, declaration + (end < t.size() && t[end].text == ";" ? ";" : "")}),
             inserting(t[k].line, t[k].column, type + " "));
}

bool undeclared(At& at)
{
    const std::string name = quotedName(at.d.message);
    const std::vector<Token>& t = at.t();
    if (t[at.k].text != name)
        return false;
    if (isBuiltin(name) && coreProfile(at.own))
        return true;  // said once at the #version line
    if (foreignName(at, name))
        return true;
    if (name == "texture" && glslVersion(at.own) < 130 && at.k + 2 < t.size() && t[at.k + 1].text == "(") {
        const Variable* sampler = variableAt(at.mine, t[at.k + 2].text, at.k);
        std::string lookup = sampler ? textureFor(sampler->type) : "";
        if (!lookup.empty()) {
            noteHere(at.d, say(Say::LookupBySampler, {lookup, sampler->type}),
                     replacing(at.own, at.k, at.k + 1, lookup));
            return true;
        }
    }
    if (isBuiltin(name) && !builtinVariable(name) && !(at.k + 1 < t.size() && t[at.k + 1].text == "(") &&
        stageHas(name, at.own.vertex)) {
        noteHere(at.d, say(Say::CallIt, {name}), inserting(t[at.k].line, t[at.k].column + static_cast<int>(name.size()), "()"));
        return true;
    }
    if (isNonSquareMatrix(name) && glslVersion(at.own) < 120) {
        noteHere(at.d, say(Say::Version120Type, {name}), versionFix(at.own, "120"));
        return true;
    }
    if (isGlsl120Builtin(name) && glslVersion(at.own) < 120 && (stageHas(name, at.own.vertex) || !stageHas(name, !at.own.vertex))) {
        noteVersion120(at);
        return true;
    }
    if (otherStageBuiltin(at, name) || definedBelow(at, name) || declaredInOther(at, name) ||
        outOfScope(at, name) || definedInOther(at, name) || undeclaredSampler(at, name))
        return true;
    const std::vector<std::string>& ownNames = at.mine.names;
    const std::vector<std::string>& varyings = at.other.varyings;
    static const std::vector<std::string> constructors = {"float", "int", "bool", "vec2", "vec3", "vec4",
                                                          "ivec2", "ivec3", "ivec4", "bvec2", "bvec3", "bvec4",
                                                          "mat2", "mat3", "mat4"};
    static const std::vector<std::string> none;
    bool called = at.k + 1 < t.size() && t[at.k + 1].text == "(";
    // A log of hundreds of names unknown is no typo: past them, the names are not looked for.
    const size_t searchesAtMost = 256;
    auto known = at.mine.nearest.find(name);
    if (known == at.mine.nearest.end()) {
        if (at.mine.searches >= searchesAtMost)
            return true;
        ++at.mine.searches;
        // A value is not meant as a function: uncalled, a name is looked for among values.
        static const auto valuesOf = [](bool vertex) {
            std::vector<std::string> out;
            for (const std::string& b : builtinNames(vertex)) {
                if (builtinVariable(b))
                    out.push_back(b);
            }
            return out;
        };
        static const std::vector<std::string> vertexValues = valuesOf(true), fragmentValues = valuesOf(false);
        const std::vector<std::string>& builtins =
            called ? builtinNames(at.own.vertex) : at.own.vertex ? vertexValues : fragmentValues;
        known = at.mine.nearest
                    .emplace(name, nearestOrShortened(name, {&builtins, &ownNames, &varyings,
                                                             called ? &constructors : &none}, called))
                    .first;
    }
    std::vector<std::string> meant = known->second;
    // `fog = 0.5;` is no call of 'log': a value is not meant as a function.
    if (!called)
        meant.erase(std::remove_if(meant.begin(), meant.end(),
                                   [](const std::string& m) { return isBuiltin(m) && !builtinVariable(m); }),
                    meant.end());
    // `vec(1.0, 0.0, 0.0, 1.0)`: of the vectors meant, the one of as many components.
    if (called && meant.size() > 1) {
        size_t close = closingBracket(at.own, at.k + 1);
        int count = 0;
        size_t a = at.k + 2;
        for (size_t i = at.k + 2; i <= close && close < t.size() && count >= 0; ++i) {
            if (i != close && !(t[i].text == "," && t[i].depth == t[at.k + 1].depth + 1))
                continue;
            int n = componentCount(typeOf(at.own, at.mine, a, i));
            count = n == 0 ? -1 : count + n;
            a = i + 1;
        }
        std::string sized = "vec" + std::to_string(count);
        if (std::find(meant.begin(), meant.end(), sized) != meant.end())
            meant = {sized};
    }
    // A name cut short or spelt by some of its letters is a weaker guess: never one that the
    // statement reads as well (`col = colour * 0.5;`), nor one with a value already when the
    // name is given its whole value (`light = ...` beside `lightDir`): a declaration was left
    // out there.
    size_t end = statementEnd(at.own, at.k);
    bool givenWhole = statementStart(at.own, at.k) == at.k && at.k + 1 < t.size() && t[at.k + 1].text == "=";
    if (!meant.empty() && nearestNames(name, meant).empty()) {
        meant.erase(std::remove_if(meant.begin(), meant.end(),
                                   [&](const std::string& m) {
                                       bool read = false;
                                       for (size_t i = statementStart(at.own, at.k); i < end && i < t.size(); ++i)
                                           read = read || t[i].text == m;
                                       return read || (givenWhole && isAssigned(at.own, m));
                                   }),
                    meant.end());
    }
    if (meant.empty()) {
        declareWhereAssigned(at);
        return true;
    }
    // `vec3 colou = ...;` and 'colour' used below: the declaration is what was misspelt, when
    // the name it declares is used nowhere else and the name undeclared three times or more.
    const Variable* declared = meant.size() == 1 ? variableAt(at.mine, meant[0], at.k) : nullptr;
    auto uses = [&](const std::string& word) {
        return std::count_if(t.begin(), t.end(), [&](const Token& x) { return x.text == word; });
    };
    if (declared && (declared->storage == Storage::Local || declared->storage == Storage::Parameter) &&
        declared->token < at.k && uses(meant[0]) == 1 && uses(name) >= 3) {
        moveTo(at.d, t[declared->token]);
        noteHere(at.d, say(Say::RenameDeclaration, {name}), replacing(at.own, declared->token, declared->token + 1, name));
        return true;
    }
    std::vector<Fix> fix;
    if (meant.size() == 1)
        fix = replacing(at.own, at.k, at.k + 1, meant[0]);
    const Variable* passed = meant.size() == 1 && !isBuiltin(meant[0]) &&
                                     std::find(ownNames.begin(), ownNames.end(), meant[0]) == ownNames.end()
                                 ? anyVariable(at.theirs, meant[0])
                                 : nullptr;
    if (passed && std::find(varyings.begin(), varyings.end(), meant[0]) != varyings.end()) {
        std::vector<Fix> declare;
        std::string above;
        std::string declaration = declarationLikeOther(at, *passed, declare, above);
        fix.insert(fix.end(), declare.begin(), declare.end());
        noteHere(at.d, say(Say::DeclaredInOther, {quotedList(meant), at.other.path, declaration, above}), fix);
    } else
        noteHere(at.d, say(Say::DidYouMean, {quotedList(meant)}), fix);
    return true;
}

/* ---- Values that cannot be written, conditions and comparisons, swizzles. ---- */

/* The tokens [FROM, TO) of SRC read the same as those [OTHER, ...). */
bool sameTokens(const Source& src, size_t from, size_t to, size_t other)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t i = from; i < to; ++i) {
        if (other + (i - from) >= t.size() || t[other + (i - from)].text != t[i].text)
            return false;
    }
    return true;
}

/* A value that a shader only reads, copied into a variable of its own at the start of the
   function that writes it: the declaration, and every use there renamed. */
bool copyReadOnly(At& at, size_t k, bool uniform)
{
    const Source& s = at.own;
    const std::vector<Token>& t = s.tokens;
    const std::string& name = t[k].text;
    // The value written: the name, an element of an array, or a field of one.
    size_t end = k + 1;
    if (end < t.size() && t[end].text == "[")
        end = closingBracket(s, end) + 1;
    std::string type = end < t.size() ? typeOf(s, at.mine, k, end) : "";
    if (end + 1 < t.size() && t[end].text == "." && end > k + 1 &&
        !builtinField(type, t[end + 1].text).empty()) {
        type = builtinField(type, t[end + 1].text);
        end += 2;
    }
    std::string value = sourceText(s, k, end);
    const Function* f = enclosingFunction(at.mine, k);
    if (type.empty() || value.empty() || !f || f->bodyOpen >= t.size())
        return false;
    std::string base = name.compare(0, 3, "gl_") == 0 ? name.substr(3) : "my_" + name;
    if (end > k + 1 && t[end - 1].kind == TokenKind::Identifier)
        base += "_" + t[end - 1].text;
    else if (end > k + 1 && t[k + 2].kind == TokenKind::Number)
        base += t[k + 2].text;
    // fragCoord for gl_FragCoord, myK for k, lightSourcePosition for gl_LightSource[0].position.
    std::string copy;
    for (size_t i = 0; i < base.size(); ++i) {
        if (base[i] == '_' && i + 1 < base.size())
            copy += static_cast<char>(std::toupper(static_cast<unsigned char>(base[++i])));
        else if (base[i] != '_')
            copy += i == 0 ? static_cast<char>(std::tolower(static_cast<unsigned char>(base[i]))) : base[i];
    }
    while (anyVariable(at.mine, copy) || functionNamed(at.mine, copy))
        copy += "2";
    std::string declaration = type + " " + copy + " = " + value + ";";
    const Token& brace = t[f->bodyOpen];
    size_t first = f->bodyOpen + 1;
    std::vector<Fix> fix;
    if (first < t.size() && t[first].line > brace.line)
        fix.push_back(Fix{brace.line, brace.column + 1, brace.column + 1,
                          "\n" + std::string(static_cast<size_t>(t[first].column) - 1, ' ') + declaration});
    else
        fix.push_back(Fix{brace.line, brace.column + 1, brace.column + 1, " " + declaration});
    for (size_t i = first; i < f->bodyClose && i < t.size(); ++i) {
        if (t[i].text == name && sameTokens(s, k, end, i) && (i == 0 || t[i - 1].text != ".")) {
            std::vector<Fix> one = replacing(s, i, i + (end - k), copy);
            fix.insert(fix.end(), one.begin(), one.end());
            i += end - k - 1;
        }
    }
    noteHere(at.d, say(uniform ? Say::ReadOnlyUniform : Say::ReadOnlyInput, {name, declaration, f->name, copy}), fix);
    return true;
}

/* `gl_FragCoord.z = 0.5;`: the depth written, which is gl_FragDepth's to take. The whole
   gl_FragCoord given a value gives it its third component. */
bool fragDepth(At& at, size_t k)
{
    const std::vector<Token>& t = at.t();
    size_t op = k + 1;
    bool depth = op + 2 < t.size() && t[op].text == "." && t[op + 1].text == "z";
    if (depth)
        op += 2;
    size_t end = statementEnd(at.own, k);
    if (op >= t.size() || end >= t.size() || op + 1 >= end)
        return false;
    const std::string& assign = t[op].text;
    std::string value = sourceText(at.own, op + 1, end);
    if (value.empty() || (assign != "=" && !depth))
        return false;
    if (assign == "=" && !depth) {
        // vec4(x, y, z, w): its third value; else the .z of what is written.
        std::vector<size_t> commas;
        size_t open = op + 2;
        bool constructor = t[op + 1].text == "vec4" && open < end && t[open].text == "(" &&
                           closingBracket(at.own, open) + 1 == end;
        for (size_t i = open + 1; constructor && i + 1 < end; ++i) {
            if (t[i].text == "," && t[i].depth == t[open].depth + 1)
                commas.push_back(i);
        }
        if (commas.size() == 3)
            value = sourceText(at.own, commas[1] + 1, commas[2]);
        else
            value = swizzled(at.own, op + 1, end, "z");
    } else if (assign != "=") {
        static const char* const compound[] = {"+=", "-=", "*=", "/="};
        if (std::find(std::begin(compound), std::end(compound), assign) == std::end(compound))
            return false;
        std::string operand = sourceText(at.own, op + 1, end);
        bool single = op + 2 == end;
        value = "gl_FragCoord.z " + assign.substr(0, 1) + " " + (single ? operand : "(" + operand + ")");
    }
    if (value.empty())
        return false;
    std::string line = "gl_FragDepth = " + value + ";";
    noteHere(at.d, say(Say::WriteFragDepth, {line}), replacing(at.own, k, end + 1, line));
    return true;
}

bool readOnly(At& at)
{
    const std::string name = quotedName(at.d.message);
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    while (k < t.size() && t[k].line == at.d.line && t[k].text != name)
        ++k;
    if (k >= t.size() || t[k].text != name)
        return false;
    moveTo(at.d, t[k]);
    if (name == "gl_Color") {
        // Given a whole new value, and not read after it: the colour passed on was meant.
        size_t past = k + 1;
        const Function* f = enclosingFunction(at.mine, k);
        bool whole = past < t.size() && t[past].text == "=" && f;
        for (size_t i = statementEnd(at.own, k); whole && f && i < f->bodyClose && i < t.size(); ++i)
            whole = t[i].text != "gl_Color";
        if (whole || !copyReadOnly(at, k, false)) {
            const char* instead = at.own.vertex ? "gl_FrontColor" : "gl_FragColor";
            noteHere(at.d, say(at.own.vertex ? Say::ReadOnlyColour : Say::ReadOnlyFragmentColour),
                     replacing(at.own, k, k + 1, instead));
        }
        return true;
    }
    if (const Variable* v = builtinVariable(name) ? nullptr : variableAt(at.mine, name, k)) {
        size_t typeToken = v->token > 0 ? v->token - 1 : 0;
        size_t qualifier = typeToken;
        while (qualifier > 0 && (t[qualifier - 1].text == "const" || t[qualifier - 1].text == "in" ||
                                 t[qualifier - 1].text == "uniform"))
            --qualifier;
        std::string word = v->storage == Storage::Uniform ? "uniform" : "const";
        size_t drop = qualifier;
        while (drop < typeToken && t[drop].text != word)
            ++drop;
        bool droppable = (v->storage == Storage::Const || v->storage == Storage::Uniform ||
                          v->storage == Storage::Parameter) && drop < typeToken && t[drop].line == t[drop + 1].line;
        if (droppable) {
            // A constant meant to change, or a uniform that kolory never sets: a variable.
            size_t end = v->storage == Storage::Parameter ? v->token + 1 : statementEnd(at.own, v->token) + 1;
            std::string kept = sourceText(at.own, drop + 1, std::min(end, t.size()));
            std::string before = sourceText(at.own, drop, std::min(end, t.size()));
            noteHere(at.d, say(Say::DropQualifier, {word, kept, before, std::to_string(t[drop].line)}),
                     {Fix{t[drop].line, t[drop].column, t[drop + 1].column, ""}});
            return true;
        }
        copyReadOnly(at, k, v->storage == Storage::Uniform);
        return true;
    }
    if (name == "gl_FragCoord" && !at.own.vertex && fragDepth(at, k))
        return true;
    const BuiltinVariable* b = builtinVariable(name);
    if (!b)
        return true;
    // The state that both stages share is uniform; the rest comes in per vertex or fragment.
    bool uniform = b->vertex && b->fragment && name != "gl_TexCoord" && name != "gl_FogFragCoord" &&
                   name != "gl_SecondaryColor";
    copyReadOnly(at, k, uniform);
    return true;
}

/* `if (r = 1.0)`: an assignment where a comparison was meant. */
bool assignmentInCondition(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t open = at.k;
    while (open > 0 && !(t[open].text == "(" && open > 0 &&
                         (t[open - 1].text == "if" || t[open - 1].text == "while" || t[open - 1].text == "for")))
        --open;
    if (open == 0 || open + 1 >= t.size())
        return false;
    size_t close = closingBracket(at.own, open);
    if (close < at.k)
        return false;
    // A for's condition stands between its two ';'.
    bool loop = t[open - 1].text == "for";
    int semicolons = 0;
    for (size_t i = open + 1; i < close; ++i) {
        semicolons += t[i].text == ";" && t[i].depth == t[open].depth + 1 ? 1 : 0;
        if (t[i].text != "=" || t[i].depth != t[open].depth + 1 || (loop && semicolons != 1))
            continue;
        std::string left = sourceText(at.own, operandBefore(at.own, i), i);
        moveTo(at.d, t[i]);
        noteHere(at.d, say(Say::AssignInCondition, {left.empty() ? "it" : left}),
                 replacing(at.own, i, i + 1, "=="));
        return true;
    }
    return false;
}

/* `a > b` on vectors: the function that compares them component by component. */
/* `n * l` of two vectors among tokens [FROM, TO), where one number is wanted: the note that
   writes their dot product at the product. */
bool dotMeant(At& at, size_t from, size_t to)
{
    size_t product = 0, productEnd = 0;
    std::string dot = dotOfProduct(at.own, at.mine, from, to, product, productEnd);
    if (dot.empty())
        return false;
    moveTo(at.d, at.t()[product]);
    noteHere(at.d, say(Say::DotOfProduct, {dot, typeOf(at.own, at.mine, product, productEnd), sourceText(at.own, product, productEnd)}),
             replacing(at.own, product, productEnd, dot));
    return true;
}

/* `x += n * l` on a float: a vector where the one number was wanted. */
bool convertedToFloat(At& at)
{
    if (at.d.message.find(" to float") == std::string::npos)
        return false;
    size_t from = statementStart(at.own, at.k);
    return dotMeant(at, from, statementEnd(at.own, from));
}

bool vectorComparison(At& at)
{
    const std::vector<Token>& t = at.t();
    static const char* const functions[][2] = {{">", "greaterThan"}, {"<", "lessThan"},
                                               {">=", "greaterThanEqual"}, {"<=", "lessThanEqual"}};
    size_t end = statementEnd(at.own, at.k);
    if (dotMeant(at, statementStart(at.own, at.k), end))
        return true;
    for (size_t p = at.k; p < end; ++p) {
        for (const auto& f : functions) {
            if (t[p].text != f[0] || t[p].kind != TokenKind::Punctuation)
                continue;
            size_t left = operandBefore(at.own, p), right = operandAfter(at.own, p);
            std::string a = sourceText(at.own, left, p), b = sourceText(at.own, p + 1, right);
            if (a.empty() || b.empty())
                return false;
            if ((left + 1 == p && typeOfOther(at, left)) || (p + 2 == right && typeOfOther(at, p + 1)))
                return true;
            // A vector against a number: the number made the vector's size.
            std::string ta = typeOf(at.own, at.mine, left, p), tb = typeOf(at.own, at.mine, p + 1, right);
            if (componentCount(ta) > 1 && componentCount(tb) == 1)
                b = called(ta, b);
            else if (componentCount(tb) > 1 && componentCount(ta) == 1)
                a = called(tb, a);
            std::string compared = f[1];
            compared.append("(").append(a).append(", ").append(b).append(")");
            std::string written = called("all", compared);
            moveTo(at.d, t[p]);
            noteHere(at.d, say(Say::CompareVectors, {f[0], written, called("any", compared)}),
                     replacing(at.own, left, right, written));
            return true;
        }
    }
    return false;
}

const char* const swizzleSets[] = {"xyzw", "rgba", "stpq"};

/* The set that LETTER belongs to, and its place there; npos when it is in none. */
size_t swizzleIndex(char letter, std::string* set = nullptr)
{
    for (const char* s : swizzleSets) {
        size_t index = std::string(s).find(letter);
        if (index != std::string::npos) {
            if (set)
                *set = s;
            return index;
        }
    }
    return std::string::npos;
}

/* "'.x' and '.y'": the one-letter swizzles of a vector of N components in SET. */
std::string lettersOf(const std::string& set, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += i == 0 ? "" : i + 1 == n ? " and " : ", ";
        out += std::string("'.") + set[static_cast<size_t>(i)] + "'";
    }
    return out;
}

/* The declaration of the variable at NAME, tokens [start, end) of SRC with its ';', written
   anew with the type WANTED: the initialiser's own value when it was cut down from a bigger
   one (`vec3 c = gl_Color.rgb`, `vec3 p = vec3(gl_ModelViewMatrix * gl_Vertex)`); empty
   when the value cannot be had, or when the name is used whole elsewhere, where the type
   that changes would be wrong. */
std::string widenedDeclaration(const At& at, const Variable& v, const std::string& wanted,
                               std::vector<Fix>& fix)
{
    const Source& s = at.own;
    const std::vector<Token>& t = s.tokens;
    if (v.array || v.token == 0 || t[v.token - 1].text != v.type ||
        !(v.storage == Storage::Local || v.storage == Storage::Global || v.storage == Storage::Uniform))
        return "";
    size_t scopeEnd = std::min(v.scopeEnd, t.size());
    for (size_t i = v.token + 1; i < scopeEnd; ++i) {
        if (t[i].text != v.name || t[i].kind != TokenKind::Identifier || variableAt(at.mine, v.name, i) != &v)
            continue;
        // Each use takes some of its components: whole, it would change type with it.
        if (i + 1 >= t.size() || t[i + 1].text != ".")
            return "";
        if (writtenAt(s, i) && i + 2 < t.size() && t[i + 2].text.size() == static_cast<size_t>(componentCount(v.type)))
            return "";
    }
    int need = componentCount(wanted);
    fix = replacing(s, v.token - 1, v.token, wanted);
    size_t start = statementStart(s, v.token), end = statementEnd(s, v.token);
    if (v.initialiser < t.size()) {
        size_t from = v.initialiser, to = expressionEnd(s, from);
        // The value inside a constructor of one argument, or before the swizzle that cut it.
        size_t base = from, baseEnd = 0;
        if (t[from].text == v.type && from + 1 < t.size() && t[from + 1].text == "(" &&
            closingBracket(s, from + 1) + 1 == to && expressionEnd(s, from + 2) + 1 == to) {
            base = from + 2;
            baseEnd = to - 1;
        } else if (to >= from + 3 && t[to - 2].text == "." && t[to - 1].kind == TokenKind::Identifier &&
                   operandBefore(s, to - 2) == from) {
            baseEnd = to - 2;
        } else {
            return "";
        }
        std::string type = typeOf(s, at.mine, base, baseEnd);
        int have = componentCount(type);
        if (have < need || !isFloatType(type) || type.compare(0, 3, "mat") == 0)
            return "";
        std::string set;
        swizzleIndex(t[to - 1].text[0], &set);
        std::string letters = "." + (set.empty() ? std::string("xyzw") : set).substr(0, static_cast<size_t>(need));
        std::string value = have == need ? sourceText(s, base, baseEnd)
                            : baseEnd + 2 == to ? sourceText(s, base, baseEnd) + letters
                                                : swizzled(s, base, baseEnd, letters);
        if (value.empty())
            return "";
        std::vector<Fix> init = replacing(s, from, to, value);
        fix.insert(fix.end(), init.begin(), init.end());
        fix.erase(std::remove_if(fix.begin(), fix.end(), [](const Fix& f) { return f.line == 0; }), fix.end());
    }
    std::string text = sourceText(s, start, end < t.size() ? end + 1 : end);
    if (text.empty() || fix.size() != (v.initialiser < t.size() ? 2U : 1U))
        return "";
    // The declaration as it will read.
    std::string written;
    for (size_t i = start; i <= end && i < t.size(); ++i) {
        std::string piece = i == v.token - 1 ? wanted : t[i].text;
        if (v.initialiser < t.size() && i == v.initialiser) {
            piece = fix.back().text;
            i = expressionEnd(s, i) - 1;
        }
        written += (written.empty() || piece == ";" ? "" : " ") + piece;
    }
    return written;
}

/* "float" for one component, "vecN" for more. */
std::string wantedType(size_t components)
{
    return components == 1 ? "float" : "vec" + std::to_string(components);
}

/* A swizzle that mixes rgba with xyzw, or goes past the end of its vector, or of a float. */
bool badSwizzle(At& at)
{
    const std::string swizzle = quotedName(at.d.message);
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    while (k + 1 < t.size() && t[k].line == at.d.line &&
           !(t[k].text == "." && t[k + 1].text == swizzle))
        ++k;
    if (k + 1 >= t.size() || t[k + 1].text != swizzle || swizzle.empty())
        return false;
    std::string first;
    if (swizzleIndex(swizzle[0], &first) == std::string::npos)
        return false;
    size_t owner = operandBefore(at.own, k);
    std::string type = typeOf(at.own, at.mine, owner, k);
    int n = componentCount(type);
    moveTo(at.d, t[k + 1]);
    std::string fixed;
    size_t highest = 0;
    bool prefix = true;  // the letters are the set's first ones, in order
    for (size_t i = 0; i < swizzle.size(); ++i) {
        size_t index = swizzleIndex(swizzle[i]);
        prefix = prefix && (index == std::string::npos || index == i);
        if (index == std::string::npos)
            index = i < 4 ? i : 0;  // a letter of no set, as `.rgv`: a slip in the set's order
        fixed += first[index];
        highest = std::max(highest, index);
    }
    if (swizzle.size() > 4 && n > 1) {
        // `.rgbaa`: four letters at most.
        std::string four = "." + fixed.substr(0, std::min<size_t>(4, static_cast<size_t>(n)));
        noteHere(at.d, say(Say::SwizzleTooLong, {four}), replacing(at.own, k, k + 2, four));
        return true;
    }
    // A float has no components at all in GLSL 1.10 and 1.20.
    bool past = n == 1 || (n > 1 && static_cast<int>(highest) >= n);
    if (!past && fixed != swizzle) {
        bool slip = false;
        for (char c : swizzle)
            slip = slip || swizzleIndex(c) == std::string::npos;
        if (slip && !prefix)
            return false;
        // The same components in the set of the letters that are not the first's.
        std::string other;
        for (char c : swizzle) {
            std::string set;
            if (swizzleIndex(c, &set) != std::string::npos && set != first && other.empty())
                other = set;
        }
        std::string alternative;
        if (!other.empty() && !slip) {
            for (char c : fixed)
                alternative += other[first.find(c)];
            alternative = " (or '." + alternative + "')";
        }
        noteHere(at.d, say(Say::SwizzleMixesSets, {"." + fixed, alternative}), replacing(at.own, k + 1, k + 2, fixed));
        return true;
    }
    if (!past)
        return false;
    if (owner + 1 == k && typeOfOther(at, owner))
        return true;
    std::string text = sourceText(at.own, owner, k);
    // What stands around the swizzled value takes a vector of its size: it is assigned,
    // returned, or a constructor's argument. Elsewhere (an operand, a function's argument)
    // a bigger vector may not fit, and only a single component surely does.
    bool fits = swizzle.size() == 1;
    if (!fits && owner > 0 && k + 2 < t.size()) {
        const std::string& before = t[owner - 1].text;
        const std::string& after = t[k + 2].text;
        bool whole = after == ";" || after == ")" || after == ",";
        if (before == "=" && whole && owner >= 2)
            fits = typeOf(at.own, at.mine, operandBefore(at.own, owner - 1), owner - 1) == wantedType(swizzle.size());
        else if (before == "return" && whole)
            fits = enclosingFunction(at.mine, owner) && enclosingFunction(at.mine, owner)->returnType == wantedType(swizzle.size());
        else if ((before == "(" || before == ",") && whole) {
            size_t open = enclosingParenthesis(at.own, owner);
            fits = open > 0 && isTypeName(t[open - 1].text);
        }
    }
    std::string wanted = wantedType(swizzle.size());
    std::vector<std::string> remedies;
    std::vector<Fix> fix;
    // `.rgbw` on a vec3, `.xyz` on a vec2: its own components, and those it lacks.
    if (!text.empty() && fits && n > 1 && prefix && swizzle.size() > static_cast<size_t>(n) && swizzle.size() <= 4) {
        std::string written = wanted + "(" + text + padding(n, static_cast<int>(swizzle.size())) + ")";
        remedies.push_back("write '" + written + "'");
        fix = replacing(at.own, owner, k + 2, written);
    }
    // The variable declared bigger, when its value was cut down from a bigger one.
    const Variable* v = owner + 1 == k ? variableAt(at.mine, t[owner].text, owner) : nullptr;
    std::vector<Fix> widened;
    std::string declaration = v && fits && highest > 0 ? widenedDeclaration(at, *v, "vec" + std::to_string(highest + 1), widened) : "";
    if (!declaration.empty()) {
        remedies.push_back("declare it as '" + declaration + "'");
        if (fix.empty())
            fix = widened;
    }
    // `gl_ModelViewProjectionMatrix * p.xyzw`, `dot(n.xyzw, v)` with a vec4 v: the vec4 that the
    // vec3 stands for, a direction's w 0.0 and a point's 1.0.
    bool byMatrix = owner >= 2 && t[owner - 1].text == "*" &&
                    typeOf(at.own, at.mine, operandBefore(at.own, owner - 1), owner - 1) == "mat4";
    size_t call = enclosingParenthesis(at.own, owner);
    bool besideVec4 = false;
    for (size_t a = call + 1; call > 0 && !isTypeName(t[call - 1].text) && a < t.size() && t[a].depth > t[call].depth;) {
        size_t e = expressionEnd(at.own, a);
        besideVec4 = besideVec4 || (!(a <= owner && owner < e) && typeOf(at.own, at.mine, a, e) == "vec4");
        a = e + 1;
    }
    if (remedies.empty() && !fits && n == 3 && swizzle.size() == 4 && prefix && !text.empty() && (byMatrix || besideVec4)) {
        bool normal = owner + 1 == k && meaningOf(t[owner].text) == 'n';
        std::string written = "vec4(" + text + (normal ? ", 0.0)" : ", 1.0)");
        remedies.push_back(say(normal ? Say::DirectionW : Say::PointW, {written}));
        fix = replacing(at.own, owner, k + 2, written);
    }
    // `normalize(toLight.xyzw)` on a vec3: the whole vector was meant.
    if (remedies.empty() && !fits && prefix && swizzle.size() > static_cast<size_t>(n) && !text.empty() && n > 1) {
        remedies.push_back("write '" + text + "', the whole " + type);
        fix = replacing(at.own, owner, k + 2, text);
    }
    // The component read where the variable took its value, which it has not changed since:
    // `c.a` of `vec3 c = gl_Color.rgb` is gl_Color's.
    if (remedies.empty() && v && v->initialiser + 3 <= t.size()) {
        size_t to = expressionEnd(at.own, v->initialiser);
        size_t base = v->initialiser;
        bool cut = to >= base + 3 && t[to - 2].text == "." && operandBefore(at.own, to - 2) == base;
        bool kept = true;
        for (size_t i = v->token + 1; i < t.size() && kept; ++i)
            kept = !(t[i].text == v->name && variableAt(at.mine, v->name, i) == v && writtenAt(at.own, i));
        std::string source = cut ? sourceText(at.own, base, to - 2) : "";
        bool constant = cut && !isAssigned(at.own, t[base].text) && !functionNamed(at.mine, t[base].text);
        if (kept && constant && !source.empty() &&
            componentCount(typeOf(at.own, at.mine, base, to - 2)) > static_cast<int>(highest)) {
            std::string written = source + "." + swizzle;
            remedies.push_back("write '" + written + "'");
            fix = replacing(at.own, owner, k + 2, written);
        }
    }
    // `.w` of a vec3, which has none: the value it stands for, a colour's 1.0 (opaque), a
    // direction's 0.0, a point's 1.0; in the constructor it stands in, when there is one, whose
    // `p.xyz` is then `p` itself.
    bool colour = swizzle == "a" || (owner + 1 == k && (t[owner].text == "c" || meaningOf(t[owner].text) == 'c'));
    bool direction = !colour && owner + 1 == k && meaningOf(t[owner].text) == 'n';
    if (remedies.empty() && n == 3 && swizzle.size() == 1 && highest == 3 && !text.empty()) {
        std::string written = direction ? "0.0" : "1.0";
        fix = replacing(at.own, owner, k + 2, written);
        size_t open = enclosingParenthesis(at.own, owner);
        size_t close = open > 0 ? closingBracket(at.own, open) : t.size();
        std::string call = close < t.size() && isTypeName(t[open - 1].text) ? sourceText(at.own, open - 1, close + 1) : "";
        if (!call.empty() && t[owner].line == t[open - 1].line) {
            size_t offset = static_cast<size_t>(t[owner].column - t[open - 1].column);
            written = call.replace(offset, text.size() + 1 + swizzle.size(), written);
            for (const char* whole : {".xyz", ".rgb", ".stp"}) {
                size_t at3 = written.find(text + whole);
                size_t after = at3 + text.size() + 4;
                bool alone = at3 != std::string::npos && (at3 == 0 || !std::isalnum(static_cast<unsigned char>(written[at3 - 1]))) &&
                             after < written.size() && !std::isalnum(static_cast<unsigned char>(written[after]));
                if (alone)
                    written.erase(at3 + text.size(), 4);
            }
            fix = replacing(at.own, open - 1, close + 1, written);
        }
        remedies.push_back(say(colour ? Say::OpaqueAlpha : direction ? Say::DirectionW : Say::PointW, {written}));
    }
    std::string said = remedies.empty() ? "" : ": " + remedies[0];
    for (size_t i = 1; i < remedies.size(); ++i)
        said += ", or " + remedies[i];
    if (n == 1) {
        // A float has no components: itself, or a vector of as many as the swizzle's.
        std::string written = swizzle.size() == 1 ? text : wanted + "(" + text + ")";
        if (text.empty())
            return true;
        noteHere(at.d, say(Say::FloatHasNoComponents, {"." + swizzle, written, said.empty() ? "" : ", or" + said.substr(1)}),
                 replacing(at.own, owner, k + 2, written));
        return true;
    }
    noteHere(at.d, say(Say::SwizzlePastEnd, {type, std::to_string(n), lettersOf(first, n), "." + swizzle, said}), fix);
    return true;
}

/* `gl_LightSource[0].positon`: a member of a built-in struct misspelt. */
bool misspeltField(At& at)
{
    const std::string field = quotedName(at.d.message);
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    while (k + 1 < t.size() && t[k].line == at.d.line && !(t[k].text == "." && t[k + 1].text == field))
        ++k;
    if (k + 1 >= t.size() || t[k + 1].text != field)
        return false;
    std::string type = typeOf(at.own, at.mine, operandBefore(at.own, k), k);
    // The fields there are with their types: a built-in structure's, or one of the file's own.
    std::vector<std::string> names = builtinFields(type), types;
    for (const std::string& name : names)
        types.push_back(builtinField(type, name));
    size_t open = 0;
    while (names.empty() && open + 2 < t.size() && !(t[open].text == "struct" && t[open + 1].text == type))
        ++open;
    if (names.empty() && open + 2 < t.size() && t[open + 2].text == "{") {
        size_t close = closingBracket(at.own, open + 2);
        for (const Variable& v : at.mine.variables) {
            if (v.token > open + 2 && v.token < close)
                names.push_back(v.name), types.push_back(v.type);
        }
    }
    std::vector<std::string> meant = nearestOrShortened(field, {&names}, false);
    // What a light or a material is said to have by other names: its direction, its colour.
    static const char* const otherwise[][4] = {
        {"gl_LightSourceParameters", "direction", "position", "spotDirection"},
        {"gl_LightSourceParameters", "dir", "position", "spotDirection"},
        {"gl_LightSourceParameters", "color", "diffuse", ""},
        {"gl_LightSourceParameters", "intensity", "diffuse", ""},
        {"gl_LightSourceParameters", "pos", "position", ""},
        {"gl_MaterialParameters", "color", "diffuse", ""},
        {"gl_LightProducts", "color", "diffuse", ""},
        {"gl_LightModelParameters", "color", "ambient", ""},
        {"gl_MaterialParameters", "emissive", "emission", ""},
        {"gl_MaterialParameters", "shine", "shininess", ""}};
    if (meant.empty()) {
        for (const auto& o : otherwise) {
            std::string folded = field;
            for (char& c : folded)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (type == o[0] && (folded == o[1] || (folded == "colour" && std::string(o[1]) == "color")))
                meant = *o[3] ? std::vector<std::string>{o[2], o[3]} : std::vector<std::string>{o[2]};
        }
    }
    if (meant.empty() || meant.size() > 2)
        return false;
    moveTo(at.d, t[k + 1]);
    std::string listed;
    for (size_t i = 0; i < meant.size(); ++i) {
        size_t at = std::find(names.begin(), names.end(), meant[i]) - names.begin();
        listed += (i == 0 ? "" : " or ") + ("'" + meant[i] + "'") +
                  (at < types.size() ? " (a " + types[at] + ")" : "");
    }
    // A light's direction is read from its place, a vec4, where a vec3 is wanted.
    size_t owner = operandBefore(at.own, k);
    if (type == "gl_LightSourceParameters" && meant[0] == "position" && owner < k &&
        (field == "direction" || field == "dir") && !(k + 2 < t.size() && t[k + 2].text == ".")) {
        std::string written = "vec3(" + sourceText(at.own, owner, k) + ".position)";
        listed = "'" + written + "'" + say(Say::LightDirectionFromPlace) +
                 (meant.size() > 1 ? " or '" + meant[1] + "' (a vec3, a spotlight's)" : "");
    }
    noteHere(at.d, say(Say::FieldsThere, {type, field, listed}),
             meant.size() == 1 ? replacing(at.own, k + 1, k + 2, meant[0]) : std::vector<Fix>{});
    return true;
}

/* ---- The parser's words. ---- */

/* A parser's message in words: no token names of its grammar. */
std::string inWords(const std::string& message, const Token* token)
{
    static const char* const words[][2] = {
        {"NEW_IDENTIFIER", "name"},          {"TYPE_IDENTIFIER", "type name"},
        {"IDENTIFIER", "name"},              {"BASIC_TYPE_TOK", "type name"},
        {"INTCONSTANT", "whole number"},     {"UINTCONSTANT", "whole number"},
        {"FLOATCONSTANT", "number"},         {"DOUBLECONSTANT", "number"},
        {"BOOLCONSTANT", "true or false"},   {"INTEGER_STRING", "whole number"},
        {"FIELD_SELECTION", "field name"},   {"ERROR_TOK", "word that GLSL keeps for itself"},
        {"OTHER", "character"},              {"$end", "end of file"},
        {"SPACE", "blank"},                  {"NEWLINE", "end of line"}};
    std::string out;
    size_t i = 0;
    while (i < message.size()) {
        char c = message[i];
        bool upper = (c >= 'A' && c <= 'Z') || c == '$';
        size_t end = i;
        while (end < message.size() && ((message[end] >= 'A' && message[end] <= 'Z') ||
                                         message[end] == '_' || message[end] == '$' ||
                                         (message[end] >= '0' && message[end] <= '9')))
            ++end;
        bool wordStart = i == 0 || message[i - 1] == ' ';
        if (!upper || !wordStart || end - i < 2 || (end < message.size() && message[end] >= 'a' && message[end] <= 'z')) {
            out += c;
            ++i;
            continue;
        }
        std::string name = message.substr(i, end - i);
        std::string word;
        // An operator's token, as EQ_OP or ADD_ASSIGN: the operator as written, when it stands here.
        bool operatorName = (name.size() > 3 && name.compare(name.size() - 3, 3, "_OP") == 0) ||
                            (name.size() > 7 && name.compare(name.size() - 7, 7, "_ASSIGN") == 0);
        if (operatorName && token && token->kind == TokenKind::Punctuation) {
            out += "'" + token->text + "'";
            i = end;
            continue;
        }
        for (const auto& w : words) {
            if (name == w[0])
                word = w[1];
        }
        if (word.empty()) {
            // A keyword's token, as CONST_TOK or UNIFORM: the keyword itself.
            std::string keyword = name.size() > 4 && name.compare(name.size() - 4, 4, "_TOK") == 0
                                      ? name.substr(0, name.size() - 4)
                                      : name;
            for (char& ch : keyword)
                ch = static_cast<char>(ch == '_' ? ' ' : std::tolower(static_cast<unsigned char>(ch)));
            word = "'" + keyword + "'";
        } else if (token && message.compare(0, i, "syntax error, unexpected ", 0, i) == 0 &&
                   i == std::string("syntax error, unexpected ").size() && name != "$end") {
            word += " '" + token->text + "'";
        }
        out += word;
        i = end;
    }
    return out;
}

/* `flot k = 0.5;`: a name where a type was meant. */
/* Whether a name that is not a type reads as a vector's: vec, Vec4, vector3, float3, vect3. */
bool vectorLike(const std::string& typed)
{
    std::string lower;
    for (char c : typed)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    char last = lower.empty() ? ' ' : lower.back();
    bool sized = last >= '2' && last <= '4';
    std::string stem = sized ? lower.substr(0, lower.size() - 1) : lower;
    return stem.compare(0, 3, "vec") == 0 ||
           (sized && (stem == "float" || stem == "half" || stem == "double" || stem == "flt"));
}

/* The type that the declaration at the misspelt TYPED needs: the initialiser's, else for a
   vector the size its name gives or the components that the statements after it use, else the
   one nearest in spelling; empty when none is sure. */
std::string meantType(const At& at, const std::string& typed, const std::vector<std::string>& types)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;  // the declared name
    std::vector<std::string> near = nearestNames(typed, types);
    std::string initialised;
    if (k + 2 < t.size() && t[k + 1].text == "=")
        initialised = typeOf(at.own, at.mine, k + 2, expressionEnd(at.own, k + 2));
    bool vector = vectorLike(typed);
    bool floating = typed.compare(0, 2, "fl") == 0 || typed.compare(0, 2, "Fl") == 0;
    bool matrix = typed.compare(0, 3, "mat") == 0 || typed.compare(0, 3, "Mat") == 0;
    if (!initialised.empty() && isFloatType(initialised) && (initialised.compare(0, 3, "mat") != 0 || matrix) &&
        (vector || floating || matrix || std::find(near.begin(), near.end(), initialised) != near.end()))
        return initialised;
    // `boolean`, `integer`, `Float`: a type's name and more, or in other letters.
    std::string lower;
    for (char c : typed)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string prefix;
    for (const std::string& type : types) {
        if (lower.compare(0, type.size(), type) == 0 && type.size() > prefix.size() && type != "void")
            prefix = type;
    }
    if (!prefix.empty() && !vector && (initialised.empty() || initialised == prefix))
        return prefix;
    if (vector) {
        char last = typed.back();
        if (last >= '2' && last <= '4')
            return std::string("vec") + last;
        // The highest component that the name is read or written with.
        int used = 0;
        const std::string& name = t[k].text;
        // Within the function that declares it, when the file's reading holds that function.
        size_t limit = t.size();
        for (const Function& f : at.mine.functions) {
            if (f.token < k && k < f.bodyClose && f.bodyClose < t.size())
                limit = f.bodyClose;
        }
        for (size_t p = k + 1; p + 2 < limit; ++p) {
            if (t[p].text == name && t[p + 1].text == "=" && t[p + 1].depth == t[k].depth) {
                std::string assigned = typeOf(at.own, at.mine, p + 2, expressionEnd(at.own, p + 2));
                if (assigned.size() == 4 && assigned.compare(0, 3, "vec") == 0)
                    return assigned;
            }
            if (t[p].text != name || t[p + 1].text != ".")
                continue;
            for (char c : t[p + 2].text) {
                size_t at4 = std::string("xyzw").find(c), rgba = std::string("rgba").find(c);
                size_t n = at4 != std::string::npos ? at4 : rgba;
                if (n != std::string::npos)
                    used = std::max(used, static_cast<int>(n) + 1);
            }
        }
        if (used >= 2)
            return "vec" + std::to_string(used);
        return "";
    }
    return near.size() == 1 ? near[0] : "";
}

/* Whether WORD is an unsigned type of GLSL 1.30. */
bool isUnsignedType(const std::string& word)
{
    return word == "uint" || (word.size() == 5 && word.compare(0, 4, "uvec") == 0);
}

/* `mat2x3 m`, `uniform mat4x3 m`, `(mat3x2 m`: a type of GLSL 1.20 that 1.10 reads as a name,
   at the parser's token or the one before it. */
bool nonSquareMatrix(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    if (glslVersion(at.own) >= 120)
        return false;
    if (!isNonSquareMatrix(t[k].text) && k > 0 && isNonSquareMatrix(t[k - 1].text) &&
        t[k].kind == TokenKind::Identifier)
        --k;
    if (!isNonSquareMatrix(t[k].text) || k + 1 >= t.size() ||
        (t[k + 1].kind != TokenKind::Identifier && t[k + 1].text != "("))
        return false;
    moveTo(at.d, t[k]);
    at.d.message = say(Say::UnknownTypeName, {t[k].text});
    noteHere(at.d, say(Say::Version120Type, {t[k].text}), versionFix(at.own, "120"));
    return true;
}

/* The type that a declaration in another language's words (`var k = 0.5;`, `let c = ...`,
   `function shade(...)`) stands for: its initialiser's, or what its function returns; empty
   when TYPED is no such word or the type is not known. */
std::string foreignDeclaration(const At& at, const std::string& typed)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;  // the declared name
    static const char* const variables[] = {"var", "let", "auto", "val", "dim"};
    static const char* const functions[] = {"function", "func", "fn", "def", "fun", "sub"};
    for (const char* word : variables) {
        if (typed == word && k + 2 < t.size() && t[k + 1].text == "=")
            return typeOf(at.own, at.mine, k + 2, expressionEnd(at.own, k + 2));
    }
    for (const char* word : functions) {
        if (typed != word || k + 1 >= t.size() || t[k + 1].text != "(")
            continue;
        size_t body = closingBracket(at.own, k + 1) + 1;
        if (body >= t.size() || t[body].text != "{")
            return "";
        // The type of the first value returned, void when none is.
        size_t end = closingBracket(at.own, body);
        for (size_t i = body; i < end && end < t.size(); ++i) {
            if (t[i].text != "return" || i + 1 >= t.size() || t[i + 1].text == ";")
                continue;
            std::string type = typeOf(at.own, at.mine, i + 1, expressionEnd(at.own, i + 1));
            // The reading of the file has no function there: a parameter returned has the type
            // its header gives it.
            for (size_t p = k + 2; type.empty() && p < body; ++p)
                type = t[p].text == t[i + 1].text && isTypeName(t[p - 1].text) ? t[p - 1].text : type;
            return type;
        }
        return "void";
    }
    return "";
}

bool misspeltType(At& at);

/* `flaot k = 0.5;` above main, `const itn n = 3;`: there the driver stops at the word itself,
   not at the name after it. */
bool misspeltTypeAbove(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    bool qualifier = k > 0 && (t[k - 1].text == "uniform" || t[k - 1].text == "varying" ||
                               t[k - 1].text == "attribute" || t[k - 1].text == "const");
    if (t[k].kind != TokenKind::Identifier || t[k].depth != 0 || k + 1 >= t.size() ||
        t[k + 1].kind != TokenKind::Identifier || isTypeName(t[k + 1].text) ||
        !(statementStart(at.own, k) == k || qualifier))
        return false;
    At name{at.d, at.own, at.other, at.mine, at.theirs, k + 1};
    return misspeltType(name);
}

/* `constant float k = 0.5;`, `Uniform vec3 l;`: a qualifier misspelt before a type. */
bool misspeltQualifier(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    if (t[k].kind != TokenKind::Identifier || t[k].depth != 0 || k + 1 >= t.size() || !isTypeName(t[k + 1].text) ||
        statementStart(at.own, k) != k || isTypeName(t[k].text))
        return false;
    static const std::vector<std::string> qualifiers = {"const", "uniform", "varying", "attribute"};
    std::vector<std::string> meant = nearestNames(t[k].text, qualifiers);
    std::string lower;
    for (char c : t[k].text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& q : qualifiers) {
        if (lower.compare(0, q.size(), q) == 0)
            meant = {q};
    }
    if (meant.size() != 1)
        return false;
    at.d.message = say(Say::UnknownWord, {t[k].text});
    noteHere(at.d, say(Say::MeantKeyword, {meant[0]}), replacing(at.own, k, k + 1, meant[0]));
    return true;
}

/* `uniform k;`: a declaration whose type is left out, which the driver takes for the name of
   a block. Its type by how the file uses it: the components it is read with, else a float. */
bool typeLeftOut(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    if (k < 2 || t[k].text != ";" || t[k - 1].kind != TokenKind::Identifier ||
        !(t[k - 2].text == "uniform" || t[k - 2].text == "varying" || t[k - 2].text == "attribute"))
        return false;
    const std::string& name = t[k - 1].text;
    // A colour's letters make a vec4, a position's or a normal's a vec3, a coordinate's a vec2,
    // unless they read further.
    int used = 0;
    int least = 0;
    for (size_t p = k; p + 2 < t.size(); ++p) {
        if (t[p].text != name || t[p + 1].text != ".")
            continue;
        for (char c : t[p + 2].text) {
            for (const auto& set : {std::make_pair("rgba", 4), std::make_pair("xyzw", 3), std::make_pair("stpq", 2)}) {
                size_t n = std::string(set.first).find(c);
                if (n == std::string::npos)
                    continue;
                used = std::max(used, static_cast<int>(n) + 1);
                least = std::max(least, set.second);
            }
        }
    }
    std::string type = used == 0 ? "float" : "vec" + std::to_string(std::max(used, least));
    const Variable* there = anyVariable(at.theirs, name);
    if (there && !there->type.empty())
        type = there->type;
    moveTo(at.d, t[k - 1]);
    at.d.message = say(Say::TypeLeftOut, {t[k - 2].text});
    noteHere(at.d, say(Say::TypeLeftOutNote, {t[k - 2].text + " " + type + " " + name + ";"}),
             inserting(t[k - 1].line, t[k - 1].column, type + " "));
    return true;
}

bool misspeltType(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    // At file scope the driver stops at such a type itself, not at the name after it.
    if (isUnsignedType(t[k].text) && glslVersion(at.own) < 130 && statementStart(at.own, k) == k &&
        k + 1 < t.size() && t[k + 1].kind == TokenKind::Identifier) {
        at.d.message = say(Say::UnknownTypeName, {t[k].text});
        noteHere(at.d, say(Say::LaterKeyword, {t[k].text, ", or write 'int'"}), versionFix(at.own, "130"));
        return true;
    }
    if (misspeltTypeAbove(at))
        return true;
    if (k == 0 || t[k].kind != TokenKind::Identifier || t[k - 1].kind != TokenKind::Identifier)
        return false;
    const std::string& typed = t[k - 1].text;
    if ((typed == "if" || typed == "while") && statementStart(at.own, k - 1) == k - 1) {
        // `if gl_Color.r > 0.5`: the condition to the end of its line, in brackets.
        size_t end = k;
        while (end < t.size() && t[end].line == t[k].line && t[end].text != "{")
            ++end;
        std::string condition = sourceText(at.own, k, end);
        if (condition.empty())
            return false;
        moveTo(at.d, t[k]);
        std::vector<Fix> fix = inserting(t[k].line, t[k].column, "(");
        const Token& last = t[end - 1];
        fix.push_back(Fix{last.line, last.column + static_cast<int>(last.text.size()),
                          last.column + static_cast<int>(last.text.size()), ")"});
        noteHere(at.d, say(Say::ConditionInBrackets, {typed, typed + " (" + condition + ")"}), fix);
        return true;
    }
    bool later = isUnsignedType(typed);
    if (later && glslVersion(at.own) < 130 && statementStart(at.own, k - 1) == k - 1) {
        moveTo(at.d, t[k - 1]);
        at.d.message = say(Say::UnknownTypeName, {typed});
        noteHere(at.d, say(Say::LaterKeyword, {typed, ", or write 'int'"}), versionFix(at.own, "130"));
        return true;
    }
    static const char* const keywords[] = {"if", "else", "for", "while", "do", "return", "discard",
                                           "break", "continue", "struct", "true", "false"};
    for (const char* keyword : keywords) {
        if (typed == keyword)
            return false;
    }
    // A qualifier may stand before it: `uniform Vec3 light;`; a for's header too.
    size_t start = statementStart(at.own, k - 1);
    bool qualified = (start + 1 == k - 1 && (t[start].text == "uniform" || t[start].text == "varying" ||
                                             t[start].text == "attribute" || t[start].text == "const")) ||
                     (k >= 3 && t[k - 2].text == "(" && t[k - 3].text == "for");
    if (isTypeName(typed) || variableAt(at.mine, typed, k) || functionNamed(at.mine, typed) ||
        isBuiltin(typed) || (start != k - 1 && !qualified))
        return false;
    static const std::vector<std::string> types = {
        "void", "bool", "int", "float", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4",
        "bvec2", "bvec3", "bvec4", "mat2", "mat3", "mat4", "sampler1D", "sampler2D",
        "sampler3D", "samplerCube", "sampler1DShadow", "sampler2DShadow", "const", "uniform",
        "varying", "attribute"};
    moveTo(at.d, t[k - 1]);
    at.d.message = say(Say::UnknownTypeName, {typed});
    std::string meant = meantType(at, typed, types);
    std::string foreign = foreignDeclaration(at, typed);
    if (!foreign.empty())
        noteHere(at.d, say(Say::ForeignDeclaration, {typed, foreign}), replacing(at.own, k - 1, k, foreign));
    else if (!meant.empty())
        noteHere(at.d, say(Say::MeantType, {meant}), replacing(at.own, k - 1, k, meant));
    else if (vectorLike(typed))
        noteHere(at.d, say(Say::VectorTypes));
    return true;
}

/* `vec3 f(Vec3 c)`: a parameter's type misspelt, which the driver meets as a name. */
bool misspeltParameterType(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    if (k < 3 || k + 1 >= t.size() || t[k].kind != TokenKind::Identifier ||
        t[k + 1].kind != TokenKind::Identifier || isTypeName(t[k].text) || t[k].depth != 1)
        return false;
    const std::string& before = t[k - 1].text;
    if (before != "(" && before != "," && before != "in" && before != "out" && before != "inout" &&
        before != "const")
        return false;
    size_t open = k - 1;
    while (open > 0 && t[open].text != "(")
        --open;
    if (t[open].text != "(" || t[open].depth != 0 || open < 2 || !isTypeName(t[open - 2].text))
        return false;
    static const std::vector<std::string> types = {
        "bool", "int", "float", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4", "bvec2",
        "bvec3", "bvec4", "mat2", "mat3", "mat4", "sampler1D", "sampler2D", "sampler3D",
        "samplerCube", "sampler1DShadow", "sampler2DShadow"};
    At parameter{at.d, at.own, at.other, at.mine, at.theirs, k + 1};
    std::string meant = meantType(parameter, t[k].text, types);
    at.d.message = say(Say::UnknownTypeName, {t[k].text});
    if (!meant.empty())
        noteHere(at.d, say(Say::MeantType, {meant}), replacing(at.own, k, k + 1, meant));
    else if (vectorLike(t[k].text))
        noteHere(at.d, say(Say::VectorTypes));
    return true;
}

/* The width of LINE's indentation, a tab to the next multiple of 8. */
int lineIndent(const Source& src, int line)
{
    int width = 0;
    for (char c : src.lines[static_cast<size_t>(line) - 1]) {
        if (c == ' ')
            ++width;
        else if (c == '\t')
            width = width / 8 * 8 + 8;
        else
            break;
    }
    return width;
}

/* The open bracket that the tokens before LIMIT leave unclosed: the innermost, unless a '{'
   inside it was closed by a '}' indented less than its own line, which is then the one the
   writer left open. */
size_t bracketLeftOpen(const Source& src, size_t limit)
{
    const std::vector<Token>& t = src.tokens;
    auto indent = [&](int line) { return lineIndent(src, line); };
    std::vector<size_t> open;
    size_t suspect = t.size();
    for (size_t i = 0; i < limit && i < t.size(); ++i) {
        const std::string& s = t[i].text;
        if (s == "(" || s == "[" || s == "{") {
            open.push_back(i);
        } else if ((s == ")" || s == "]" || s == "}") && !open.empty()) {
            size_t opener = open.back();
            open.pop_back();
            bool firstOnLine = i == 0 || t[i - 1].line != t[i].line;
            if (s == "}" && suspect == t.size() && firstOnLine &&
                indent(t[i].line) < indent(t[opener].line))
                suspect = opener;
        }
    }
    if (open.empty())
        return t.size();
    if (t[open.back()].text == "{" && suspect < t.size() && suspect > open.back())
        return suspect;
    return open.back();
}

/* A '}' missing before token LIMIT (or the end of the file): said after the last statement of
   the block left open, where its indentation ends: the first line below the '{' that stands
   less deep than the line of the '{', or as deep and not its '}'. False when the indentation
   does not show it. */
bool closeBlock(At& at, size_t limit)
{
    const std::vector<Token>& t = at.t();
    size_t open = bracketLeftOpen(at.own, limit);
    if (open >= t.size() || t[open].text != "{")
        return false;
    limit = std::min(limit, t.size());
    int depth = lineIndent(at.own, t[open].line);
    size_t last = limit - 1;
    for (size_t i = open + 1; i < limit; ++i) {
        int indent = lineIndent(at.own, t[i].line);
        if (t[i - 1].line != t[i].line && (indent < depth || (indent == depth && t[i].text != "}"))) {
            last = i - 1;
            break;
        }
    }
    // A body not indented, or a '{' with nothing after it, tells nothing of where it ends.
    if (last <= open && (open + 1 >= limit || t[open + 1].line != t[open].line))
        return false;
    const Token& end = t[last];
    at.d.line = end.line;
    at.d.column = end.column + static_cast<int>(end.text.size());
    const std::string& opening = at.own.lines[static_cast<size_t>(t[open].line) - 1];
    std::string indent = opening.substr(0, opening.find_first_not_of(" \t"));
    at.d.message = say(Say::BlockNotClosed, {std::to_string(t[open].line)});
    noteHere(at.d, say(Say::CloseBlockBefore, {std::to_string(t[open].line)}),
             inserting(at.d.line, at.d.column, "\n" + indent + "}"));
    return true;
}

/* A function defined inside another one's body. */
bool functionInsideFunction(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    // Mesa stops at the '{' of the body, or at the name when it is a reserved word.
    size_t name = k;
    if (t[k].text == "{" && k > 0 && t[k - 1].text == ")") {
        size_t open = openingBracket(at.own, k - 1);
        if (open == 0 || open >= t.size())
            return false;
        name = open - 1;
    } else if (!(k + 1 < t.size() && t[k + 1].text == "(")) {
        return false;
    }
    if (name == 0 || t[name].kind != TokenKind::Identifier || !isTypeName(t[name - 1].text))
        return false;
    size_t close = closingBracket(at.own, name + 1);
    if (close + 1 >= t.size() || t[close + 1].text != "{")
        return false;
    const Function* outer = enclosingFunction(at.mine, name);
    if (!outer)
        return false;
    // One that begins no deeper than the other's body: that body's '}' is what is missing.
    if (outer->bodyOpen < t.size() &&
        lineIndent(at.own, t[name - 1].line) <= lineIndent(at.own, t[outer->bodyOpen].line) &&
        closeBlock(at, name - 1))
        return true;
    moveTo(at.d, t[declarationStart(at.own, name)]);
    at.d.message = say(Say::FunctionInsideFunction, {t[name].text, outer->name});
    // Its lines moved above the outer function, when it stands on lines of its own.
    std::vector<Fix> fix;
    size_t bodyEnd = closingBracket(at.own, close + 1);
    int first = t[name - 1].line, last = bodyEnd < t.size() ? t[bodyEnd].line : 0;
    bool alone = last > 0 && (name < 2 || t[name - 2].line < first) &&
                 (bodyEnd + 1 >= t.size() || t[bodyEnd + 1].line > last) && outer->token > 0;
    if (alone) {
        std::string moved;
        size_t indent = static_cast<size_t>(t[name - 1].column) - 1;
        for (int l = first; l <= last; ++l) {
            const std::string& line = at.own.lines[static_cast<size_t>(l) - 1];
            moved += (line.size() >= indent && line.find_first_not_of(" \t") >= indent ? line.substr(indent) : line) + "\n";
            fix.push_back(Fix{l, 1, static_cast<int>(line.size()) + 1, ""});
        }
        fix.push_back(Fix{t[outer->token - 1].line, 1, 1, moved});
    }
    std::string lines = !alone      ? ""
                        : first == last ? ", line " + std::to_string(first) + ","
                                        : ", lines " + std::to_string(first) + " to " + std::to_string(last) + ",";
    noteHere(at.d, say(Say::MoveFunctionUp, {t[name].text, outer->name, lines}), fix);
    return true;
}

bool reservedWord(At& at)
{
    std::string word = quotedName(at.d.message);
    const std::vector<Token>& t = at.t();
    if (t[at.k].text != word)
        return false;
    functionInsideFunction(at);
    moveTo(at.d, t[at.k]);
    if (word == "switch" || word == "case" || word == "default" || word == "uint") {
        noteHere(at.d, say(Say::LaterKeyword, {word, word == "switch" ? ", or write if and else" : ""}),
                 versionFix(at.own, "130"));
        return true;
    }
    noteHere(at.d, say(Say::ReservedWord, {word}), renamingAll(at.own, word, word + "_"));
    return true;
}

/* ---- The preprocessor's faults, at their cause. ---- */

/* The letters of other alphabets that GLSL names cannot hold, as the ASCII ones nearest. */
std::string ascii(const std::string& word)
{
    static const char* const letters[][2] = {
        {"ą", "a"}, {"ć", "c"}, {"ę", "e"}, {"ł", "l"}, {"ń", "n"}, {"ó", "o"}, {"ś", "s"},
        {"ź", "z"}, {"ż", "z"}, {"Ą", "A"}, {"Ć", "C"}, {"Ę", "E"}, {"Ł", "L"}, {"Ń", "N"},
        {"Ó", "O"}, {"Ś", "S"}, {"Ź", "Z"}, {"Ż", "Z"}, {"ä", "a"}, {"ö", "o"}, {"ü", "u"},
        {"ß", "ss"}, {"é", "e"}, {"è", "e"}, {"ê", "e"}, {"á", "a"}, {"à", "a"}, {"í", "i"},
        {"ú", "u"}, {"č", "c"}, {"š", "s"}, {"ž", "z"}, {"ř", "r"}, {"ý", "y"}, {"ě", "e"}};
    std::string out;
    for (size_t i = 0; i < word.size();) {
        bool replaced = false;
        for (const auto& l : letters) {
            std::string from = l[0];
            if (word.compare(i, from.size(), from) == 0) {
                out += l[1];
                i += from.size();
                replaced = true;
                break;
            }
        }
        if (replaced)
            continue;
        if (static_cast<unsigned char>(word[i]) < 0x80)
            out += word[i];
        ++i;
    }
    return out;
}

bool nonAsciiName(At& at)
{
    if (at.d.line < 1 || at.d.line > static_cast<int>(at.own.lines.size()))
        return false;
    const std::string& line = at.own.lines[at.d.line - 1];
    size_t code = std::min(line.find("//"), line.find("/*"));
    size_t bad = 0;
    while (bad < line.size() && bad < code && static_cast<unsigned char>(line[bad]) < 0x80)
        ++bad;
    if (bad >= line.size() || bad >= code)
        return false;
    auto inWord = [](char c) {
        return static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    size_t begin = bad, end = bad;
    while (begin > 0 && inWord(line[begin - 1]))
        --begin;
    while (end < line.size() && inWord(line[end]))
        ++end;
    std::string word = line.substr(begin, end - begin), written = ascii(word);
    if (written.empty() || !(std::isalpha(static_cast<unsigned char>(written[0])) || written[0] == '_'))
        return false;
    // Every place the name stands, so that all of them change together.
    std::vector<Fix> fixes;
    for (size_t n = 0; n < at.own.lines.size(); ++n) {
        const std::string& l = at.own.lines[n];
        for (size_t p = l.find(word); p != std::string::npos; p = l.find(word, p + word.size()))
            fixes.push_back(Fix{static_cast<int>(n) + 1, static_cast<int>(p) + 1,
                                static_cast<int>(p + word.size()) + 1, written});
    }
    at.d.column = static_cast<int>(begin) + 1;
    noteHere(at.d, say(Say::NonAsciiName, {written}), fixes);
    return true;
}

/* Whether LINE, inside a comment never closed, reads as code rather than as words: a
   preprocessor line, a declaration, or a statement or brace that ends it. */
bool readsAsCode(const std::string& line)
{
    size_t first = line.find_first_not_of(" \t");
    size_t last = line.find_last_not_of(" \t\r");
    if (first == std::string::npos || line.compare(first, 2, "//") == 0 || line[first] == '*')
        return false;
    if (line[first] == '#' || line[first] == '}')
        return true;
    std::string word;
    for (size_t i = first; i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'); ++i)
        word += line[i];
    static const std::set<std::string> opening{"uniform", "varying", "attribute", "const", "return",
                                              "if", "for", "while", "discard"};
    bool declares = isTypeName(word) || opening.count(word) > 0;
    char end = line[last];
    return (declares && word.size() < last - first + 1) || end == ';' || end == '{';
}

bool unclosedComment(At& at)
{
    const std::string& text = at.own.text;
    size_t open = std::string::npos;
    for (size_t i = text.find("/*"); i != std::string::npos; i = text.find("/*", i + 2)) {
        size_t close = text.find("*/", i + 2);
        if (close == std::string::npos) {
            open = i;
            break;
        }
        i = close;
    }
    if (open == std::string::npos)
        return false;
    int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(open), '\n'));
    size_t lineStart = text.rfind('\n', open);
    at.d.line = line;
    at.d.column = static_cast<int>(open - (lineStart == std::string::npos ? 0 : lineStart + 1)) + 1;
    // The comment's words end before the first line below that reads as code: '*/' goes
    // after the last words, which is where the caret stands.
    const std::vector<std::string>& lines = at.own.lines;
    for (size_t l = static_cast<size_t>(line); l < lines.size(); ++l) {
        if (!readsAsCode(lines[l]))
            continue;
        size_t words = l;
        while (words > static_cast<size_t>(line) && lines[words - 1].find_first_not_of(" \t\r") == std::string::npos)
            --words;
        at.d.line = static_cast<int>(words);
        at.d.column = static_cast<int>(lines[words - 1].find_last_not_of(" \t\r") + 2);
        noteHere(at.d, say(Say::CommentCloseBefore, {std::to_string(line), std::to_string(l + 1)}),
                 inserting(at.d.line, at.d.column, " */"));
        return true;
    }
    // Closed where its own line ends, as a comment of one line most often is.
    int end = static_cast<int>(lines[static_cast<size_t>(line) - 1].size()) + 1;
    noteHere(at.d, say(Say::CommentNeverClosed), inserting(line, end, " */"));
    return true;
}

bool dottedVersion(At& at)
{
    const std::vector<Token>& t = at.t();
    for (size_t v = 0; v + 1 < t.size(); ++v) {
        if (t[v].text != "#version" || t[v + 1].kind != TokenKind::Number || t[v + 1].line != t[v].line)
            continue;
        std::string number = t[v + 1].text;
        if (number.find('.') == std::string::npos)
            return false;
        std::string digits;
        for (char c : number) {
            if (c != '.')
                digits += c;
        }
        if (digits.size() == 2)
            digits += "0";
        moveTo(at.d, t[v + 1]);
        noteHere(at.d, say(Say::VersionIsANumber, {digits}), replacing(at.own, v + 1, v + 2, digits));
        return true;
    }
    return false;
}

/* `#version 110 core`: a profile, which only 1.50 and later have; `#version 100 es`, which
   OpenGL ES writes without its 'es'. */
bool versionText(At& at)
{
    const std::vector<Token>& t = at.t();
    for (size_t v = 0; v + 1 < t.size(); ++v) {
        if (t[v].text != "#version" || t[v + 1].kind != TokenKind::Number || t[v].line != at.d.line)
            continue;
        size_t end = v + 2;
        if (end >= t.size() || t[end].line != t[v].line)
            return false;
        moveTo(at.d, t[end]);
        std::string number = t[v + 1].text;
        bool es = number == "100";
        std::string written = es ? "#version 110" : "#version " + number;
        int n = std::atoi(number.c_str());
        std::string dotted = std::to_string(n / 100) + "." + std::to_string(n % 100 / 10) + std::to_string(n % 10);
        noteHere(at.d, say(es ? Say::EsVersionHere : Say::NoProfile, {dotted, written}),
                 replacing(at.own, v, end + 1, written));
        return true;
    }
    return false;
}

/* `#pragam`, `#endfi`, `#version` with no number: a directive's word misspelt, or its number
   left out. */
bool misspeltDirective(At& at)
{
    if (at.d.line < 1 || at.d.line > static_cast<int>(at.own.lines.size()))
        return false;
    const std::string& line = at.own.lines[static_cast<size_t>(at.d.line) - 1];
    size_t hash = line.find_first_not_of(" \t");
    if (hash == std::string::npos || line[hash] != '#')
        return false;
    size_t word = line.find_first_not_of(" \t", hash + 1), end = word;
    while (end < line.size() && std::isalpha(static_cast<unsigned char>(line[end])))
        ++end;
    if (word == std::string::npos || end == word)
        return false;
    std::string typed = line.substr(word, end - word);
    at.d.column = static_cast<int>(hash) + 1;
    if (typed == "version" && line.find_first_not_of(" \t", end) == std::string::npos) {
        noteHere(at.d, say(Say::VersionIsANumber, {"110"}), {Fix{at.d.line, static_cast<int>(end) + 1, static_cast<int>(end) + 1, " 110"}});
        return true;
    }
    static const std::vector<std::string> directives = {"define", "undef", "if", "ifdef", "ifndef", "else", "elif",
                                                        "endif", "error", "pragma", "extension", "version", "line"};
    std::vector<std::string> meant = nearestNames(typed, directives);
    if (meant.size() != 1)
        return false;
    noteHere(at.d, say(Say::MeantKeyword, {"#" + meant[0]}),
             {Fix{at.d.line, static_cast<int>(word) + 1, static_cast<int>(end) + 1, meant[0]}});
    return true;
}

/* A second #version below the first: a file has one. */
bool versionTwice(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t first = t.size();
    for (size_t v = 0; v < t.size(); ++v) {
        if (t[v].text != "#version")
            continue;
        if (first == t.size()) {
            first = v;
            continue;
        }
        if (t[v].line != at.d.line)
            continue;
        size_t end = v + 1;
        while (end < t.size() && t[end].line == t[v].line)
            ++end;
        moveTo(at.d, t[v]);
        noteHere(at.d, say(Say::VersionTwice, {std::to_string(t[first].line)}), replacing(at.own, v, end, ""));
        return true;
    }
    return false;
}

bool definedName(const std::string& line, size_t& nameAt, size_t& nameEnd);

/* `#elif` with no condition: the branch for all the other cases is '#else'. */
bool elifAlone(At& at)
{
    if (at.d.line < 1 || at.d.line > static_cast<int>(at.own.lines.size()))
        return false;
    const std::string& line = at.own.lines[static_cast<size_t>(at.d.line) - 1];
    size_t elif = line.find("elif");
    if (elif == std::string::npos)
        return false;
    at.d.column = static_cast<int>(line.find('#')) + 1;
    noteHere(at.d, say(Say::ElifAlone), {Fix{at.d.line, static_cast<int>(elif) + 1, static_cast<int>(elif) + 5, "else"}});
    return true;
}

/* `#define K = 0.5`: a macro's value written after '=', which comes with it wherever it
   stands. */
bool macroWithEquals(At& at)
{
    const std::vector<Token>& t = at.t();
    if (t[at.k].kind != TokenKind::Identifier && !(at.k > 0 && t[at.k - 1].kind == TokenKind::Identifier))
        return false;
    for (size_t n = 0; n < at.own.lines.size(); ++n) {
        const std::string& line = at.own.lines[n];
        size_t nameAt = 0, nameEnd = 0;
        if (!definedName(line, nameAt, nameEnd))
            continue;
        size_t equals = line.find_first_not_of(" \t", nameEnd);
        if (equals == std::string::npos || line[equals] != '=' || (equals + 1 < line.size() && line[equals + 1] == '='))
            continue;
        std::string name = line.substr(nameAt, nameEnd - nameAt);
        if (t[at.k].text != name && !(at.k > 0 && t[at.k - 1].text == name))
            continue;
        const Token use = t[at.k].text == name ? t[at.k] : t[at.k - 1];
        size_t value = line.find_first_not_of(" \t", equals + 1);
        std::string written = line.substr(0, nameEnd) + " " + (value == std::string::npos ? "" : line.substr(value));
        at.d.line = static_cast<int>(n) + 1;
        at.d.column = static_cast<int>(equals) + 1;
        noteHere(at.d, say(Say::MacroWithEquals, {name, written}),
                 {Fix{at.d.line, 1, static_cast<int>(line.size()) + 1, written}});
        noteAt(at.d, at.own, use, say(Say::MacroUsedHere, {name}));
        return true;
    }
    return false;
}

bool include(At& at)
{
    if (at.d.line < 1 || at.d.line > static_cast<int>(at.own.lines.size()))
        return false;
    const std::string& line = at.own.lines[at.d.line - 1];
    size_t hash = line.find('#');
    if (hash == std::string::npos || line.find("include", hash) == std::string::npos)
        return false;
    size_t name = line.find_first_of("\"<", hash);
    std::string file = name == std::string::npos ? "the file" : line.substr(name);
    at.d.column = static_cast<int>(hash) + 1;
    noteHere(at.d, say(Say::NoInclude, {file}));
    return true;
}

/* Whether LINE is a #define, with its name from NAME_AT up to NAME_END. */
bool definedName(const std::string& line, size_t& nameAt, size_t& nameEnd)
{
    size_t hash = line.find_first_not_of(" \t");
    if (hash == std::string::npos || line[hash] != '#')
        return false;
    size_t word = line.find_first_not_of(" \t", hash + 1);
    if (word == std::string::npos || line.compare(word, 6, "define") != 0)
        return false;
    nameAt = line.find_first_not_of(" \t", word + 6);
    nameEnd = nameAt;
    while (nameEnd < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[nameEnd])) || line[nameEnd] == '_'))
        ++nameEnd;
    return nameAt != std::string::npos && nameEnd != nameAt;
}

/* A macro whose body ends in ';', used where the ';' breaks the statement. */
bool macroWithSemicolon(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t from = statementStart(at.own, at.k), to = statementEnd(at.own, at.k);
    for (size_t n = 0; n < at.own.lines.size(); ++n) {
        const std::string& line = at.own.lines[n];
        size_t nameAt = 0, nameEnd = 0;
        size_t semicolon = line.find_last_not_of(" \t");
        if (!definedName(line, nameAt, nameEnd) || line[semicolon] != ';')
            continue;
        std::string name = line.substr(nameAt, nameEnd - nameAt);
        for (size_t i = from; i <= to && i < t.size(); ++i) {
            if (t[i].text != name)
                continue;
            const Token use = t[i];
            at.d.line = static_cast<int>(n) + 1;
            at.d.column = static_cast<int>(semicolon) + 1;
            noteHere(at.d, say(Say::MacroEndsInSemicolon, {name}),
                     {Fix{at.d.line, at.d.column, at.d.column + 1, ""}});
            noteAt(at.d, at.own, use, say(Say::MacroUsedHere, {name}));
            return true;
        }
    }
    return false;
}

/* A statement with one ')' more than '(' whose parse broke after a ')': that one closed its
   '(' early, as in `vec4(c.rgb * 0.5), 1.0)`. */
bool closedEarlyParenthesis(At& at)
{
    const std::vector<Token>& t = at.t();
    // To its ';' whatever the depth, since the ')' too many lowers it.
    size_t from = statementStart(at.own, at.k);
    int open = 0;
    for (size_t i = from; i < t.size() && t[i].text != ";" && t[i].text != "{" && t[i].text != "}"; ++i)
        open += t[i].text == "(" ? 1 : t[i].text == ")" ? -1 : 0;
    if (open >= 0 || t[at.k].text == ")")
        return false;
    for (size_t i = at.k; i-- > from;) {
        if (t[i].text != ")")
            continue;
        size_t opener = openingBracket(at.own, i);
        if (opener >= t.size() || opener < from)
            return false;
        std::string column = std::to_string(t[opener].column);
        moveTo(at.d, t[i]);
        noteHere(at.d, say(Say::ParenthesisClosesEarly, {column}), replacing(at.own, i, i + 1, ""));
        return true;
    }
    return false;
}

/* A #define whose body leaves a '(' open, said at its line's end, where the ')' is missing,
   rather than at the statement that uses it. */
bool macroUnclosed(At& at)
{
    const std::vector<Token>& t = at.t();
    // The driver may stand past the statement's end, at the token after it.
    size_t from = statementStart(at.own, at.k > 0 ? at.k - 1 : at.k), to = statementEnd(at.own, at.k);
    for (size_t n = 0; n < at.own.lines.size(); ++n) {
        const std::string& line = at.own.lines[n];
        size_t nameAt = 0, nameEnd = 0;
        if (!definedName(line, nameAt, nameEnd))
            continue;
        size_t body = nameEnd;
        if (body < line.size() && line[body] == '(')
            body = line.find(')', body);
        if (body == std::string::npos)
            continue;
        int open = 0;
        for (size_t c = body + (line[body] == ')' ? 1 : 0); c < line.size(); ++c)
            open += line[c] == '(' ? 1 : line[c] == ')' ? -1 : 0;
        if (open <= 0)
            continue;
        std::string name = line.substr(nameAt, nameEnd - nameAt);
        for (size_t i = from; i <= to && i < t.size(); ++i) {
            if (t[i].text != name)
                continue;
            const Token use = t[i];
            size_t end = line.find_last_not_of(" \t") + 1;
            at.d.line = static_cast<int>(n) + 1;
            at.d.column = static_cast<int>(end) + 1;
            std::string closing(static_cast<size_t>(open), ')');
            noteHere(at.d, say(Say::MacroUnclosed, {name, closing}), inserting(at.d.line, at.d.column, closing));
            noteAt(at.d, at.own, use, say(Say::MacroUsedHere, {name}));
            return true;
        }
    }
    return false;
}

/* `SQ(0.5, 1.0)` for `#define SQ(x)`: the definition, with the arguments it takes. */
bool macroArguments(At& at)
{
    std::string name = wordAfter(at.d.message, "macro ");
    size_t expected = at.d.message.find("(expected ");
    if (name.empty() || expected == std::string::npos)
        return false;
    std::string count = at.d.message.substr(expected + 10);
    count.resize(std::min(count.size(), count.find(')')));
    for (size_t n = 0; n < at.own.lines.size(); ++n) {
        const std::string& line = at.own.lines[n];
        size_t define = line.find("define");
        size_t at2 = define == std::string::npos ? define : line.find(name, define);
        if (line.find('#') == std::string::npos || at2 == std::string::npos)
            continue;
        at.d.notes.push_back(Note{&at.own, static_cast<int>(n) + 1, static_cast<int>(at2) + 1,
                                  say(Say::MacroArguments, {name, count + (count == "1" ? " argument" : " arguments")}), {}});
        // Given more than it takes: the first ones, which it was written for.
        const std::vector<Token>& t = at.t();
        size_t takes = static_cast<size_t>(std::atoi(count.c_str()));
        std::vector<std::string> given = at.k + 1 < t.size() && t[at.k].text == name && t[at.k + 1].text == "("
                                             ? callArguments(at.own, at.k + 1, false)
                                             : std::vector<std::string>{};
        if (takes > 0 && given.size() > takes) {
            std::string call = name + "(";
            for (size_t a = 0; a < takes; ++a)
                call += (a > 0 ? ", " : "") + given[a];
            call += ")";
            noteHere(at.d, say(Say::MacroCallFirst, {call, count + (count == "1" ? " argument" : " arguments")}),
                     replacing(at.own, at.k, closingBracket(at.own, at.k + 1) + 1, call));
        }
        return true;
    }
    return false;
}

bool unterminatedIf(At& at)
{
    // At the '#' of the #if that no #endif closes: the one on the driver's line, else the
    // last one left open.
    const std::vector<Token>& t = at.t();
    std::vector<size_t> open;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != TokenKind::Directive)
            continue;
        if (t[i].text == "#if" || t[i].text == "#ifdef" || t[i].text == "#ifndef")
            open.push_back(i);
        else if (t[i].text == "#endif" && !open.empty())
            open.pop_back();
    }
    if (!open.empty()) {
        size_t unclosed = open.back();
        for (size_t i : open) {
            if (t[i].line == at.d.line)
                unclosed = i;
        }
        moveTo(at.d, t[unclosed]);
    }
    int last = static_cast<int>(at.own.lines.size());
    at.d.notes.push_back(Note{&at.own, at.d.line, at.d.column, say(Say::CloseIf),
                              inserting(last + 1, 1, "#endif\n")});
    return true;
}

/* ---- What was left to write. ---- */

/* A tutorial's placeholder left where code was to be written: '...', '…', '<colour>', or a
   comment where a value is needed. Its place on LINE from COLUMN up to END. */
bool findPlaceholder(const Source& src, int line, int& column, int& end, std::string& written)
{
    if (line < 1 || line > static_cast<int>(src.lines.size()))
        return false;
    const std::vector<Token>& t = src.tokens;
    for (size_t i = tokenAt(src, line, 1); i < t.size() && t[i].line == line; ++i) {
        size_t j = i;
        bool dots = t[i].text == ".";
        bool ellipsis = t[i].text == "\xE2";
        bool asks = t[i].text == "?";
        while (j + 1 < t.size() && t[j + 1].line == line && t[j + 1].column == t[j].column + static_cast<int>(t[j].text.size()) &&
               ((dots && t[j + 1].text == ".") || (ellipsis && t[j + 1].kind == TokenKind::Other) ||
                (asks && t[j + 1].text == "?")))
            ++j;
        // `???`, or one '?' where a value stands alone.
        auto ends = [&](size_t n) { return n < t.size() && (t[n].text == ";" || t[n].text == "," || t[n].text == ")"); };
        asks = asks && (j > i || (i > 0 && ends(j + 1) && (t[i - 1].text == "=" || t[i - 1].text == "(" ||
                                                            t[i - 1].text == "," || t[i - 1].text == "return")));
        bool angle = t[i].text == "<" && i + 2 < t.size() && t[i + 1].kind == TokenKind::Identifier &&
                     t[i + 2].text == ">" && i > 0 && (t[i - 1].text == "=" || t[i - 1].text == "(" ||
                                                      t[i - 1].text == "," || t[i - 1].text == "return");
        if (angle)
            j = i + 2;
        if ((dots && j > i) || (ellipsis && j >= i + 2) || angle || asks) {
            column = t[i].column;
            end = t[j].column + static_cast<int>(t[j].text.size());
            written = src.lines[static_cast<size_t>(line) - 1].substr(static_cast<size_t>(column) - 1,
                                                                       static_cast<size_t>(end - column));
            return true;
        }
    }
    // A comment alone where a value is needed: after '=', 'return', an operator or a bracket,
    // and before the ';', ',' or ')' that ends it.
    const std::string& text = src.lines[static_cast<size_t>(line) - 1];
    for (size_t open = text.find("/*"); open != std::string::npos; open = text.find("/*", open + 2)) {
        size_t close = text.find("*/", open + 2);
        if (close == std::string::npos)
            return false;
        size_t before = text.find_last_not_of(" \t", open == 0 ? 0 : open - 1);
        size_t after = text.find_first_not_of(" \t", close + 2);
        bool slot = before != std::string::npos && open > 0 &&
                    (std::string("=(,*/+-").find(text[before]) != std::string::npos ||
                     (before >= 5 && text.compare(before - 5, 6, "return") == 0));
        bool ends = after != std::string::npos && std::string(";,)").find(text[after]) != std::string::npos;
        if (slot && ends) {
            column = static_cast<int>(open) + 1;
            end = static_cast<int>(close) + 3;
            written = text.substr(open, close + 2 - open);
            return true;
        }
    }
    return false;
}

/* "a vec3", "an int". */
std::string article(const std::string& type)
{
    return (!type.empty() && std::string("aeiou").find(type[0]) != std::string::npos ? "an " : "a ") + type;
}

/* The type of the value that the slot after token BEFORE (and before AFTER) is to hold: what
   it is given to, returned from, worked with or passed to; TARGET is what it is given to. */
std::string slotType(const At& at, size_t before, size_t after, std::string& target)
{
    const Source& s = at.own;
    const std::vector<Token>& t = s.tokens;
    if (before >= t.size())
        return "";
    const std::string& p = t[before].text;
    if ((p == "=" || p == "+=" || p == "-=" || p == "*=" || p == "/=") && before > 0) {
        size_t left = operandBefore(s, before);
        target = t[left].text;
        return before >= 2 && left + 1 == before && isTypeName(t[before - 2].text) ? t[before - 2].text
                                                                                  : typeOf(s, at.mine, left, before);
    }
    if (p == "return") {
        const Function* f = enclosingFunction(at.mine, before);
        target = f ? f->name : "";
        return f ? f->returnType : "";
    }
    if ((p == "*" || p == "/" || p == "+" || p == "-") && before > 0) {
        // A float times the value: the value is what the statement assigns, else a float.
        std::string other = typeOf(s, at.mine, operandBefore(s, before), before);
        std::string assigned = assignedType(s, at.mine, before);
        size_t from = statementStart(s, before);
        for (size_t i = from; i < before && target.empty(); ++i)
            target = t[i].text == "=" && t[i].depth == t[before].depth ? t[operandBefore(s, i)].text : "";
        return other == "float" && !assigned.empty() ? assigned : other;
    }
    static const char* const comparing[] = {"<", ">", "<=", ">=", "==", "!="};
    for (const char* c : comparing) {
        if (p == c && before > 0)
            return typeOf(s, at.mine, operandBefore(s, before), before);
    }
    if (p == "(" && before > 0 && (t[before - 1].text == "if" || t[before - 1].text == "while"))
        return "bool";
    if (p != "(" && p != ",")
        return "";
    // An argument: of a constructor, the components that the others leave to it; of a
    // function, the type of its parameter there, which a built-in's others share.
    size_t open = before;
    while (p == "," && open > 0 && !(t[open].text == "(" && t[open].depth + 1 == t[before].depth))
        --open;
    if (open == 0)
        return "";
    size_t close = closingBracket(s, open);
    const std::string& called = t[open - 1].text;
    std::vector<std::pair<size_t, size_t>> arguments;
    size_t slot = 0;
    for (size_t a = open + 1, i = open + 1; i <= close && close < t.size(); ++i) {
        if (i != close && !(t[i].text == "," && t[i].depth == t[open].depth + 1))
            continue;
        if (a <= before + 1 && i >= after)
            slot = arguments.size();
        arguments.emplace_back(a, i);
        a = i + 1;
    }
    if (called.compare(0, 3, "vec") == 0) {
        int need = componentCount(called);
        for (size_t n = 0; n < arguments.size(); ++n) {
            int has = n == slot ? 0 : componentCount(typeOf(s, at.mine, arguments[n].first, arguments[n].second));
            if (n != slot && has == 0)
                return "";
            need -= has;
        }
        target = assignedType(s, at.mine, open) == "vec4" ? t[statementStart(s, open)].text : "";
        return need == 1 ? "float" : need >= 2 && need <= 4 ? "vec" + std::to_string(need) : "";
    }
    if (const Function* f = functionNamed(at.mine, called))
        return slot < f->parameters.size() ? f->parameters[slot] : "";
    if (!isBuiltin(called) || builtinVariable(called))
        return "";
    std::string shared;
    for (size_t n = 0; n < arguments.size(); ++n) {
        std::string type = n == slot ? "" : typeOf(s, at.mine, arguments[n].first, arguments[n].second);
        if (componentCount(type) > componentCount(shared))
            shared = type;
    }
    return shared;
}

/* `float k = ;`, and `return;` in a function that returns a value: the value left out. */
bool valueLeftOut(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    if (has(at.d.message, "with no value")) {
        size_t r = tokenAt(at.own, at.d.line, 1);
        while (r < t.size() && t[r].line == at.d.line && t[r].text != "return")
            ++r;
        const Function* f = r < t.size() && t[r].text == "return" ? enclosingFunction(at.mine, r) : nullptr;
        if (f == nullptr)
            return false;
        std::string value = exampleValue(at.own, at.mine, f->returnType, f->name, r);
        if (value.empty())
            return false;
        moveTo(at.d, t[r]);
        noteHere(at.d, say(Say::ReturnLeftOut, {f->name, article(f->returnType), value}),
                 inserting(t[r].line, t[r].column + 6, " " + value));
        return true;
    }
    if (k == 0 || k >= t.size() || !(t[k].text == ";" || t[k].text == "," || t[k].text == ")"))
        return false;
    std::string target;
    std::string type = slotType(at, k - 1, k, target);
    std::string value = exampleValue(at.own, at.mine, type, target, k);
    const std::string& p = t[k - 1].text;
    if (value.empty() || !(p == "=" || p == "+=" || p == "-=" || p == "*=" || p == "/=" || p == "return"))
        return false;
    moveTo(at.d, t[k]);
    const std::string& text = at.own.lines[static_cast<size_t>(t[k].line) - 1];
    bool spaced = t[k].column >= 2 && text[static_cast<size_t>(t[k].column) - 2] == ' ';
    noteHere(at.d, say(Say::ValueLeftOut, {p, article(type), value}),
             inserting(t[k].line, t[k].column, (spaced ? "" : " ") + value + (spaced ? " " : "")));
    return true;
}

bool placeholder(At& at)
{
    const Source& s = at.own;
    const std::vector<Token>& t = s.tokens;
    int column = 0, end = 0, line = at.d.line;
    std::string written;
    // On its own line, or on the line before, where the driver stops only at the next token.
    if (!findPlaceholder(s, line, column, end, written)) {
        --line;
        if (!findPlaceholder(s, line, column, end, written))
            return valueLeftOut(at);
    }
    size_t after = tokenAt(s, line, column);
    while (after < t.size() && t[after].line == line && t[after].column < end)
        ++after;
    size_t before = tokenAt(s, line, column);
    before = before > 0 ? before - 1 : t.size();
    // What the value is to be: the type of what it is given to, returned from, or worked with.
    std::string target;
    std::string type = slotType(at, before, after, target);
    if (before < t.size() && type.empty()) {
        const std::string& p = t[before].text;
        bool slot = p == "=" || p == "return" || p == "(" || p == "," || p == "*" || p == "/" || p == "+" ||
                    p == "-" || p == "+=" || p == "-=" || p == "*=" || p == "/=" || p == "<" || p == ">" ||
                    p == "<=" || p == ">=" || p == "==" || p == "!=";
        if (!slot && p != ";" && p != "{" && p != "}")
            return false;
    }
    at.d.line = line;
    at.d.column = column;
    Fix removal{line, column, end, ""};
    bool statement = before >= t.size() || t[before].text == ";" || t[before].text == "{" || t[before].text == "}";
    if (statement && (after >= t.size() || t[after].line > line || t[after].text == ";")) {
        if (after < t.size() && t[after].text == ";" && t[after].line == line)
            removal.endColumn = t[after].column + 1;
        noteHere(at.d, say(Say::PlaceholderStatement, {written}), {removal});
        return true;
    }
    std::string value = exampleValue(s, at.mine, type, target, after < t.size() ? after : before);
    std::vector<Fix> fix;
    if (!value.empty())
        fix.push_back(Fix{line, column, end, value});
    noteHere(at.d, value.empty() ? say(Say::PlaceholderUnknown, {written})
                                 : say(Say::Placeholder, {written, article(type), value}),
             fix);
    return true;
}

/* `gl_Color..rgb`: one '.' too many before a swizzle or a field. */
bool doubleDot(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    if (k < 2 || k + 1 >= t.size() || t[k].text != "." || t[k - 1].text != "." ||
        t[k - 1].column + 1 != t[k].column || t[k + 1].kind != TokenKind::Identifier ||
        !(t[k - 2].kind == TokenKind::Identifier || t[k - 2].text == ")" || t[k - 2].text == "]"))
        return false;
    std::string written = sourceText(at.own, operandBefore(at.own, k - 1), k - 1) + "." + t[k + 1].text;
    if (written.size() <= t[k + 1].text.size() + 1)
        return false;
    moveTo(at.d, t[k - 1]);
    noteHere(at.d, say(Say::OneDot, {written}), replacing(at.own, k, k + 1, ""));
    return true;
}

/* ---- The rules kept from the driver's words alone. ---- */

bool byteOrderMark(At& at)
{
    static const std::string bom = "\xEF\xBB\xBF";
    if (at.own.text.compare(0, bom.size(), bom) != 0 || at.d.line != 1)
        return false;
    at.d.notes.push_back(Note{&at.own, 1, 1, say(Say::ByteOrderMark), {Fix{1, 1, 4, ""}}});
    return true;
}

/* The statements at the level of token FROM up to TO, each [first, past its end): an if with
   its branch, a block whole. */
std::vector<std::pair<size_t, size_t>> statementsOf(const Source& src, size_t from, size_t to)
{
    const std::vector<Token>& t = src.tokens;
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t i = from; i < to && i < t.size();) {
        bool condition = t[i].text == "if" && i + 1 < t.size() && t[i + 1].text == "(";
        size_t branch = condition ? closingBracket(src, i + 1) + 1 : i;
        if (branch >= to)
            return {};
        size_t end = t[branch].text == "{" ? closingBracket(src, branch) : statementEnd(src, branch);
        if (condition && end + 1 < to && t[end + 1].text == "else")
            return {};  // an if with an else is no shape of a tail call here
        if (end >= to || t[end].text == "{")
            return {};
        out.emplace_back(i, end + 1);
        i = end + 1;
    }
    return out;
}

/* `return f(x * 0.5, n - 1);` after `if (n == 0) return x;`, or `if (n > 0) { ...; f(n - 1); }`
   in a void f: a function that calls itself last, which a loop over its own parameters does
   the same as. The loop that its body becomes, on one line; empty for any other shape. */
std::string loopForTailCall(const At& at, size_t def)
{
    const std::vector<Token>& t = at.t();
    const Source& s = at.own;
    const std::string& name = t[def].text;
    size_t header = def + 1, body = closingBracket(s, header) + 1;
    if (body >= t.size() || t[body].text != "{" || def == 0)
        return "";
    size_t bodyEnd = closingBracket(s, body);
    std::vector<std::string> parameters;
    for (size_t i = header + 1; i < body - 1; ++i) {
        if (t[i].kind == TokenKind::Identifier && (t[i + 1].text == "," || t[i + 1].text == ")"))
            parameters.push_back(t[i].text);
    }
    // The statements of the branch that holds the call, and the call's arguments as written.
    auto inner = [&](size_t from, size_t to) {
        return t[from].text == "{" ? statementsOf(s, from + 1, to - 1) : std::vector<std::pair<size_t, size_t>>{{from, to}};
    };
    auto callAt = [&](size_t from, size_t to, bool returned) -> std::vector<std::string> {
        size_t c = returned ? from + 1 : from;
        if (returned && t[from].text != "return")
            return {};
        if (c + 1 >= to || t[c].text != name || t[c + 1].text != "(" || closingBracket(s, c + 1) + 2 != to)
            return {};
        std::vector<std::string> given = callArguments(s, c + 1, false);
        return given.size() == parameters.size() ? given : std::vector<std::string>{};
    };
    // Each parameter given its new value in turn, none read after it is given one.
    auto updates = [&](const std::vector<std::string>& given) {
        std::string out;
        std::vector<std::string> changed;
        for (size_t p = 0; p < parameters.size(); ++p) {
            if (given[p] == parameters[p])
                continue;
            for (const std::string& c : changed) {
                for (size_t i = 0; i + c.size() <= given[p].size(); ++i) {
                    bool edge = (i == 0 || !std::isalnum(static_cast<unsigned char>(given[p][i - 1]))) &&
                                (i + c.size() == given[p].size() || !std::isalnum(static_cast<unsigned char>(given[p][i + c.size()])));
                    if (edge && given[p].compare(i, c.size(), c) == 0)
                        return std::string();
                }
            }
            changed.push_back(parameters[p]);
            out += parameters[p] + " = " + given[p] + "; ";
        }
        return out;
    };
    std::vector<std::pair<size_t, size_t>> top = statementsOf(s, body + 1, bodyEnd);
    auto condition = [&](size_t ifToken) { return sourceText(s, ifToken + 2, closingBracket(s, ifToken + 1)); };
    auto branchOf = [&](size_t ifToken, size_t end) { return inner(closingBracket(s, ifToken + 1) + 1, end); };
    bool returns = t[def - 1].text != "void";
    if (returns && top.size() == 2 && t[top[0].first].text == "if") {
        std::vector<std::pair<size_t, size_t>> branch = branchOf(top[0].first, top[0].second);
        if (branch.size() != 1)
            return "";
        std::string cond = condition(top[0].first);
        std::vector<std::string> last = callAt(top[1].first, top[1].second, true);
        std::vector<std::string> early = callAt(branch[0].first, branch[0].second, true);
        // The base case in the if, the call after it; or the call in the if, the base after it.
        std::pair<size_t, size_t> base = last.empty() ? top[1] : branch[0];
        std::vector<std::string> given = last.empty() ? early : last;
        std::string value = t[base.first].text == "return" ? sourceText(s, base.first, base.second) : "";
        std::string steps = given.empty() ? "" : updates(given);
        if (cond.empty() || value.empty() || steps.empty())
            return "";
        std::string loop = last.empty() ? cond : "!(" + cond + ")";
        return "while (" + loop + ") { " + steps + "} " + value;
    }
    if (!returns && top.size() == 1 && t[top[0].first].text == "if") {
        std::vector<std::pair<size_t, size_t>> branch = branchOf(top[0].first, top[0].second);
        std::string cond = condition(top[0].first);
        if (branch.empty() || cond.empty())
            return "";
        std::vector<std::string> given = callAt(branch.back().first, branch.back().second, false);
        std::string steps = given.empty() ? "" : updates(given);
        std::string work;
        for (size_t b = 0; b + 1 < branch.size(); ++b) {
            std::string statement = sourceText(s, branch[b].first, branch[b].second);
            if (statement.empty())
                return "";
            work += statement + " ";
        }
        if (steps.empty())
            return "";
        return "while (" + cond + ") { " + work + steps + "}";
    }
    return "";
}

bool recursion(At& at)
{
    if (at.d.line != 0)
        return false;
    const std::vector<Token>& t = at.t();
    std::string signature = quotedName(at.d.message);
    std::string name = signature.substr(0, signature.find('('));
    name = name.substr(name.find_last_of(' ') + 1);
    size_t def = functionDefinition(at.own, name);
    if (def == t.size())
        return true;
    moveTo(at.d, t[def]);
    size_t body = closingBracket(at.own, def + 1) + 1;
    size_t bodyEnd = closingBracket(at.own, body);
    for (size_t i = body + 1; i + 1 < bodyEnd && bodyEnd < t.size(); ++i) {
        if (t[i].text == name && t[i + 1].text == "(") {
            // The call is what has to go: the caret stands on it.
            moveTo(at.d, t[i]);
            std::string loop = loopForTailCall(at, def);
            noteAt(at.d, at.own, t[i], loop.empty() ? say(Say::CallsItself, {name}) : say(Say::LoopForRecursion, {name, loop}));
            break;
        }
    }
    return true;
}

bool endOfFile(At& at)
{
    const std::vector<Token>& t = at.t();
    if (t.empty()) {
        std::string main = passThroughMain(at.own.vertex);
        int after = static_cast<int>(at.own.lines.size()) + 1;
        noteHere(at.d, say(at.own.text.empty() ? Say::EmptyFile : Say::OnlyComments, {main}),
                 inserting(at.own.text.empty() ? 1 : after, 1, main + "\n"));
        return true;
    }
    if (nonAsciiName(at))
        return true;
    size_t open = bracketLeftOpen(at.own, t.size());
    if (open >= t.size() && has(at.d.message, "';'")) {
        // The last statement of the file without its ';'.
        const Token& last = t.back();
        at.d.line = last.line;
        at.d.column = last.column + static_cast<int>(last.text.size());
        noteHere(at.d, say(Say::WriteHere, {";"}), inserting(at.d.line, at.d.column, ";"));
        return true;
    }
    if (open >= t.size() || closeBlock(at, t.size()))
        return true;
    std::string closer = t[open].text == "{" ? "}" : t[open].text == "(" ? ")" : "]";
    noteAt(at.d, at.own, t[open], say(Say::CloseAtEnd, {t[open].text, closer}),
           inserting(at.d.line, at.d.column, closer));
    return true;
}

/* Whether NAME is called with '(': a built-in function, a constructor or a function of the
   file's own. */
bool callable(const At& at, const std::string& name)
{
    return (isBuiltin(name) && !builtinVariable(name)) || isTypeName(name) ||
           functionNamed(at.mine, name) != nullptr;
}

/* `clamp gl_Color, 0.0, 1.0);`, `vec41.0, 0.5);`: a call whose '(' is left out, the statement
   holding its ')' with no '(' to match. Said where the '(' goes, after the name called, when
   the name stands alone or glued to the first argument. */
bool openingLeftOut(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t start = statementStart(at.own, at.k);
    int balance = 0;
    size_t end = start;
    for (; end < t.size() && balance >= 0 && t[end].text != ";" && t[end].text != "{" && t[end].text != "}"; ++end)
        balance += t[end].text == "(" ? 1 : t[end].text == ")" ? -1 : 0;
    if (balance >= 0)
        return false;
    for (size_t i = start; i + 1 < end; ++i) {
        if (t[i].kind != TokenKind::Identifier)
            continue;
        std::string name = t[i].text;
        const Token& next = t[i + 1];
        size_t cut = name.size();
        // A function's header: a type that begins its line, and the name after it.
        bool header = i > start && isTypeName(t[i - 1].text) && t[i - 1].depth == 0 &&
                      (i < 2 || t[i - 2].line < t[i - 1].line);
        if (next.text == ")" && i + 2 == end && (header || callable(at, name))) {
            // `void main)`, `ftransform)`: the ')' left alone is the call's or the header's.
        } else if (!callable(at, name)) {
            // The name called glued to what follows it: a name, a built-in or a number.
            const Variable* v = variableAt(at.mine, name, i);
            if (v != nullptr && v->token != i)
                continue;
            for (cut = name.size() - 1; cut > 0; --cut) {
                std::string rest = name.substr(cut);
                bool known = callable(at, rest) || isBuiltin(rest) || variableAt(at.mine, rest, i) != nullptr ||
                             std::isdigit(static_cast<unsigned char>(rest[0]));
                if (known && (callable(at, name.substr(0, cut)) || (header && isTypeName(rest))))
                    break;
            }
            if (cut == 0)
                continue;
        } else if (next.text == "(" ||
                   (next.kind != TokenKind::Identifier && next.kind != TokenKind::Number && next.text != "-" &&
                    next.text != "!") ||
                   (isTypeName(name) && next.kind == TokenKind::Identifier)) {
            continue;  // called, no argument after it, or the type of a declaration
        }
        at.d.line = t[i].line;
        at.d.column = t[i].column + static_cast<int>(cut);
        noteHere(at.d, say(Say::OpeningLeftOut, {name.substr(0, cut)}), inserting(at.d.line, at.d.column, "("));
        return true;
    }
    return false;
}

/* `void main(` and its body below: the '{' meets the header's '(' still open. */
bool headerUnclosed(At& at)
{
    const std::vector<Token>& t = at.t();
    if (t[at.k].text != "{" || at.k == 0)
        return false;
    size_t open = bracketLeftOpen(at.own, at.k);
    if (open >= t.size() || t[open].text != "(" || t[open].depth != 0)
        return false;
    const Token& last = t[at.k - 1];
    at.d.line = last.line;
    at.d.column = last.column + static_cast<int>(last.text.size());
    noteHere(at.d, say(Say::WriteHere, {")"}), inserting(at.d.line, at.d.column, ")"));
    return true;
}

/* `} else` missing its '}': the 'else' stands in the block of its 'if'. */
bool elseInOpenBlock(At& at)
{
    const std::vector<Token>& t = at.t();
    if (t[at.k].text != "else")
        return false;
    size_t open = bracketLeftOpen(at.own, at.k);
    if (open >= t.size() || t[open].text != "{" || open == 0 || t[open - 1].text != ")")
        return false;
    size_t condition = openingBracket(at.own, open - 1);
    if (condition == 0 || condition >= t.size() || t[condition - 1].text != "if")
        return false;
    return closeBlock(at, at.k);
}

bool precision(At& at)
{
    const std::vector<Token>& t = at.t();
    if (t[at.k].text != "precision" || glslVersion(at.own) >= 130)
        return false;
    size_t end = statementEnd(at.own, at.k);
    noteHere(at.d, say(Say::NoPrecision), replacing(at.own, at.k, std::min(end + 1, t.size()), ""));
    return true;
}

/* How many arguments the call NAME takes, when that is one number: a built-in's, or a function
   of the file's own; 0 when it is not known or varies. */
size_t arity(const At& at, const std::string& name)
{
    static const std::pair<const char*, size_t> builtins[] = {
        {"normalize", 1}, {"length", 1}, {"sqrt", 1}, {"inversesqrt", 1}, {"abs", 1}, {"sign", 1},
        {"floor", 1}, {"ceil", 1}, {"fract", 1}, {"sin", 1}, {"cos", 1}, {"tan", 1}, {"exp", 1},
        {"log", 1}, {"exp2", 1}, {"log2", 1}, {"radians", 1}, {"degrees", 1}, {"dot", 2},
        {"cross", 2}, {"distance", 2}, {"reflect", 2}, {"pow", 2}, {"max", 2}, {"min", 2},
        {"mod", 2}, {"step", 2}, {"clamp", 3}, {"mix", 3}, {"smoothstep", 3}, {"refract", 3},
        {"faceforward", 3}};
    for (const auto& b : builtins) {
        if (name == b.first)
            return b.second;
    }
    const Function* f = functionNamed(at.mine, name);
    return f ? f->parameters.size() : 0;
}

/* `mix(c, vec3(0.0, 0.5);`: a call left open with MISSING arguments fewer than it takes, whose
   last argument is a call that holds them: that call's ')' goes before them. */
bool closeInLastArgument(At& at, size_t open, size_t missing)
{
    const std::vector<Token>& t = at.t();
    size_t last = open + 1;
    for (size_t i = open + 1; i < at.k; ++i) {
        if (t[i].text == "," && t[i].depth == t[open].depth + 1)
            last = i + 1;
    }
    if (last + 1 >= at.k || t[last].kind != TokenKind::Identifier || t[last + 1].text != "(")
        return false;
    size_t inner = last + 1, close = closingBracket(at.own, inner);
    if (close >= at.k)
        return false;
    std::vector<size_t> commas;
    for (size_t i = inner + 1; i < close; ++i) {
        if (t[i].text == "," && t[i].depth == t[inner].depth + 1)
            commas.push_back(i);
    }
    if (commas.size() < missing)
        return false;
    const Token& end = t[commas[commas.size() - missing] - 1];
    at.d.line = end.line;
    at.d.column = end.column + static_cast<int>(end.text.size());
    noteHere(at.d, say(Say::CloseInnerCall, {t[last].text, t[open - 1].text}), inserting(at.d.line, at.d.column, ")"));
    return true;
}

/* How many of the arguments [OPEN + 1, CLOSE) of a vector's constructor make its components
   when more follow them: `vec3(0.5, 0.5, 0.5, 1.0` takes three; 0 when they fill it only all
   together, or a type is not known. */
size_t constructorFilled(const At& at, size_t open, size_t close)
{
    const std::vector<Token>& t = at.t();
    int need = componentCount(t[open - 1].text);
    if (need < 2 || t[open - 1].text.compare(0, 3, "mat") == 0)
        return 0;
    size_t from = open + 1, taken = 0;
    for (size_t i = open + 1; i <= close && i < t.size(); ++i) {
        if (i != close && !(t[i].text == "," && t[i].depth == t[open].depth + 1))
            continue;
        int n = componentCount(typeOf(at.own, at.mine, from, i));
        if (n == 0)
            return 0;
        need -= n;
        ++taken;
        if (need <= 0)
            return need == 0 && i != close ? taken : 0;
        from = i + 1;
    }
    return 0;
}

/* `vec4(base + vec3(0.6 * k, gl_Color.a);`: a vector's constructor left open, whose last
   argument ends in another constructor that holds the components it lacks. The ')' goes where
   the inner one is whole, one value or all its components, and the rest fill the outer one. */
bool closeInnerConstructor(At& at, size_t start)
{
    const std::vector<Token>& t = at.t();
    for (size_t j = at.k; j-- > start && start < t.size();) {
        if (t[j].text != "(" || j == 0 || closingBracket(at.own, j) < at.k)
            continue;
        int need = t[j - 1].text.compare(0, 3, "vec") == 0 ? componentCount(t[j - 1].text) : 0;
        if (need < 2)
            continue;
        // The outer one's arguments before its last, and the constructor its last one ends in.
        size_t last = j + 1;
        for (size_t i = j + 1; i < at.k; ++i) {
            if (t[i].text == "," && t[i].depth == t[j].depth + 1) {
                int n = componentCount(typeOf(at.own, at.mine, last, i));
                if (n == 0)
                    return false;
                need -= n;
                last = i + 1;
            }
        }
        // Left open too, or closed just before the token.
        size_t inner = t.size();
        for (size_t i = last; i + 1 < at.k; ++i) {
            size_t close = i + 1 < t.size() && t[i + 1].text == "(" ? closingBracket(at.own, i + 1) : 0;
            inner = t[i + 1].depth == t[j].depth + 1 && t[i].text.compare(0, 3, "vec") == 0 && close + 1 >= at.k
                        ? i + 1
                        : inner;
        }
        if (inner >= t.size())
            continue;
        int size = componentCount(t[inner - 1].text);
        size_t end = std::min(closingBracket(at.own, inner), at.k);
        std::vector<std::pair<size_t, size_t>> arguments;
        for (size_t a = inner + 1, i = inner + 1; i <= end; ++i) {
            if (i == end || (t[i].text == "," && t[i].depth == t[inner].depth + 1)) {
                arguments.emplace_back(a, i);
                a = i + 1;
            }
        }
        // The inner one whole, and the outer one short of what the arguments after it give.
        int rest = need - size;
        for (size_t split = arguments.size(); split-- > 1 && rest > 0;) {
            rest -= componentCount(typeOf(at.own, at.mine, arguments[split].first, arguments[split].second));
            if (rest != 0)
                continue;
            int kept = 0;
            for (size_t a = 0; a < split; ++a)
                kept += componentCount(typeOf(at.own, at.mine, arguments[a].first, arguments[a].second));
            if (kept != 1 && kept != size)
                return false;
            const Token& end = t[arguments[split - 1].second - 1];
            at.d.line = end.line;
            at.d.column = end.column + static_cast<int>(end.text.size());
            noteHere(at.d, say(Say::CloseInnerCall, {t[inner - 1].text, t[j - 1].text}),
                     inserting(at.d.line, at.d.column, ")"));
            return true;
        }
        return false;
    }
    return false;
}

/* `pow(max(dot(n, h, 0.0), 32.0);`: the ')' that is missing closes the call (or the bracket
   that groups one value) that now has more arguments than it takes, after the last one it
   takes. Said there; false when no call of the
   statement has too many. */
bool argumentsPastArity(At& at, size_t start)
{
    const std::vector<Token>& t = at.t();
    for (size_t j = at.k; j-- > start && start < t.size();) {
        if (t[j].text != "(" || j == 0)
            continue;
        // A bracket that groups holds one value, a call as many as it takes.
        bool call = t[j - 1].kind == TokenKind::Identifier || t[j - 1].kind == TokenKind::Number ||
                    t[j - 1].text == ")" || t[j - 1].text == "]";
        size_t close = std::min(closingBracket(at.own, j), at.k);
        size_t takes = call ? arity(at, t[j - 1].text) : 1;
        if (call && takes == 0)
            takes = constructorFilled(at, j, close);
        size_t given = 0;
        size_t lastTaken = t.size();
        for (size_t i = j + 1; i < close && takes > 0; ++i) {
            if (t[i].text != "," || t[i].depth != t[j].depth + 1)
                continue;
            if (++given == takes)
                lastTaken = i - 1;
        }
        if (takes > 0 && given + 1 < takes && closingBracket(at.own, j) >= at.k &&
            closeInLastArgument(at, j, takes - given - 1))
            return true;
        if (takes == 0 || given < takes || lastTaken >= t.size())
            continue;
        const Token& end = t[lastTaken];
        at.d.line = end.line;
        at.d.column = end.column + static_cast<int>(end.text.size());
        noteHere(at.d, call ? say(Say::CloseCallHere, {t[j - 1].text, std::to_string(takes)}) : say(Say::WriteHere, {")"}),
                 inserting(at.d.line, at.d.column, ")"));
        return true;
    }
    return false;
}

/* The '(' of the for header that holds token K, or tokens.size(). */
size_t forHeader(const Source& src, size_t k)
{
    size_t open = enclosingParenthesis(src, k);
    return open > 0 && src.tokens[open - 1].text == "for" ? open : src.tokens.size();
}

/* The ';' that ends the statement written before token K, on its line, or the ',' that parts
   two names of one declaration: `float a = 0.5 b = 0.2;`, `c = gl_Color gl_FragColor = c;`,
   `for (int i = 0 i < 4; ...)`. Said after the value before K; false when K begins none. */
bool statementRunsOn(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    const Token& previous = t[k - 1];
    size_t header = forHeader(at.own, k);
    if (header < t.size()) {
        int parts = 0;
        for (size_t i = header + 1; i < k; ++i)
            parts += t[i].text == ";" && t[i].depth == t[header].depth + 1 ? 1 : 0;
        if (parts >= 2)
            return false;
    } else {
        static const char* const assigning[] = {"=", "+=", "-=", "*=", "/="};
        bool assigns = false;
        for (const char* a : assigning)
            assigns = assigns || (k + 1 < t.size() && t[k + 1].text == a);
        if (t[k].kind != TokenKind::Identifier || !assigns || t[k].depth != t[statementStart(at.own, k)].depth)
            return false;
    }
    at.d.line = previous.line;
    at.d.column = previous.column + static_cast<int>(previous.text.size());
    size_t start = statementStart(at.own, k - 1);
    bool declares = header >= t.size() && start < t.size() && isTypeName(t[start].text) &&
                    variableAt(at.mine, t[k].text, start) == nullptr;
    std::string mark = declares ? "," : ";";
    noteHere(at.d, say(Say::WriteHere, {mark}), inserting(at.d.line, at.d.column, mark));
    return true;
}

/* `if (length(n > 0.5) {`: the condition's '(' left open, as the ')' before the '{' closes a
   call that holds a comparison, which no function of numbers takes: its ')' goes before the
   comparison, and the one written closes the condition. */
bool closeBeforeComparison(At& at, size_t open)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    if (open == 0 || (t[open - 1].text != "if" && t[open - 1].text != "while") || k < 2 || t[k - 1].text != ")")
        return false;
    size_t call = openingBracket(at.own, k - 1);
    if (call <= open + 1 || call >= t.size() || !callable(at, t[call - 1].text))
        return false;
    for (size_t i = call + 1; i + 1 < k; ++i) {
        static const char* const comparing[] = {"<", ">", "<=", ">=", "==", "!=", "&&", "||"};
        bool compares = false;
        for (const char* c : comparing)
            compares = compares || t[i].text == c;
        if (!compares || t[i].depth != t[call].depth + 1)
            continue;
        const Token& end = t[i - 1];
        at.d.line = end.line;
        at.d.column = end.column + static_cast<int>(end.text.size());
        noteHere(at.d, say(Say::CloseBefore, {t[call - 1].text, t[i].text}), inserting(at.d.line, at.d.column, ")"));
        return true;
    }
    return false;
}

/* `float k = (a + b * 0.5;`: brackets that open a value and would close only at its end group
   nothing; they were meant around the sum, closed before the product that follows it. */
bool closeGroupBeforeProduct(At& at, size_t open)
{
    const std::vector<Token>& t = at.t();
    if (open == 0 || !(t[open - 1].text == "=" || t[open - 1].text == "return"))
        return false;
    bool sum = false;
    for (size_t i = open + 2; i < at.k; ++i) {
        if (t[i].depth != t[open].depth + 1 || t[i].kind != TokenKind::Punctuation)
            continue;
        bool binary = t[i - 1].kind == TokenKind::Identifier || t[i - 1].kind == TokenKind::Number ||
                      t[i - 1].text == ")" || t[i - 1].text == "]";
        sum = sum || (binary && (t[i].text == "+" || t[i].text == "-"));
        if (!sum || !(t[i].text == "*" || t[i].text == "/"))
            continue;
        const Token& end = t[i - 1];
        at.d.line = end.line;
        at.d.column = end.column + static_cast<int>(end.text.size());
        noteHere(at.d, say(Say::CloseGroup, {t[i].text}), inserting(at.d.line, at.d.column, ")"));
        return true;
    }
    return false;
}

bool missingPunctuation(At& at)
{
    const std::vector<Token>& t = at.t();
    const std::string& m = at.d.message;
    if (has(m, "expecting ']'") && at.k > 0) {
        // `colours[1;`: the index left open.
        const Token& previous = t[at.k - 1];
        at.d.line = previous.line;
        at.d.column = previous.column + static_cast<int>(previous.text.size());
        noteHere(at.d, say(Say::WriteHere, {"]"}), inserting(at.d.line, at.d.column, "]"));
        return true;
    }
    if (!(has(m, "';'") || has(m, "')'")) || at.k == 0)
        return false;
    if (misspeltType(at) || functionInsideFunction(at))
        return true;
    const Token& here = t[at.k];
    if (here.kind == TokenKind::Other) {
        moveTo(at.d, here);
        noteHere(at.d, here.text == "\"" ? say(Say::NoStrings) : say(Say::InvalidCharacter, {here.text}),
                 here.text == "\"" ? std::vector<Fix>{} : replacing(at.own, at.k, at.k + 1, ""));
        return true;
    }
    size_t start = statementStart(at.own, at.k);
    if (start < t.size() && (t[start].text == "elseif" || t[start].text == "elif" || t[start].text == "elsif")) {
        moveTo(at.d, t[start]);
        noteHere(at.d, say(Say::ElseIf), replacing(at.own, start, start + 1, "else if"));
        return true;
    }
    if (isTypeName(t[at.k - 1].text) && here.text == "=") {
        noteHere(at.d, say(Say::NameMissing, {t[at.k - 1].text}));
        return true;
    }
    // What the parser met, and what it wanted there.
    size_t expecting = m.find(", expecting");
    std::string wantedPart = expecting == std::string::npos ? "" : m.substr(expecting);
    size_t start2 = statementStart(at.own, at.k);
    if (here.text == "==" && at.k >= 2 && isTypeName(t[at.k - 2].text)) {
        moveTo(at.d, here);
        noteHere(at.d, say(Say::EqualsToAssign), replacing(at.own, at.k, at.k + 1, "="));
        return true;
    }
    if ((here.text == ")" || here.text == "]") && wantedPart.find("')'") == std::string::npos) {
        bool open = false;
        for (size_t j = at.k; j-- > start2 && !open;)
            open = (t[j].text == "(" || t[j].text == "[") && closingBracket(at.own, j) >= at.k;
        if (!open) {
            moveTo(at.d, here);
            noteHere(at.d, say(Say::ClosesNothing, {here.text}), replacing(at.own, at.k, at.k + 1, ""));
            return true;
        }
    }
    // `for (int i = 0, i < 3, i++)`: its parts parted by ','.
    for (size_t j = at.k; j-- > 0;) {
        if (t[j].line != here.line)
            break;
        if (t[j].text != "(" || j == 0 || t[j - 1].text != "for")
            continue;
        size_t close = closingBracket(at.own, j);
        std::vector<Fix> fix;
        for (size_t i = j + 1; i < close && close < t.size(); ++i) {
            if (t[i].text == "," && t[i].depth == t[j].depth + 1)
                fix.push_back(replacing(at.own, i, i + 1, ";").front());
        }
        if (fix.empty())
            break;
        moveTo(at.d, t[j]);
        noteHere(at.d, say(Say::ForParts), fix);
        return true;
    }
    bool lastOnLine = at.k + 1 >= t.size() || t[at.k + 1].line != here.line;
    if (has(m, "';'") && lastOnLine && (here.text == ":" || here.text == "." || here.text == ",")) {
        moveTo(at.d, here);
        noteHere(at.d, say(Say::ColonForSemicolon, {here.text}), replacing(at.own, at.k, at.k + 1, ";"));
        return true;
    }
    const Token& previous = t[at.k - 1];
    bool valueBefore = previous.kind == TokenKind::Identifier || previous.kind == TokenKind::Number ||
                       previous.text == ")" || previous.text == "]";
    bool valueHere = here.kind == TokenKind::Identifier || here.kind == TokenKind::Number || here.text == "(";
    if (valueBefore && valueHere && previous.line == here.line && wantedPart.find("';'") != std::string::npos &&
        previous.kind == TokenKind::Identifier && at.k >= 2 && isTypeName(t[at.k - 2].text)) {
        // `vec3 n normalize(...)`: a declaration's '=' left out before its value.
        at.d.line = previous.line;
        at.d.column = previous.column + static_cast<int>(previous.text.size());
        noteHere(at.d, say(Say::WriteHere, {"="}), inserting(at.d.line, at.d.column, " ="));
        return true;
    }
    if (valueBefore && valueHere && previous.line == here.line && wantedPart.find("';'") != std::string::npos &&
        !isTypeName(previous.text) && statementStart(at.own, at.k - 1) != at.k - 1 && statementRunsOn(at))
        return true;
    if (valueBefore && valueHere && previous.line == here.line && wantedPart.find("';'") != std::string::npos &&
        !isTypeName(previous.text) && statementStart(at.own, at.k - 1) != at.k - 1) {
        // `gl_Color 0.5`: two values side by side on a line, an operator left out between them.
        moveTo(at.d, here);
        noteHere(at.d, say(Say::OperatorMissing, {previous.text, here.text}));
        return true;
    }
    at.d.line = previous.line;
    at.d.column = previous.column + static_cast<int>(previous.text.size());
    if (valueBefore && valueHere && previous.line == here.line && wantedPart.find("')'") != std::string::npos) {
        // `shade(vec4 c float k)`: two parts of a list side by side, its ',' left out.
        size_t open = openingBracket(at.own, at.k);
        for (size_t j = at.k; j-- > start2 && open >= t.size();)
            open = t[j].text == "(" && closingBracket(at.own, j) >= at.k ? j : open;
        bool condition = open > 0 && open < t.size() &&
                         (t[open - 1].text == "if" || t[open - 1].text == "while" || t[open - 1].text == "for");
        if (open > 0 && open < t.size() && t[open - 1].kind == TokenKind::Identifier && !condition) {
            noteHere(at.d, say(Say::MissingComma), inserting(at.d.line, at.d.column, ","));
            return true;
        }
    }
    if (previous.text == "double" && here.kind == TokenKind::Identifier) {
        // A double of C, which GLSL keeps as a word before 4.00.
        moveTo(at.d, previous);
        at.d.message = say(Say::UnknownTypeName, {previous.text});
        noteHere(at.d, say(Say::MeantType, {"float"}), replacing(at.own, at.k - 1, at.k, "float"));
        return true;
    }
    if (wantedPart.find("'{'") != std::string::npos && previous.text == ")" && previous.depth == 0 &&
        here.line > previous.line && here.kind != TokenKind::Directive &&
        (!isTypeName(here.text) || lineIndent(at.own, here.line) > lineIndent(at.own, previous.line)) &&
        here.text != "uniform" && here.text != "varying" && here.text != "attribute" && here.text != "const" &&
        here.text != "struct") {
        // A function's header with its body below it, but no '{' between them.
        noteHere(at.d, say(Say::WriteHere, {"{"}), inserting(at.d.line, at.d.column, " {"));
        return true;
    }
    std::string wanted = wantedPart.find("';'") != std::string::npos && wantedPart.find("')'") == std::string::npos ? ";" : ")";
    // A '(' of the statement still open before the token: the ')' is what is missing.
    for (size_t j = at.k; wanted == ";" && j-- > start2 && start2 < t.size();)
        wanted = t[j].text == "(" && closingBracket(at.own, j) >= at.k ? ")" : wanted;
    if (wanted == ";") {
        noteHere(at.d, say(Say::WriteHere, {";"}), inserting(at.d.line, at.d.column, ";"));
        return true;
    }
    if (argumentsPastArity(at, start2) || closeInnerConstructor(at, start2))
        return true;
    // A for's header holds the ';' that its parts end with: the statement is the whole for.
    size_t header = forHeader(at.own, at.k);
    if (header < t.size() && header > 0 && header - 1 < start2)
        start2 = header - 1;
    // Each '(' of the statement left open is closed, and at a line's end its ';' is written
    // too when the next line begins another statement.
    size_t innermost = t.size();
    size_t outermost = t.size();
    std::string closing;
    for (size_t j = at.k; j-- > start2 && start2 < t.size();) {
        if (t[j].text == "(" && closingBracket(at.own, j) >= at.k) {
            innermost = innermost == t.size() ? j : innermost;
            outermost = j;
            closing += ")";
        }
    }
    if (innermost == t.size())
        return true;
    if (closing == ")" && (closeBeforeComparison(at, innermost) || closeGroupBeforeProduct(at, innermost)))
        return true;
    // A condition's ')' is followed by its statement, never by a ';' (`else if (x > 0.5`).
    const std::string& opener = outermost > 0 ? t[outermost - 1].text : t[outermost].text;
    bool lineEnds = here.line > previous.line && here.text != ";" && here.text != ")" && here.text != "{" &&
                    opener != "if" && opener != "for" && opener != "while";
    if (lineEnds)
        closing += ";";
    noteAt(at.d, at.own, t[innermost], say(Say::ToMatch, {"(", closing}), inserting(at.d.line, at.d.column, closing));
    return true;
}

bool modulo(At& at)
{
    const std::vector<Token>& t = at.t();
    for (size_t i = at.k; i < statementEnd(at.own, at.k); ++i) {
        if (t[i].text == "%" || t[i].text == "%=") {
            moveTo(at.d, t[i]);
            size_t left = operandBefore(at.own, i), right = operandAfter(at.own, i);
            std::string a = sourceText(at.own, left, i), b = sourceText(at.own, i + 1, right);
            std::vector<Fix> fix;
            std::string written = std::string("mod(").append(a).append(", ").append(b).append(")");
            if (!a.empty() && !b.empty())
                fix = replacing(at.own, left, right, t[i].text == "%=" ? std::string(a).append(" = ").append(written) : written);
            noteHere(at.d, say(Say::NoModulo), fix);
            break;
        }
    }
    return true;
}

bool inOutWithoutVersion(At& at)
{
    const std::vector<Token>& t = at.t();
    std::string qualifier = quotedName(at.d.message);
    size_t end = statementEnd(at.own, at.k);
    for (size_t i = at.k; i < end; ++i) {
        if (t[i].text != qualifier)
            continue;
        moveTo(at.d, t[i]);
        std::string word = at.own.vertex == (qualifier == "in") ? "attribute" : "varying";
        const Variable* v = !at.own.vertex && qualifier == "out" ? variableAt(at.mine, quotedName(at.d.message, at.d.message.find("of ")), i + 2) : nullptr;
        if (v && v->type == "vec4" && !v->array) {
            // Its declaration left out, and gl_FragColor written where it is.
            size_t start = statementStart(at.own, v->token), stop = statementEnd(at.own, v->token);
            std::string line = stop < t.size() ? sourceText(at.own, start, stop + 1) : "";
            std::vector<Fix> fix = renamingAll(at.own, v->name, "gl_FragColor");
            fix.erase(std::remove_if(fix.begin(), fix.end(), [&](const Fix& f) { return f.line == t[v->token].line; }), fix.end());
            if (!line.empty() && t[start].line == t[stop].line)
                fix.push_back(replacing(at.own, start, stop + 1, "").front());
            noteHere(at.d, say(Say::FragColorForOut, {v->name, line}), line.empty() ? std::vector<Fix>{} : fix);
        } else if (!at.own.vertex && qualifier == "out") {
            noteHere(at.d, say(Say::InOutInFragment));
        } else if (at.own.vertex && qualifier == "in") {
            // An input of the tutorial's own, which kolory never feeds: the built-in it stands for.
            size_t stop = statementEnd(at.own, i);
            const Variable* input = stop < t.size() && stop > i + 1 ? variableAt(at.mine, t[stop - 1].text, stop) : nullptr;
            size_t start = statementStart(at.own, i);
            while (start < i && t[start].line != t[i].line)
                ++start;
            std::string line = stop < t.size() && t[stop].line == t[i].line ? sourceText(at.own, start, stop + 1) : "";
            std::string builtin = input ? fedAttribute(input->name, input->type) : "";
            if (builtin.empty() || line.empty()) {
                noteHere(at.d, say(Say::AttributeNeverFedNote));
                break;
            }
            std::vector<Fix> fix = renamingAll(at.own, input->name, builtin);
            fix.erase(std::remove_if(fix.begin(), fix.end(), [&](const Fix& f) { return f.line == t[i].line; }), fix.end());
            fix.push_back(replacing(at.own, start, stop + 1, "").front());
            noteHere(at.d, say(Say::AttributeFor, {builtin, input->name, line}), fix);
        } else {
            noteHere(at.d, say(Say::InOutWord, {word, qualifier}), replacing(at.own, i, i + 1, word));
        }
        break;
    }
    return true;
}

/* A construct of a later GLSL is said at itself: the operator, or the method's name. */
void caretAtConstruct(At& at)
{
    const std::string& m = at.d.message;
    const std::vector<Token>& t = at.t();
    size_t end = statementEnd(at.own, at.k);
    for (size_t p = at.k; p < end && p < t.size(); ++p) {
        const std::string& x = t[p].text;
        bool bitwise = has(m, "bit-wise") && t[p].kind == TokenKind::Punctuation &&
                       (x == "&" || x == "|" || x == "^" || x == "~" || x == "<<" || x == ">>" || x == "&=" ||
                        x == "|=" || x == "^=" || x == "<<=" || x == ">>=");
        bool method = has(m, "methods") && x == "." && p + 2 < t.size() && t[p + 2].text == "(";
        if (bitwise || method) {
            moveTo(at.d, t[method ? p + 1 : p]);
            return;
        }
    }
}

bool glsl120(At& at)
{
    if (glslVersion(at.own) != 110)
        return false;
    caretAtConstruct(at);
    // `v.length()` of a vector: 1.20's method is an array's, a vector's length is length(v).
    const std::vector<Token>& t = at.t();
    size_t name = tokenAt(at.own, at.d.line, at.d.column);
    if (has(at.d.message, "methods") && name >= 2 && name + 2 < t.size() && t[name].text == "length" &&
        t[name + 2].text == ")") {
        size_t object = operandBefore(at.own, name - 1);
        std::string text = sourceText(at.own, object, name - 1);
        if (componentCount(typeOf(at.own, at.mine, object, name - 1)) > 1 && !text.empty()) {
            std::string written = called("length", text);
            noteHere(at.d, say(Say::LengthOfVector, {written}), replacing(at.own, object, name + 3, written));
            return true;
        }
    }
    noteVersion120(at);
    return true;
}

/* `x ^ 2.0`: a power written as in other languages. */
bool caretForPower(At& at)
{
    const Source& s = at.own;
    const std::vector<Token>& t = s.tokens;
    size_t from = statementStart(s, at.k), to = statementEnd(s, from);
    for (size_t p = from + 1; p < to; ++p) {
        if (t[p].text != "^")
            continue;
        size_t left = operandBefore(s, p), right = operandAfter(s, p);
        std::string a = sourceText(s, left, p), b = sourceText(s, p + 1, right);
        if (a.empty() || b.empty() || !isFloatType(typeOf(s, at.mine, left, p)))
            return false;
        std::string ta = typeOf(s, at.mine, left, p);
        if (componentCount(ta) > 1 && componentCount(typeOf(s, at.mine, p + 1, right)) == 1)
            b = called(ta, b);
        std::string written = "pow(" + a;
        written.append(", ").append(b).append(")");
        moveTo(at.d, t[p]);
        noteHere(at.d, say(Say::NoPowerOperator, {written}), replacing(s, left, right, written));
        return true;
    }
    return false;
}

/* An else that the parser cannot take, as the if before it ended at a ';' after its brackets. */
bool elseAfterEmptyIf(At& at)
{
    const std::vector<Token>& t = at.t();
    if (t[at.k].text != "else")
        return false;
    // `} ;` between the if's block and its else: the ';' ends the if.
    if (at.k >= 2 && t[at.k - 1].text == ";" && t[at.k - 2].text == "}") {
        size_t open = openingBracket(at.own, at.k - 2);
        size_t condition = open > 0 && open < t.size() && t[open - 1].text == ")" ? openingBracket(at.own, open - 1) : 0;
        if (condition > 0 && condition < t.size() && t[condition - 1].text == "if") {
            const Token& semicolon = t[at.k - 1];
            moveTo(at.d, semicolon);
            noteHere(at.d, say(Say::SemicolonBeforeElse),
                     {Fix{semicolon.line, semicolon.column, semicolon.column + 1, ""}});
            return true;
        }
    }
    for (size_t i = at.k; i-- > 0;) {
        if (t[i].text != "if" || t[i].depth != t[at.k].depth || i + 1 >= t.size() || t[i + 1].text != "(")
            continue;
        size_t close = closingBracket(at.own, i + 1);
        if (close + 1 >= at.k || t[close + 1].text != ";")
            return false;
        const Token& semicolon = t[close + 1];
        moveTo(at.d, semicolon);
        noteHere(at.d, say(Say::EmptyBranchNote, {"if"}), {Fix{semicolon.line, semicolon.column, semicolon.column + 1, ""}});
        return true;
    }
    // No if before it in its block.
    size_t start = statementStart(at.own, at.k);
    bool block = at.k > 0 && (t[at.k - 1].text == ";" || t[at.k - 1].text == "{") && start == at.k;
    if (!block)
        return false;
    noteHere(at.d, say(Say::ElseWithoutIf), replacing(at.own, at.k, at.k + 1, ""));
    return true;
}

// `vec3 c = /* your colour */;`: a comment left where the value was to be written.
bool commentForValue(At& at)
{
    const std::vector<Token>& t = at.t();
    // A return with no value is said at the 'return', the parser's errors at what follows it.
    size_t k = t[at.k].text == "return" ? at.k + 1 : at.k;
    if (k == 0 || k >= t.size() || !(t[k].text == ";" || t[k].text == ")" || t[k].text == ","))
        return false;
    const std::string& last = t[k - 1].text;
    if (!(last == "=" || last == "(" || last == "," || last == "return" ||
          (t[k - 1].kind == TokenKind::Punctuation && (last == "*" || last == "/" || last == "+" || last == "-"))))
        return false;
    for (int line = t[k - 1].line; line <= t[k].line; ++line) {
        const std::string& text = at.own.lines[static_cast<size_t>(line) - 1];
        size_t from = line == t[k - 1].line ? static_cast<size_t>(t[k - 1].column - 1) + last.size() : 0;
        size_t to = line == t[k].line ? static_cast<size_t>(t[k].column - 1) : text.size();
        size_t open = text.find("/*", from);
        if (open == std::string::npos || open >= to)
            continue;
        size_t close = text.find("*/", open + 2);
        std::string comment = text.substr(open, close == std::string::npos ? std::string::npos : close + 2 - open);
        at.d.line = line;
        at.d.column = static_cast<int>(open) + 1;
        noteHere(at.d, say(Say::CommentForValue, {comment}));
        return true;
    }
    return false;
}

/* `0.5 * ;` an operator with no value after it; `float shade(x)` a parameter without a type. */
bool missingPart(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    if (k == 0)
        return false;
    const std::string& last = t[k - 1].text;
    if (t[k - 1].kind == TokenKind::Punctuation && (last == "*" || last == "/" || last == "+" || last == "-") &&
        (t[k].text == ";" || t[k].text == ")" || t[k].text == ",")) {
        moveTo(at.d, t[k - 1]);
        noteHere(at.d, say(Say::OperandMissing, {last}));
        return true;
    }
    if (t[k].kind == TokenKind::Identifier && (last == "(" || last == ",") && t[k].depth == 1 &&
        k + 1 < t.size() && (t[k + 1].text == ")" || t[k + 1].text == ",")) {
        size_t open = k - 1;
        while (open > 0 && t[open].text != "(")
            --open;
        if (open >= 2 && t[open - 1].kind == TokenKind::Identifier && isTypeName(t[open - 2].text) &&
            t[open].depth == 0) {
            moveTo(at.d, t[k]);
            noteHere(at.d, say(Say::ParameterType, {t[k].text}), inserting(t[k].line, t[k].column, "float "));
            return true;
        }
    }
    return false;
}

bool invalidCharacter(At& at)
{
    const std::vector<Token>& t = at.t();
    const Token& here = t[at.k];
    if (here.kind != TokenKind::Other)
        return false;
    moveTo(at.d, here);
    auto value = [&](size_t i) {
        return i < t.size() && (t[i].kind == TokenKind::Identifier || t[i].kind == TokenKind::Number ||
                                t[i].text == ")" || t[i].text == "(");
    };
    size_t open = enclosingParenthesis(at.own, at.k);
    if (here.text == "\"" && open > 0 && t[open].text == "(" &&
        (t[open - 1].text == "printf" || t[open - 1].text == "print") && !functionNamed(at.mine, t[open - 1].text)) {
        At call{at.d, at.own, at.other, at.mine, at.theirs, open - 1};
        moveTo(at.d, t[open - 1]);
        return foreignName(call, t[open - 1].text);
    }
    // A string handed to a function that GLSL does not have, as printf: the call is the fault.
    bool unknownCall = here.text == "\"" && at.k >= 2 && t[at.k - 1].text == "(" &&
                       t[at.k - 2].kind == TokenKind::Identifier && !isBuiltin(t[at.k - 2].text) &&
                       !functionNamed(at.mine, t[at.k - 2].text);
    if (unknownCall) {
        size_t call = at.k - 2, end = statementEnd(at.own, call);
        moveTo(at.d, t[call]);
        bool whole = statementStart(at.own, call) == call && end < t.size() && t[end].text == ";";
        noteHere(at.d, say(Say::NoStringCall, {t[call].text}),
                 whole ? replacing(at.own, call, end + 1, "") : std::vector<Fix>{});
    } else if (here.text == "\"")
        noteHere(at.d, say(Say::NoStrings));
    else if (at.k > 0 && value(at.k - 1) && value(at.k + 1))
        noteHere(at.d, say(Say::NoSuchOperator, {here.text}));
    else
        noteHere(at.d, say(Say::InvalidCharacter, {here.text}), replacing(at.own, at.k, at.k + 1, ""));
    return true;
}

/* "(GLSL 1.30 or GLSL ES 3.00 required)": the #version that has it. */
bool laterVersion(At& at)
{
    const std::string& m = at.d.message;
    if (has(m, "bit-wise") && caretForPower(at))
        return true;
    caretAtConstruct(at);
    const std::vector<Token>& t = at.t();
    size_t named = m.find("(GLSL 1.");
    if (named == std::string::npos || named + 10 > m.size() || glslVersion(at.own) >= 130)
        return false;
    std::string dotted = m.substr(named + 6, 4), number = "1" + m.substr(named + 8, 2);
    size_t version = 0;
    while (version < t.size() && t[version].text != "#version")
        ++version;
    if (version < t.size())
        noteAt(at.d, at.own, t[version], say(Say::VersionNeeded, {number, dotted}),
               replacing(at.own, version, std::min(version + 2, t.size()), "#version " + number));
    else
        at.d.notes.push_back(Note{&at.own, 1, 1, say(Say::VersionNeededFirst, {number, dotted}),
                                  inserting(1, 1, "#version " + number + "\n")});
    return true;
}

bool mainSignature(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t main = functionDefinition(at.own, "main");
    if (main >= t.size() || main == 0)
        return false;
    size_t close = closingBracket(at.own, main + 1);
    moveTo(at.d, t[main]);
    noteHere(at.d, say(Say::MainSignature), replacing(at.own, main - 1, close + 1, "void main()"));
    return true;
}

bool versionNotFirst(At& at)
{
    const std::vector<Token>& t = at.t();
    for (size_t v = 0; v < t.size(); ++v) {
        if (t[v].text != "#version" || t[v].line != at.d.line)
            continue;
        size_t end = v + 1;
        while (end < t.size() && t[end].line == t[v].line)
            ++end;
        std::string line = sourceText(at.own, v, end);
        std::vector<Fix> fix = replacing(at.own, v, end, "");
        if (!line.empty())
            fix.push_back(Fix{1, 1, 1, line + "\n"});
        // What stands before it is what has to move: the caret is on its first token.
        if (v > 0)
            moveTo(at.d, t[0]);
        noteHere(at.d, say(Say::VersionFirstLine), fix);
        return true;
    }
    return false;
}

/* `float a[3] = {1.0, 0.5, 0.2};`: the array constructor of GLSL 1.20. */
/* The GLSL 1.10 way to give the array V, declared in a function, the values in the brackets
   that open at OPEN: one assignment each, after the declaration alone. */
void noteElementByElement(At& at, const Variable& v, size_t open)
{
    std::vector<std::string> values = callArguments(at.own, open, false);
    if (!enclosingFunction(at.mine, v.token) || values.empty())
        return;
    std::string written = v.type + " " + v.name + "[" + std::to_string(values.size()) + "];";
    for (size_t i = 0; i < values.size(); ++i)
        written += " " + v.name + "[" + std::to_string(i) + "] = " + values[i] + ";";
    noteHere(at.d, say(Say::ElementByElement, {written}));
}

/* `float w[3] = float[](0.2, 0.5, 0.3);` in GLSL 1.10. */
bool arrayConstructor(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t start = statementStart(at.own, at.k), end = statementEnd(at.own, start);
    const Variable* v = nullptr;
    for (const Variable& var : at.mine.variables) {
        if (var.token > start && var.token < end && var.array)
            v = &var;
    }
    size_t open = at.k;
    while (open < end && t[open].text != "(")
        ++open;
    if (!v || open >= end)
        return false;
    noteVersion120(at);
    noteElementByElement(at, *v, open);
    return true;
}

bool listInitialiser(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t brace = at.k;
    while (brace > 0 && t[brace].line == at.d.line && t[brace].text != "{")
        --brace;
    if (brace >= t.size() || t[brace].text != "{" || brace < 2 || t[brace - 1].text != "=")
        return false;
    moveTo(at.d, t[brace]);
    size_t close = closingBracket(at.own, brace);
    const Variable* v = nullptr;
    for (const Variable& var : at.mine.variables) {
        if (var.token < brace && var.token + 5 >= brace)
            v = &var;
    }
    std::string inside = sourceText(at.own, brace + 1, close);
    if (!v || inside.empty())
        return false;
    if (!v->array) {
        // A vector or a matrix: its constructor takes the same values.
        if (componentCount(v->type) < 2 && v->type.compare(0, 3, "mat") != 0)
            return false;
        std::string written = v->type + "(" + inside + ")";
        noteHere(at.d, say(Say::ListForConstructor, {written}), replacing(at.own, brace, close + 1, written));
        return true;
    }
    std::string size = sourceText(at.own, v->token + 2, brace - 2);
    std::string written = v->type + "[" + size + "](" + inside + ")";
    std::vector<Fix> fix = replacing(at.own, brace, close + 1, written);
    std::vector<Fix> version = versionFix(at.own, "120");
    fix.insert(fix.end(), version.begin(), version.end());
    noteHere(at.d, say(Say::ListInitialiser, {written}), fix);
    noteElementByElement(at, *v, brace);
    return true;
}

bool constCall(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t start = statementStart(at.own, at.k);
    if (start >= t.size() || t[start].text != "const")
        return false;
    moveTo(at.d, t[start]);
    noteHere(at.d, say(Say::ConstCall), {Fix{t[start].line, t[start].column, t[start + 1].column, ""}});
    return true;
}

bool noMatchingFunction(At& at)
{
    return intWhereFloat(at);
}

bool usedUninitialised(At& at)
{
    std::string name = quotedName(at.d.message);
    const Variable* v = variableAt(at.mine, name, at.k);
    if (v && v->storage == Storage::Global) {
        const Variable* there = anyVariable(at.theirs, name);
        if (!there)
            return false;
        noteAt(at.d, at.own, at.t()[v->token], say(Say::GlobalNotVarying, {name, at.other.path, v->type}),
               inserting(at.t()[v->token - 1].line, at.t()[v->token - 1].column, "varying "));
        return true;
    }
    if (!v || v->storage != Storage::Local || v->initialiser < at.t().size())
        return false;
    std::string zero = v->type == "float" ? "0.0" : v->type == "int" ? "0" : v->type == "bool" ? "false"
                       : componentCount(v->type) > 1 ? v->type + "(0.0)" : "";
    if (zero.empty())
        return false;
    const Token& token = at.t()[v->token];
    noteAt(at.d, at.own, token, say(Say::GiveItAValue, {name, v->type, zero}),
           inserting(token.line, token.column + static_cast<int>(name.size()), " = " + zero));
    return true;
}

/* ---- More of what stands at the token. ---- */

/* Operands of different sizes: the constructor that grows the smaller, or the swizzle that
   takes what the statement's target holds from the bigger. */
bool vectorSizes(At& at)
{
    const Source& s = at.own;
    const std::vector<Token>& t = s.tokens;
    size_t from = statementStart(s, at.k), to = statementEnd(s, from);
    std::string target = assignedType(s, at.mine, to);
    for (size_t p = from + 1; p < to; ++p) {
        const std::string& op = t[p].text;
        bool compound = op == "+=" || op == "-=" || op == "*=" || op == "/=";
        if (t[p].kind != TokenKind::Punctuation || !(op == "+" || op == "-" || op == "*" || op == "/" || compound))
            continue;
        size_t left = 0, right = 0;
        operandsOf(s, from, to, p, left, right);
        std::string a = typeOf(s, at.mine, left, p), b = typeOf(s, at.mine, p + 1, right);
        // `v += w`: the variable keeps its size, so the value is the one to change.
        if (compound && b.compare(0, 3, "mat") != 0)
            target = a;
        else if (compound)
            continue;
        int n = componentCount(a), m = componentCount(b);
        bool matrix = a.compare(0, 3, "mat") == 0;
        if (matrix)
            n = a.size() == 4 ? a[3] - '0' : 0;
        if (n < 2 || m < 2 || n == m || !isFloatType(a) || !isFloatType(b))
            continue;
        // A normal turned by the modelview matrix: gl_NormalMatrix is the one for normals.
        if (matrix && a == "mat4" && sourceText(s, left, p) == "gl_ModelViewMatrix" &&
            sourceText(s, p + 1, right) == "gl_Normal" && componentCount(target) != 4) {
            moveTo(at.d, t[left]);
            noteHere(at.d, say(Say::NormalMatrix), replacing(s, left, p, "gl_NormalMatrix"));
            return true;
        }
        // A sum's and a direction's w is 0.0, a point's 1.0.
        std::string pad = op[0] == '+' || op[0] == '-' ? ", 0.0" : ", 1.0";
        // The position takes the matrix of positions, gl_Position's four components all.
        if (matrix && m > n && componentCount(target) == m && sourceText(s, from, from + 1) == "gl_Position") {
            moveTo(at.d, t[left]);
            noteHere(at.d, say(Say::PositionMatrix, {a, "gl_ModelViewProjectionMatrix"}),
                     replacing(s, left, p, "gl_ModelViewProjectionMatrix"));
            return true;
        }
        // A matrix keeps its size: the vector is cut or grown to it, unless what it is assigned
        // to is of the vector's size.
        if (matrix && m > n && componentCount(target) == m)
            return false;
        bool shrink = matrix ? m > n : componentCount(target) == std::min(n, m);
        size_t begin = matrix ? p + 1 : shrink ? (n > m ? left : p + 1) : (n < m ? left : p + 1);
        size_t end = begin == left ? p : right;
        int size = std::min(n, m), grown = std::max(n, m);
        std::string written;
        if (shrink) {
            written = swizzled(s, begin, end, std::string(".xyzw").substr(0, static_cast<size_t>(size) + 1));
        } else {
            std::string text = sourceText(s, begin, end);
            bool point = false;
            for (size_t q = from + 1; q < begin; ++q)
                point = point || (t[q].text == "=" && meaningOf(t[q - 1].text) == 'p');
            if (means(s, begin, end, 'n') && !point)
                pad = ", 0.0";
            if (!text.empty()) {
                written = "vec" + std::to_string(grown) + "(" + text;
                for (int i = size; i < grown; ++i)
                    written += i == 3 ? pad : ", 0.0";
                written += ")";
            }
        }
        if (written.empty())
            return false;
        moveTo(at.d, t[begin]);
        noteHere(at.d, say(Say::VectorSizes, {a, b, written}), replacing(s, begin, end, written));
        return true;
    }
    return false;
}

/* A field that the struct does not have: at the field's name, after its '.'. */
bool missingField(At& at)
{
    const std::vector<Token>& t = at.t();
    std::string field = quotedName(at.d.message);
    size_t end = statementEnd(at.own, at.k);
    for (size_t p = at.k + 1; p < end && p < t.size(); ++p) {
        if (t[p].text == field && t[p - 1].text == ".") {
            moveTo(at.d, t[p]);
            break;
        }
    }
    return false;
}

/* A fragment shader that writes gl_FragColor and gl_FragData: the kind written less, or
   else first, is left out, said at its first write; the other is kept. */
bool bothOutputs(At& at)
{
    const std::vector<Token>& t = at.t();
    const char* kinds[] = {"gl_FragColor", "gl_FragData"};
    size_t first[] = {t.size(), t.size()}, last[] = {0, 0};
    int writes[] = {0, 0};
    bool always[] = {false, false};
    for (size_t i = 0; i < t.size(); ++i) {
        for (int n = 0; n < 2; ++n) {
            if (t[i].text != kinds[n] || !writtenAt(at.own, i))
                continue;
            first[n] = std::min(first[n], i);
            last[n] = i;
            ++writes[n];
            // Written in main's own block, not in a branch or a loop of it.
            const Function* f = enclosingFunction(at.mine, i);
            bool branch = i > 0 && (t[i - 1].text == ")" || t[i - 1].text == "else");
            always[n] = always[n] || (f && f->name == "main" && f->bodyOpen < t.size() &&
                                      t[i].depth == t[f->bodyOpen].depth + 1 && !branch);
        }
    }
    if (writes[0] == 0 || writes[1] == 0)
        return false;
    // Kept: the one written whatever the branches do, else the one written more, else last.
    int drop = always[0] != always[1]                 ? (always[0] ? 1 : 0)
               : writes[0] != writes[1]               ? (writes[0] < writes[1] ? 0 : 1)
                                                      : (last[0] < last[1] ? 0 : 1);
    int keep = 1 - drop;
    size_t from = first[drop], to = statementEnd(at.own, from);
    size_t kept = first[keep], keptEnd = statementEnd(at.own, kept);
    moveTo(at.d, t[from]);
    std::string dropped = to < t.size() ? sourceText(at.own, from, to + 1) : "";
    std::string keptText = keptEnd < t.size() ? sourceText(at.own, kept, keptEnd + 1) : "";
    if (dropped.empty() || keptText.empty())
        return true;
    bool alone = writes[drop] == 1 && (from == 0 || t[from - 1].line < t[from].line) &&
                 (to + 1 >= t.size() || t[to + 1].line > t[to].line) && t[from].line == t[to].line &&
                 (t[from - 1].text == ";" || t[from - 1].text == "{" || t[from - 1].text == "}");
    noteHere(at.d, say(Say::OneOutput, {kinds[drop], dropped, std::to_string(t[from].line), keptText,
                                        std::to_string(t[kept].line)}),
             alone ? replacing(at.own, from, to + 1, "") : std::vector<Fix>{});
    return true;
}

/* Branches of ?: of different sizes: the one that is not the size the statement's target holds. */
bool branchSizes(At& at)
{
    const Source& s = at.own;
    const std::vector<Token>& t = s.tokens;
    size_t from = statementStart(s, at.k), to = statementEnd(s, from);
    std::string target = assignedType(s, at.mine, to);
    for (size_t p = from; p < to && !target.empty(); ++p) {
        if (t[p].text != "?")
            continue;
        size_t colon = expressionEnd(s, p + 1);
        if (colon >= to || t[colon].text != ":")
            return false;
        size_t end = expressionEnd(s, colon + 1);
        for (auto branch : {std::make_pair(p + 1, colon), std::make_pair(colon + 1, end)}) {
            std::string type = typeOf(s, at.mine, branch.first, branch.second);
            if (componentCount(type) > 0 && type != target && isFloatType(type) && isFloatType(target)) {
                moveTo(at.d, t[branch.first]);
                conversionNote(at, type, target, branch.first, branch.second);
                return true;
            }
        }
        return false;
    }
    return false;
}

bool redeclared(At& at)
{
    std::string name = quotedName(at.d.message);
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    while (k < t.size() && t[k].line == at.d.line && t[k].text != name)
        ++k;
    if (k >= t.size() || t[k].text != name)
        return false;
    const Variable* first = nullptr;
    for (const Variable& v : at.mine.variables) {
        if (v.name == name && v.token < k && k <= v.scopeEnd && !first)
            first = &v;
    }
    if (!first)
        return false;
    size_t start = declarationStart(at.own, k);
    moveTo(at.d, t[start]);
    size_t end = expressionEnd(at.own, k);
    if (k + 1 < t.size() && t[k + 1].text == ";") {
        // Declared twice with no value: the second declaration is the one too many.
        std::string declared = sourceText(at.own, start, k + 2);
        noteAt(at.d, at.own, t[first->token], say(Say::DeclaredTwice, {name, declared}),
               declared.empty() ? std::vector<Fix>{} : replacing(at.own, start, k + 2, ""));
        return true;
    }
    std::string assignment = sourceText(at.own, k, end);
    std::vector<Fix> fix;
    if (k > 0 && isTypeName(t[k - 1].text))
        fix = {Fix{t[k - 1].line, t[k - 1].column, t[k].column, ""}};
    noteAt(at.d, at.own, t[first->token],
           say(Say::Redeclared, {name, assignment.empty() ? name + " = ...;" : assignment + ";"}), fix);
    return true;
}

/* A number where a condition's bool was meant: `if (x)`, `x && y`. */
bool numberAsCondition(At& at)
{
    const Source& s = at.own;
    const std::vector<Token>& t = s.tokens;
    size_t from = statementStart(s, at.k), to = statementEnd(s, from);
    auto compared = [&](size_t a, size_t b) -> std::string {
        std::string type = typeOf(s, at.mine, a, b), text = sourceText(s, a, b);
        if (text.empty() || (type != "float" && type != "int"))
            return "";
        return text + (type == "float" ? " > 0.0" : " != 0");
    };
    for (size_t p = from; p < to; ++p) {
        const std::string& op = t[p].text;
        if (op == "&&" || op == "||") {
            bool right = has(at.d.message, "RHS");
            size_t a = right ? p + 1 : operandBefore(s, p), b = right ? operandAfter(s, p) : p;
            std::string written = compared(a, b);
            if (written.empty())
                continue;
            moveTo(at.d, t[a]);
            noteHere(at.d, say(Say::NotBool, {written}), replacing(s, a, b, written));
            return true;
        }
        if ((op == "if" || op == "while") && p + 1 < t.size() && t[p + 1].text == "(") {
            size_t close = closingBracket(s, p + 1);
            std::string written = compared(p + 2, close);
            if (written.empty())
                continue;
            moveTo(at.d, t[p + 2]);
            noteHere(at.d, say(Say::NotBool, {written}), replacing(s, p + 2, close, written));
            return true;
        }
    }
    return false;
}

bool attributeInFragment(At& at)
{
    const std::vector<Token>& t = at.t();
    if (t[at.k].text != "attribute")
        return false;
    std::vector<Fix> fix = replacing(at.own, at.k, at.k + 1, "varying");
    size_t stop = statementEnd(at.own, at.k);
    const Variable* v = stop < t.size() && stop > at.k + 2 ? variableAt(at.mine, t[stop - 1].text, stop) : nullptr;
    const Variable* theirs = v ? anyVariable(at.theirs, v->name) : nullptr;
    if (theirs && (theirs->storage == Storage::Varying || theirs->storage == Storage::Out)) {
        noteHere(at.d, say(Say::AttributeInFragmentVarying, {v->name}), fix);
        return true;
    }
    std::string value = v ? valueFor(at.other, at.theirs, v->type, v->name) : "";
    if (!v || value.empty() || theirs) {
        noteHere(at.d, say(Say::AttributeInFragment), fix);
        return true;
    }
    noteHere(at.d, say(Say::AttributeInFragmentWrite, {"varying " + v->type + " " + v->name + ";", v->name + " = " + value + ";"}), fix);
    return true;
}

bool varyingInFunction(At& at)
{
    std::string name = quotedName(at.d.message);
    const Variable* v = variableAt(at.mine, name, at.t().size() - 1);
    for (const Variable& var : at.mine.variables) {
        if (var.name == name)
            v = &var;
    }
    if (!v)
        return false;
    if (has(at.d.message, "varying")) {
        // The other file has its part to write too: no fix-it mends this one alone.
        noteHere(at.d, say(Say::VaryingAtGlobalScope, {v->type, name}));
        return true;
    }
    // The declaration moved above the function that holds it, when it stands alone on its line.
    const std::vector<Token>& t = at.t();
    std::string qualifier = at.d.message.substr(0, at.d.message.find(' '));
    size_t start = statementStart(at.own, v->token), end = statementEnd(at.own, start);
    const Function* f = enclosingFunction(at.mine, v->token);
    std::vector<Fix> fix;
    std::string declaration = sourceText(at.own, start, std::min(end + 1, t.size()));
    if (f && !declaration.empty() && f->token > 0 && end < t.size() && t[end].text == ";") {
        fix = replacing(at.own, start, end + 1, "");
        fix.push_back(Fix{t[f->token - 1].line, 1, 1, declaration + "\n"});
    }
    noteHere(at.d, say(Say::AtGlobalScope, {qualifier, v->type, name}), fix);
    return true;
}

bool floatSuffix(At& at)
{
    const Token& number = at.t()[at.k];
    if (number.kind != TokenKind::Number || (number.text.back() != 'f' && number.text.back() != 'F'))
        return false;
    std::string written = number.text.substr(0, number.text.size() - 1);
    noteHere(at.d, say(Say::FloatSuffix, {written}), replacing(at.own, at.k, at.k + 1, written));
    return true;
}

bool tooManyComponents(At& at)
{
    const std::vector<Token>& t = at.t();
    std::string type = quotedName(at.d.message);
    size_t k = at.k;
    while (k + 1 < t.size() && t[k].line == at.d.line && !(t[k].text == type && t[k + 1].text == "("))
        ++k;
    if (k + 1 >= t.size() || t[k].text != type)
        return false;
    size_t open = k + 1, close = closingBracket(at.own, open);
    std::vector<std::pair<size_t, size_t>> arguments;
    size_t a = open + 1;
    for (size_t i = open + 1; i <= close && close < t.size(); ++i) {
        if (i != close && !(t[i].text == "," && t[i].depth == t[open].depth + 1))
            continue;
        arguments.emplace_back(a, i);
        a = i + 1;
    }
    // A matrix takes a value for each of its columns' components.
    int need = type.size() == 4 && type.compare(0, 3, "mat") == 0 ? (type[3] - '0') * (type[3] - '0')
                                                                  : componentCount(type);
    int have = 0, rest = 0;
    std::vector<int> counts;
    for (const auto& arg : arguments) {
        counts.push_back(componentCount(typeOf(at.own, at.mine, arg.first, arg.second)));
        if (counts.back() == 0)
            return false;
        have += counts.back();
    }
    if (arguments.empty() || have <= need)
        return false;
    rest = have - counts[0];
    int keep = need - rest;
    size_t kept = 0;
    int count = 0;
    while (kept < arguments.size() && count + counts[kept] <= need)
        count += counts[kept++];
    // The first arguments make the vector whole: what to leave out begins at the ',' after
    // them; a colour with its alpha before another, as in `vec4(gl_Color, 1.0)`, gives way
    // instead.
    bool swizzles = keep >= 1 && keep < counts[0];
    bool whole = count == need && kept > 0 && kept < arguments.size() && (kept > 1 || need != 4 || !swizzles);
    if (whole || !swizzles) {
        moveTo(at.d, whole ? t[arguments[kept - 1].second] : t[k]);
        std::vector<Fix> fix;
        std::string written;
        if (whole) {
            fix = replacing(at.own, arguments[kept - 1].second, arguments.back().second, "");
            std::string keptText = sourceText(at.own, open + 1, arguments[kept - 1].second);
            if (!keptText.empty())
                written = ", as '" + type + "(" + keptText + ")'";
        }
        noteHere(at.d, say(Say::TooManyScalars, {type, std::to_string(need), std::to_string(have),
                                                 std::to_string(have - need), written}), fix);
        return true;
    }
    std::string first = swizzled(at.own, arguments[0].first, arguments[0].second,
                                 keep == 3 ? ".rgb" : std::string(".xyzw").substr(0, static_cast<size_t>(keep) + 1));
    std::string all = sourceText(at.own, k, close + 1);
    std::string argument = sourceText(at.own, arguments[0].first, arguments[0].second);
    if (first.empty() || all.empty() || argument.empty())
        return false;
    std::string written = all;
    written.replace(all.find(argument), argument.size(), first);
    moveTo(at.d, t[arguments[0].first]);
    noteHere(at.d, say(Say::ConstructorFill, {type, std::to_string(need), std::to_string(have), written}),
             replacing(at.own, arguments[0].first, arguments[0].second, first));
    return true;
}

/* `main()` with no type, `void main();` with a ';', a '}' too many, a missing ',' between
   arguments, 'layout' before GLSL 3.30. */
/* Statements at file scope after a body that a '}' closed early: that '}' stands deeper than
   its '{', and one at the end of the file closes nothing. */
bool closedEarly(At& at)
{
    const std::vector<Token>& t = at.t();
    int open = 0;
    bool stray = false;
    for (const Token& token : t) {
        open += token.text == "{" ? 1 : token.text == "}" ? -1 : 0;
        stray = stray || open < 0;
    }
    if (!stray)
        return false;
    for (size_t i = at.k; i-- > 0;) {
        if (t[i].text != "}" || t[i].depth != 0)
            continue;
        size_t opener = t.size();
        for (size_t j = i; j-- > 0 && opener == t.size();)
            opener = t[j].text == "{" && t[j].depth == t[i].depth ? j : opener;
        // First on its line, or right after the '}' that was meant: `}}`.
        bool first = i == 0 || t[i - 1].line != t[i].line || t[i - 1].text == "}";
        // Deeper than the line of its '{', or with the statements after it deeper than itself.
        bool deeper = opener < t.size() && lineIndent(at.own, t[i].line) > lineIndent(at.own, t[opener].line);
        bool before = opener < t.size() && i + 1 < t.size() && t[i + 1].line > t[i].line &&
                      lineIndent(at.own, t[i + 1].line) > lineIndent(at.own, t[i].line) && !isTypeName(t[i + 1].text);
        if (!first || !(deeper || before))
            return false;
        moveTo(at.d, t[i]);
        noteHere(at.d, say(Say::ClosesEarly, {std::to_string(t[opener].line)}), replacing(at.own, i, i + 1, ""));
        return true;
    }
    return false;
}

/* `layout(location = 0) out vec4 fragColor;` in a fragment shader before 1.30: gl_FragColor. */
bool layoutOut(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t close = at.k + 1 < t.size() ? closingBracket(at.own, at.k + 1) : t.size();
    if (at.own.vertex || close + 4 >= t.size() || t[close + 1].text != "out" || t[close + 4].text != ";")
        return false;
    const std::string& name = t[close + 3].text;
    const Token& first = t[at.k];
    std::vector<Fix> fix;
    const std::string& line = at.own.lines[static_cast<size_t>(first.line) - 1];
    if (t[close + 4].line == first.line && first.column == 1 + static_cast<int>(line.find_first_not_of(" \t")))
        fix.push_back(Fix{first.line, 1, static_cast<int>(line.size()) + 1, ""});
    std::vector<Fix> uses = renamingAll(at.own, name, "gl_FragColor");
    if (!uses.empty())
        uses.erase(uses.begin());  // the declaration's own name, which goes with its line
    fix.insert(fix.end(), uses.begin(), uses.end());
    noteHere(at.d, say(Say::LayoutOut, {name}), fix);
    return true;
}

/* The type that the returns of the function whose parameters open at OPEN and whose body
   opens at BODY give, its parameters read as declared there: "void" when none gives a value;
   empty when they give different types, or one that cannot be told. */
std::string returnedType(const At& at, size_t open, size_t body)
{
    const std::vector<Token>& t = at.t();
    Structure local = at.mine;
    size_t end = closingBracket(at.own, body);
    for (size_t i = open + 2; i < body; ++i) {
        bool last = t[i + 1].text == "," || t[i + 1].text == ")" || t[i + 1].text == "[";
        if (t[i].kind == TokenKind::Identifier && last && isTypeName(t[i - 1].text)) {
            local.byName[t[i].text].push_back(local.variables.size());
            local.variables.push_back(Variable{t[i].text, t[i - 1].text, Storage::Parameter, i, end, false, t.size()});
        }
    }
    std::string type = "void";
    for (size_t i = body + 1; i < end && i < t.size(); ++i) {
        if (t[i].text != "return" || t[i + 1].text == ";")
            continue;
        std::string given = typeOf(at.own, local, i + 1, statementEnd(at.own, i + 1));
        if (given.empty() || (type != "void" && given != type))
            return "";
        type = given;
    }
    return type;
}

/* `if (c.r > 0.5)` with its body indented below it and a '}' under the 'if', but no '{': the
   '}' closes the block around it, and the last '}' of the file closes nothing. Said after the
   header whose lines the '}' closes by its indentation; false when the indentation does not
   show one. */
bool openingLeftOutOfBlock(At& at)
{
    const std::vector<Token>& t = at.t();
    for (size_t c = 0; c < at.k; ++c) {
        bool firstOnLine = c == 0 || t[c - 1].line != t[c].line;
        if (t[c].text != "}" || !firstOnLine)
            continue;
        size_t opener = openingBracket(at.own, c);
        int indent = lineIndent(at.own, t[c].line);
        if (opener >= t.size() || indent <= lineIndent(at.own, t[opener].line))
            continue;
        // The header above it at its indentation, whose next line stands deeper.
        for (size_t h = c; h-- > opener + 1;) {
            bool lastOnLine = t[h + 1].line != t[h].line;
            if (!lastOnLine || lineIndent(at.own, t[h].line) > indent)
                continue;
            if (lineIndent(at.own, t[h].line) < indent || !(t[h].text == ")" || t[h].text == "else") ||
                lineIndent(at.own, t[h + 1].line) <= indent)
                break;
            size_t word = t[h].text == "else" ? h : openingBracket(at.own, h);
            word = word > 0 && word < t.size() && t[h].text == ")" ? word - 1 : word;
            if (word >= t.size() || !(t[word].text == "if" || t[word].text == "for" || t[word].text == "while" ||
                                      t[word].text == "else"))
                break;
            at.d.line = t[h].line;
            at.d.column = t[h].column + static_cast<int>(t[h].text.size());
            at.d.message = say(Say::BlockNotOpened, {std::to_string(t[c].line)});
            noteHere(at.d, say(Say::OpenBlockHere, {std::to_string(t[c].line)}), inserting(at.d.line, at.d.column, " {"));
            return true;
        }
    }
    return false;
}

/* `gl_FragColor = gl_Color;` above or below main: a statement outside any function. Moved to
   the end of main's body, when main stands below or above it with its '}' on a line of its
   own. */
bool statementOutsideFunction(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    static const char* const starting[] = {"=", "+=", "-=", "*=", "/=", ".", "[", "++", "--"};
    bool assigns = false;
    for (const char* s : starting)
        assigns = assigns || (k + 1 < t.size() && t[k + 1].text == s);
    bool keyword = t[k].text == "if" || t[k].text == "for" || t[k].text == "while" || t[k].text == "return" ||
                   t[k].text == "discard";
    if (t[k].depth != 0 || statementStart(at.own, k) != k || !(keyword || (t[k].kind == TokenKind::Identifier && assigns)) ||
        (t[k].kind == TokenKind::Identifier && !keyword && isTypeName(t[k].text)))
        return false;
    size_t end = keyword && t[k].text != "return" && t[k].text != "discard" ? t.size() : statementEnd(at.own, k);
    at.d.message = say(Say::StatementOutside);
    size_t main = functionDefinition(at.own, "main");
    const Function* f = functionNamed(at.mine, "main");
    std::vector<Fix> fix;
    std::string statement = end < t.size() ? sourceText(at.own, k, end + 1) : "";
    size_t lineEnd = k;
    while (lineEnd < t.size() && t[lineEnd].line == t[k].line)
        ++lineEnd;
    std::string shown = statement.empty() ? sourceText(at.own, k, lineEnd) : statement;
    if (end < t.size() && t[end].text == ";" && t[end].line == t[k].line && f && f->bodyClose < t.size() &&
        main < t.size() && (k == 0 || t[k - 1].line < t[k].line) && (end + 1 >= t.size() || t[end + 1].line > t[end].line)) {
        const Token& close = t[f->bodyClose];
        bool own = (f->bodyClose == 0 || t[f->bodyClose - 1].line < close.line);
        if (own && !statement.empty()) {
            fix = replacing(at.own, k, end + 1, "");
            fix.push_back(Fix{close.line, 1, 1, std::string(static_cast<size_t>(lineIndent(at.own, close.line)) + 4, ' ') +
                                                    statement + "\n"});
        }
    }
    noteHere(at.d, say(Say::MoveIntoMain, {shown.empty() ? "it" : "'" + shown + "'" + (statement.empty() ? " and what follows it" : "")}), fix);
    return true;
}

bool syntaxAtFileScope(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    const std::string& m = at.d.message;
    if (t[k].text == "layout" && glslVersion(at.own) < 330) {
        if (layoutOut(at))
            return true;
        // `layout(location = 0) in vec3 position;`: the built-in that kolory feeds for it.
        size_t close = k + 1 < t.size() && t[k + 1].text == "(" ? closingBracket(at.own, k + 1) : t.size();
        size_t type = close + 1;
        while (type < t.size() && (t[type].text == "in" || t[type].text == "out" || t[type].text == "attribute" ||
                                   t[type].text == "varying"))
            ++type;
        size_t end = type + 2;
        std::string builtin;
        if (end < t.size() && t[end].text == ";" && t[type + 1].kind == TokenKind::Identifier) {
            const std::string& name = t[type + 1].text;
            const std::string& declared = t[type].text;
            builtin = fedAttribute(name, declared);
            if (!at.own.vertex && declared == "vec4" && t[close + 1].text == "out")
                builtin = "gl_FragColor";
            if (!builtin.empty()) {
                std::vector<Fix> fix = renamingAll(at.own, name, builtin);
                fix.erase(std::remove_if(fix.begin(), fix.end(), [&](const Fix& f) { return f.line == t[k].line; }), fix.end());
                if (t[end].line == t[k].line)
                    fix.push_back(replacing(at.own, k, end + 1, "").front());
                noteHere(at.d, say(Say::LayoutFor, {builtin, name, sourceText(at.own, k, end + 1)}), fix);
                return true;
            }
        }
        noteHere(at.d, say(Say::Layout));
        return true;
    }
    if (t[k].kind == TokenKind::Identifier && t[k].depth == 0 && k + 1 < t.size() &&
        t[k + 1].text == "(" && statementStart(at.own, k) == k) {
        size_t close = closingBracket(at.own, k + 1);
        if (close + 1 < t.size() && t[close + 1].text == "{") {
            std::string type = returnedType(at, k + 1, close + 1);
            if (type.empty())
                return false;
            noteHere(at.d, say(Say::ReturnTypeMissing, {type, sourceText(at.own, k, close + 1)}),
                     inserting(t[k].line, t[k].column, type + " "));
            return true;
        }
    }
    if (t[k].text == "{" && t[k].depth == 0 && k >= 2 && t[k - 1].text == ";" && t[k - 2].text == ")") {
        size_t open = openingBracket(at.own, k - 2);
        std::string header = open > 0 && open < t.size() ? sourceText(at.own, open - 1, k - 1) : "";
        moveTo(at.d, t[k - 1]);
        if (open >= 2 && isTypeName(t[open - 2].text))
            header = t[open - 2].text + " " + header;
        noteHere(at.d, say(Say::PrototypeSemicolon, {header}), replacing(at.own, k - 1, k, ""));
        return true;
    }
    if (t[k].text == "}" && t[k].depth == 0 && has(m, "end of file")) {
        int open = 0;
        for (size_t i = 0; i < k; ++i)
            open += t[i].text == "{" ? 1 : t[i].text == "}" ? -1 : 0;
        if (open <= 0) {
            if (openingLeftOutOfBlock(at))
                return true;
            noteHere(at.d, say(Say::ClosesNothing, {"}"}), replacing(at.own, k, k + 1, ""));
            return true;
        }
    }
    if (t[k].depth == 0 && k > 0 && closedEarly(at))
        return true;
    if (statementOutsideFunction(at))
        return true;
    if (has(m, "','") && has(m, "')'") && k > 0) {
        const Token& last = t[k - 1];
        bool ends = last.kind == TokenKind::Identifier || last.kind == TokenKind::Number ||
                    last.text == ")" || last.text == "]";
        bool begins = t[k].kind == TokenKind::Identifier || t[k].kind == TokenKind::Number || t[k].text == "(";
        // A line that ends open, and the next statement below it, is a ')' missing instead;
        // so is a condition's, which holds no list.
        size_t open = enclosingParenthesis(at.own, k);
        bool condition = open > 0 && (t[open - 1].text == "if" || t[open - 1].text == "while");
        if (ends && begins && t[k].depth > 0 && t[k].line == last.line && !condition) {
            at.d.line = last.line;
            at.d.column = last.column + static_cast<int>(last.text.size());
            noteHere(at.d, say(Say::MissingComma), inserting(at.d.line, at.d.column, ","));
            return true;
        }
    }
    return false;
}

bool discardInVertex(At& at)
{
    std::string rewritten = asFragmentStatement(at, at.k);
    if (rewritten.empty())
        noteHere(at.d, say(Say::DiscardInVertex));
    else
        noteHere(at.d, say(Say::DiscardInFragment, {rewritten}));
    return true;
}

bool redefinedFunction(At& at)
{
    std::string name = quotedName(at.d.message);
    const std::vector<Token>& t = at.t();
    const Function* second = nullptr;
    for (const Function& f : at.mine.functions) {
        if (f.name == name && f.token >= at.k && f.bodyOpen < t.size() && !second)
            second = &f;
    }
    for (const Function& f : at.mine.functions) {
        if (f.name != name || f.bodyOpen >= t.size() || f.token >= at.k)
            continue;
        moveTo(at.d, t[declarationStart(at.own, at.k)]);
        // Two mains, the second often pasted from elsewhere: it is left out, or kept under a
        // name of its own. Never merged: the two bodies write the same outputs.
        if (name == "main" && second && second->bodyClose < t.size() && f.bodyClose < t.size()) {
            // The one left out: the second, unless the first is empty and the second is not.
            bool firstEmpty = f.bodyClose == f.bodyOpen + 1 && second->bodyClose > second->bodyOpen + 1;
            const Function* dropped = firstEmpty ? &f : second;
            std::vector<Fix> fix;
            size_t before = declarationStart(at.own, dropped->token);
            int first = t[before].line, last = t[dropped->bodyClose].line;
            bool alone = (before == 0 || t[before - 1].line < first) &&
                         (dropped->bodyClose + 1 >= t.size() || t[dropped->bodyClose + 1].line > last);
            for (int l = first; alone && l <= last; ++l)
                fix.push_back(Fix{l, 1, static_cast<int>(at.own.lines[static_cast<size_t>(l) - 1].size()) + 1, ""});
            std::string renamed = "main2";
            while (functionNamed(at.mine, renamed) || anyVariable(at.mine, renamed))
                renamed += "b";
            std::string header = sourceText(at.own, before, dropped->bodyOpen);
            std::string newHeader = sourceText(at.own, before, dropped->token) + " " + renamed +
                                    sourceText(at.own, dropped->token + 1, dropped->bodyOpen);
            if (header.empty())
                header = "void main()", newHeader = "void " + renamed + "()";
            std::vector<std::string> words = {std::to_string(first), std::to_string(last), newHeader, header};
            if (firstEmpty)
                noteHere(at.d, say(Say::OneMainEmptyFirst, {words[0], words[1], words[3]}), fix);
            else
                noteHere(at.d, say(Say::OneMain, {words[0], words[1], words[2], words[3]}), fix);
            noteAt(at.d, at.own, t[f.token], say(Say::DefinedBefore, {name}));
            return true;
        }
        if (second && second->bodyClose < t.size() && second->token > 0) {
            // The second left out, or named anew where it is defined and where it is meant.
            size_t close = closingBracket(at.own, second->token + 1);
            std::string header = close < t.size() ? sourceText(at.own, second->token - 1, close + 1) : "";
            std::string renamed = header.empty() ? "" : header.replace(header.find(name), name.size(), name + "2");
            std::string lines = std::to_string(t[second->token - 1].line) + "-" + std::to_string(t[second->bodyClose].line);
            if (!renamed.empty())
                noteHere(at.d, say(Say::RedefinedFunction, {name, lines, renamed}),
                         replacing(at.own, second->token, second->token + 1, name + "2"));
        }
        noteAt(at.d, at.own, t[f.token], say(Say::DefinedBefore, {name}));
        return true;
    }
    return false;
}

/* `f(x * 2.0)` or `f(gl_Color)` where f's parameter is out or inout: a local of the
   parameter's type takes the value, and is passed instead. */
bool argumentNotWritable(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    size_t open = enclosingParenthesis(at.own, k);
    if (open == 0 || open >= t.size() || t[open].text != "(" || t[open - 1].kind != TokenKind::Identifier)
        return false;
    const Function* f = functionNamed(at.mine, t[open - 1].text);
    size_t close = closingBracket(at.own, open);
    size_t end = expressionEnd(at.own, k);
    size_t index = 0;
    for (size_t i = open + 1; i < k; ++i)
        index += t[i].text == "," && t[i].depth == t[open].depth + 1 ? 1 : 0;
    std::string parameter = quotedName(at.d.message);
    std::string direction = parameter.substr(0, parameter.find(' '));
    std::string name = parameter.substr(parameter.find(' ') + 1);
    if (!f || index >= f->parameters.size() || close >= t.size() || end > close || name.empty() ||
        (direction != "out" && direction != "inout"))
        return false;
    if (variableAt(at.mine, name, k) || functionNamed(at.mine, name))
        name = "my" + std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])))) + name.substr(1);
    std::string argument = sourceText(at.own, k, end);
    if (argument.empty() || t[open - 1].line != t[close].line || t[k].line != t[end].line)
        return false;
    // `f(d * 1.0)` with a local d of the parameter's type and nothing else named: d is meant.
    const Variable* only = nullptr;
    size_t named = 0;
    for (size_t i = k; i < end; ++i) {
        if (t[i].kind != TokenKind::Identifier || (i > k && t[i - 1].text == "."))
            continue;
        ++named;
        if (const Variable* v = variableAt(at.mine, t[i].text, i); v && i + 1 < t.size() && t[i + 1].text != "(")
            only = named == 1 ? v : nullptr;
    }
    if (named == 1 && only && end > k + 1 && only->type == f->parameters[index] && !only->array &&
        (only->storage == Storage::Local || only->storage == Storage::Global)) {
        noteHere(at.d, say(Say::PassTheVariable, {direction, only->name, argument}),
                 replacing(at.own, k, end, only->name));
        return true;
    }
    const std::string& line = at.own.lines[static_cast<size_t>(t[k].line) - 1];
    auto column = [&](size_t i) { return static_cast<size_t>(t[i].column) - 1; };
    std::string call = line.substr(column(open - 1), column(k) - column(open - 1)) + name +
                       line.substr(column(end), column(close) + 1 - column(end)) +
                       (close + 1 < t.size() && t[close + 1].text == ";" ? ";" : "");
    // The value handed in is kept for an inout; an out parameter is only written.
    std::string local = f->parameters[index] + " " + name + (direction == "inout" ? " = " + argument : "") + ";";
    std::vector<Fix> fix = replacing(at.own, k, end, name);
    const Token& first = t[statementStart(at.own, k)];
    fix.push_back(Fix{first.line, 1, 1, std::string(static_cast<size_t>(first.column - 1), ' ') + local + "\n"});
    noteHere(at.d, say(Say::PassALocal, {direction, local + " " + call}), fix);
    return true;
}

/* `sampler2D tex;` in a function, or without 'uniform': a sampler is a uniform of the file. */
bool samplerNotUniform(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    while (k + 1 < t.size() && t[k].line == at.d.line && t[k].text.compare(0, 7, "sampler") != 0)
        ++k;
    if (k + 2 >= t.size() || t[k].text.compare(0, 7, "sampler") != 0 || t[k + 1].kind != TokenKind::Identifier)
        return false;
    std::string declaration = "uniform " + t[k].text + " " + t[k + 1].text + ";";
    const Function* f = enclosingFunction(at.mine, k);
    size_t start = statementStart(at.own, k), stop = statementEnd(at.own, k);
    std::vector<Fix> fix;
    if (!f && t[start].line == t[stop].line)
        fix = replacing(at.own, start, stop + 1, declaration);
    else if (f && f->token > 0 && t[start].line == t[stop].line && stop == k + 2) {
        fix = replacing(at.own, start, stop + 1, "");
        fix.push_back(Fix{t[f->token - 1].line, 1, 1, declaration + "\n"});
    }
    moveTo(at.d, t[start]);
    noteHere(at.d, say(Say::SamplerIsUniform, {declaration}), fix);
    return true;
}

bool floatIndex(At& at)
{
    const Source& s = at.own;
    const std::vector<Token>& t = s.tokens;
    size_t from = statementStart(s, at.k), to = statementEnd(s, from);
    for (size_t p = std::max(from, at.k > 0 ? at.k - 1 : 0); p < to; ++p) {
        if (t[p].text != "[")
            continue;
        size_t close = closingBracket(s, p);
        std::string type = typeOf(s, at.mine, p + 1, close), text = sourceText(s, p + 1, close);
        if (type != "float" || text.empty())
            continue;
        std::string written = close == p + 2 && t[p + 1].kind == TokenKind::Number
                                  ? t[p + 1].text.substr(0, t[p + 1].text.find('.'))
                                  : "int(" + text + ")";
        if (written.empty())
            written = "0";
        moveTo(at.d, t[p + 1]);
        noteHere(at.d, say(Say::IntIndex, {written}), replacing(s, p + 1, close, written));
        return true;
    }
    return false;
}

bool missingReturn(At& at)
{
    std::string name = wordAfter(at.d.message, "function `");
    name = name.empty() ? quotedName(at.d.message) : name;
    const Function* f = functionNamed(at.mine, name);
    const std::vector<Token>& t = at.t();
    if (!f || f->bodyClose >= t.size())
        return false;
    if (returnMisspelt(at, *f)) {
        at.d.folded = true;
        return true;
    }
    size_t last = f->bodyClose;
    if (last > 0 && t[last - 1].text == ";") {
        size_t start = statementStart(at.own, last - 1);
        bool assigns = false;
        for (size_t i = start; i + 1 < last; ++i)
            assigns = assigns || isTypeName(t[i].text) ||
                      (t[i].kind == TokenKind::Punctuation && t[i].text.back() == '=' &&
                       t[i].text != "==" && t[i].text != "<=" && t[i].text != ">=" && t[i].text != "!=");
        std::string text = sourceText(at.own, start, last - 1);
        if (!assigns && !text.empty() && start > f->bodyOpen) {
            noteAt(at.d, at.own, t[start], say(Say::MissingReturn, {text}),
                   inserting(t[start].line, t[start].column, "return "));
            return true;
        }
    }
    // The variable of its type that the function works out last.
    const Variable* worked = nullptr;
    for (const Variable& v : at.mine.variables) {
        if (v.type == f->returnType && v.token > f->bodyOpen && v.token < f->bodyClose &&
            v.scopeEnd == f->bodyClose && !v.array)
            worked = &v;
    }
    if (worked) {
        std::string line = "return " + worked->name + ";";
        const Token& close = t[f->bodyClose];
        size_t indent = worked->token > 0 ? static_cast<size_t>(t[statementStart(at.own, worked->token)].column) - 1 : 4;
        noteAt(at.d, at.own, close, say(Say::ReturnIt, {line, worked->name}),
               inserting(close.line, close.column, std::string(close.column == 1 ? indent : 0, ' ') + line + "\n"));
        return true;
    }
    noteAt(at.d, at.own, t[f->bodyClose], say(Say::EndWithReturn, {f->returnType}));
    return true;
}

bool constWithoutValue(At& at)
{
    std::string name = quotedName(at.d.message);
    const Variable* v = anyVariable(at.mine, name);
    if (!v)
        return false;
    const std::vector<Token>& t = at.t();
    const Token& token = t[v->token];
    // The value it is given further down, which a const takes where it is declared.
    std::string value, assignment;
    std::vector<Fix> removal;
    for (size_t i = v->token + 1; i + 2 < t.size() && value.empty(); ++i) {
        if (t[i].text != name || t[i + 1].text != "=" || variableAt(at.mine, name, i) != v)
            continue;
        size_t end = expressionEnd(at.own, i + 2);
        value = sourceText(at.own, i + 2, end);
        assignment = end < t.size() ? sourceText(at.own, i, end + 1) : "";
        int line = t[i].line;
        bool alone = statementStart(at.own, i) == i && (i == 0 || t[i - 1].line < line) && end < t.size() &&
                     t[end].text == ";" && (end + 1 >= t.size() || t[end + 1].line > line);
        if (alone)
            removal.push_back(Fix{line, 1, static_cast<int>(at.own.lines[static_cast<size_t>(line) - 1].size()) + 1, ""});
    }
    std::string given = valueOfType(v->type, name);
    std::vector<Fix> fix;
    if (!given.empty() && value.empty())
        fix = inserting(token.line, token.column + static_cast<int>(name.size()), " = " + given);
    moveTo(at.d, token);
    if (!value.empty() && !assignment.empty()) {
        std::vector<Fix> moved = inserting(token.line, token.column + static_cast<int>(name.size()), " = " + value);
        moved.insert(moved.end(), removal.begin(), removal.end());
        noteAt(at.d, at.own, token, say(Say::ConstWithValue, {v->type, name, value, assignment}), moved);
    } else {
        noteAt(at.d, at.own, token, say(Say::ConstInitialise, {v->type, name, given.empty() ? "..." : given}), fix);
    }
    return true;
}

/* `float k = 0.5.` or `0.5,` with the next statement below it: the '.' or ',' that ends the
   line was meant for a ';', whatever the driver makes of the two lines run together. Only a
   line whose next one stands no deeper than the statement's first, outside any bracket. */
bool pointForSemicolon(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t start = statementStart(at.own, at.k);
    if (start >= t.size())
        return false;
    size_t from = start;
    int indent = lineIndent(at.own, t[from].line);
    size_t end = std::max(statementEnd(at.own, from), at.k);
    for (size_t p = from; p <= end && p + 1 < t.size(); ++p) {
        bool point = t[p].text == "." || t[p].text == ",";
        if (!point || t[p].depth != t[from].depth || t[p + 1].line == t[p].line || p == from)
            continue;
        bool nextBelow = t[p + 1].line > t[p].line && lineIndent(at.own, t[p + 1].line) <= indent;
        bool valueBefore = t[p - 1].kind == TokenKind::Identifier || t[p - 1].kind == TokenKind::Number ||
                           t[p - 1].text == ")" || t[p - 1].text == "]";
        if (!nextBelow || !valueBefore)
            continue;
        moveTo(at.d, t[p]);
        noteHere(at.d, say(Say::ColonForSemicolon, {t[p].text}), replacing(at.own, p, p + 1, ";"));
        return true;
    }
    return false;
}

/* `c = shade(c);` for a `void shade(inout vec4 c)`: a function that returns nothing, its value
   used. Said at the call; the remedy uses what it writes to, else gives it a type. */
bool voidValue(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t start = statementStart(at.own, at.k);
    size_t end = statementEnd(at.own, start);
    for (size_t i = start; i + 1 < end && i + 1 < t.size(); ++i) {
        const Function* f = t[i + 1].text == "(" ? functionNamed(at.mine, t[i].text) : nullptr;
        if (!f || f->returnType != "void" || (i == start && t[closingBracket(at.own, i + 1) + 1].text == ";"))
            continue;
        moveTo(at.d, t[i]);
        // The argument given for its first out or inout parameter, when it is a name.
        std::vector<std::pair<size_t, size_t>> arguments;
        size_t close = closingBracket(at.own, i + 1);
        for (size_t a = i + 2, j = i + 2; j <= close && close < t.size(); ++j) {
            if (j == close || (t[j].text == "," && t[j].depth == t[i + 1].depth + 1)) {
                arguments.emplace_back(a, j);
                a = j + 1;
            }
        }
        size_t definition = functionDefinition(at.own, t[i].text);
        size_t parameter = 0;
        std::string call = sourceText(at.own, i, close + 1);
        for (size_t j = definition + 2; definition < t.size() && j < t.size() && t[j].text != ")"; ++j) {
            if (t[j].text == ",")
                ++parameter;
            bool written = t[j].text == "out" || t[j].text == "inout";
            if (written && parameter < arguments.size() && !call.empty()) {
                std::string used = sourceText(at.own, arguments[parameter].first, arguments[parameter].second);
                if (used.empty())
                    break;
                noteHere(at.d, say(Say::VoidCalledAlone, {t[i].text, call + ";", used}));
                return true;
            }
        }
        std::string wanted = wordAfter(at.d.message, "variable of type ");
        if (wanted.empty())
            wanted = wordAfter(at.d.message, "returning ");
        if (wanted.empty() || wanted == "void" || definition >= t.size() || definition == 0)
            noteHere(at.d, say(Say::VoidHasNoValue, {t[i].text}));
        else
            noteHere(at.d, say(Say::VoidGivenType, {t[i].text, wanted}));
        return true;
    }
    return false;
}

/* One row: the parts that the driver's message holds, all of them (loosely, since its words
   differ between Mesa's versions), and the rule that places it and adds its notes. A rule
   that finds its condition false lets the rows below it try. */
struct Rule {
    const char* name = "";
    std::initializer_list<const char*> message;
    bool needsToken = false;
    bool (*advise)(At&) = nullptr;
};

const Rule rules[] = {
    {"byte-order-mark", {}, false, byteOrderMark},
    {"point-for-semicolon", {}, true, pointForSemicolon},
    {"recursion", {"has static recursion"}, false, recursion},
    {"unclosed-comment", {"nterminated comment"}, false, unclosedComment},
    {"include", {"include"}, false, include},
    {"macro-arguments", {"macro ", "arguments (expected"}, false, macroArguments},
    {"unterminated-if", {"nterminated #if"}, false, unterminatedIf},
    {"placeholder", {"syntax error"}, false, placeholder},
    {"placeholder", {"with no value"}, false, placeholder},
    {"double-dot", {"syntax error, unexpected"}, true, doubleDot},
    {"dotted-version", {"syntax error"}, false, dottedVersion},
    {"version-text", {"illegal text following version number"}, false, versionText},
    {"version-text", {"should be selected using"}, false, versionText},
    {"misspelt-directive", {"on-directive after #"}, false, misspeltDirective},
    {"version-twice", {"#version must"}, false, versionTwice},
    {"elif-without-condition", {"#elif with no expression"}, false, elifAlone},
    {"macro-with-equals", {"syntax error"}, true, macroWithEquals},
    {"end-of-file", {"unexpected end of file"}, false, endOfFile},
    {"non-ascii", {"syntax error"}, false, nonAsciiName},
    {"non-ascii", {"nvalid"}, false, nonAsciiName},
    {"macro-with-semicolon", {"syntax error"}, true, macroWithSemicolon},
    {"macro-unclosed", {"syntax error"}, true, macroUnclosed},
    {"precision", {"unexpected NEW_IDENTIFIER"}, true, precision},
    {"precision", {"reserved word"}, true, precision},
    {"reserved-word", {"reserved word"}, true, reservedWord},
    {"invalid-character", {"unexpected invalid token"}, true, invalidCharacter},
    {"assignment-in-condition", {"syntax error, unexpected '='"}, true, assignmentInCondition},
    {"extension", {"extension `", "unsupported"}, false, extensionRequired},
    {"c-cast", {"syntax error, unexpected ')'"}, true, cCast},
    {"non-square-matrix", {"syntax error"}, true, nonSquareMatrix},
    {"misspelt-keyword", {"syntax error"}, true, misspeltKeyword},
    {"else-in-open-block", {"syntax error, unexpected"}, true, elseInOpenBlock},
    {"opening-left-out", {"syntax error, unexpected"}, true, openingLeftOut},
    {"header-unclosed", {"syntax error, unexpected"}, true, headerUnclosed},
    {"closed-early", {"syntax error, unexpected"}, true, closedEarlyParenthesis},
    {"misspelt-parameter-type", {"syntax error, unexpected"}, true, misspeltParameterType},
    {"else-after-empty-if", {"syntax error, unexpected"}, true, elseAfterEmptyIf},
    {"comment-for-value", {"syntax error, unexpected"}, true, commentForValue},
    {"missing-part", {"syntax error, unexpected"}, true, missingPart},
    {"misspelt-type", {"syntax error, unexpected", "expecting"}, true, misspeltType},
    {"misspelt-type", {"syntax error, unexpected"}, true, misspeltTypeAbove},
    {"misspelt-qualifier", {"syntax error, unexpected"}, true, misspeltQualifier},
    {"type-left-out", {"syntax error, unexpected"}, true, typeLeftOut},
    {"file-scope-syntax", {"syntax error, unexpected"}, true, syntaxAtFileScope},
    {"function-inside-function", {"syntax error, unexpected"}, true, functionInsideFunction},
    {"missing-punctuation", {"syntax error, unexpected", "expecting"}, true, missingPunctuation},
    {"void-value", {"void"}, true, voidValue},
    {"void-value", {"must be numeric"}, true, voidValue},
    {"wrong-value", {"cannot be assigned to variable of type"}, true, wrongValue},
    {"wrong-return", {"`return' with wrong type"}, true, wrongReturn},
    {"comment-for-value", {"`return' with no value"}, true, commentForValue},
    {"int-operand", {"could not implicitly convert operands"}, true, intWhereFloat},
    {"dot-meant", {"could not implicitly convert"}, true, convertedToFloat},
    {"int-branch", {"operands of ?: operator must have matching types"}, true, intWhereFloat},
    {"branch-sizes", {"operands of ?: operator must have matching types"}, true, branchSizes},
    {"int-argument", {"no matching function for call to"}, true, noMatchingFunction},
    {"too-few-components", {"too few components to construct"}, true, tooFewComponents},
    {"too-many-components", {"too many parameters to"}, true, tooManyComponents},
    {"vector-sizes", {"size mismatch for"}, true, vectorSizes},
    {"redeclared", {"' redeclared"}, true, redeclared},
    {"attribute-in-fragment", {"`attribute' variables may not be declared"}, true, attributeInFragment},
    {"varying-in-function", {"must be declared at global scope"}, true, varyingInFunction},
    {"float-suffix", {"loat suffix"}, true, floatSuffix},
    {"discard-in-vertex", {"`discard' may only appear"}, true, discardInVertex},
    {"redefined-function", {"' redefined"}, true, redefinedFunction},
    {"argument-not-writable", {"function parameter '"}, true, argumentNotWritable},
    {"sampler-not-uniform", {"sampler variables may only be declared"}, true, samplerNotUniform},
    {"float-index", {"index must be integer"}, true, floatIndex},
    {"missing-return", {"but no return statement"}, false, missingReturn},
    {"const-without-value", {"must be initialized"}, true, constWithoutValue},
    {"modulo", {"operator '%' is reserved"}, true, modulo},
    {"in-out-without-version", {"qualifier in declaration of", "only valid for function parameters"},
     true, inOutWithoutVersion},
    {"method", {"methods not supported"}, true, methodCall},
    {"method", {"unknown method"}, true, methodCall},
    {"method", {"length method on"}, true, methodCall},
    {"array-constructor", {"array constructors forbidden"}, true, arrayConstructor},
    {"glsl-120", {"in GLSL 1.10 (GLSL 1.20"}, true, glsl120},
    {"later-version", {"required)"}, true, laterVersion},
    {"main-signature", {"main() must"}, false, mainSignature},
    {"version-not-first", {"#version must"}, false, versionNotFirst},
    {"both-outputs", {"writes to both"}, false, bothOutputs},
    {"missing-field", {"cannot access field"}, true, missingField},
    {"list-initialiser", {"C-style initialization"}, true, listInitialiser},
    {"const-call", {"must be a constant expression"}, true, constCall},
    {"misspelt-keyword", {"' undeclared"}, true, misspeltKeyword},
    {"misspelt-keyword", {"no function with name"}, true, misspeltKeyword},
    {"undeclared", {"' undeclared"}, true, undeclared},
    {"undeclared", {"no function with name"}, true, undeclared},
    {"assignment-in-condition", {"read-only"}, true, assignmentInCondition},
    {"read-only", {"read-only"}, true, readOnly},
    {"assignment-in-condition", {"condition must be"}, true, assignmentInCondition},
    {"number-as-condition", {"must be scalar boolean"}, true, numberAsCondition},
    {"vector-comparison", {"relational operators must be scalar"}, true, vectorComparison},
    {"swizzle", {"invalid swizzle"}, true, badSwizzle},
    {"swizzle", {"non-structure / non-vector"}, true, badSwizzle},
    {"misspelt-field", {"of structure"}, true, misspeltField},
    {"uninitialised", {"used uninitialized"}, true, usedUninitialised},
    {"comma-list", {"left-hand operand of comma expression"}, true, commaList},
};

}  // namespace

void placeAndAdvise(Diagnostic& d, const Source& own, const Source& other, const Structure& mine,
                    const Structure& theirs)
{
    size_t k = d.line >= 1 ? tokenAt(own, d.line, d.column) : own.tokens.size();
    At at{d, own, other, mine, theirs, k};
    for (const Rule& rule : rules) {
        bool matches = true;
        for (const char* part : rule.message)
            matches = matches && has(d.message, part);
        if (!matches || (rule.needsToken && k >= own.tokens.size()))
            continue;
        if (rule.advise(at))
            break;
    }
    if (has(d.message, "syntax error") || has(d.message, "unexpected"))
        d.message = inWords(d.message, k < own.tokens.size() ? &own.tokens[k] : nullptr);
}


std::vector<Diagnostic> profileDiagnostic(const std::vector<Diagnostic>& log, const Source& own)
{
    std::vector<Diagnostic> out;
    if (!coreProfile(own))
        return out;
    std::vector<std::string> hidden;
    for (const Diagnostic& d : log) {
        std::string name = quotedName(d.message);
        if ((has(d.message, "' undeclared") || has(d.message, "no function with name")) &&
            isBuiltin(name) && std::find(hidden.begin(), hidden.end(), name) == hidden.end())
            hidden.push_back(name);
    }
    if (hidden.empty())
        return out;
    std::string profile;
    int version = glslVersion(own, &profile);
    const std::vector<Token>& t = own.tokens;
    size_t at = 0;
    while (at < t.size() && t[at].text != "#version")
        ++at;
    size_t versionToken = at;
    if (at + 2 < t.size() && t[at + 2].text == profile && !profile.empty())
        at += 2;
    else if (at + 1 < t.size())
        ++at;
    std::string line = "#version " + std::to_string(version) + (profile.empty() ? "" : " " + profile);
    std::string names;
    for (size_t i = 0; i < hidden.size(); ++i)
        names.append(i == 0 ? "" : i + 1 == hidden.size() ? " and " : ", ").append(hidden[i]);
    // OpenGL ES's versions have no compatibility profile: desktop GLSL 1.20 has them all.
    bool es = version == 100 || profile == "es";
    Diagnostic d{&own, 0, 0, Severity::Error, say(es ? Say::EsProfile : Say::CoreProfile, {line, names}), {}};
    std::vector<Fix> fix;
    if (at < t.size()) {
        moveTo(d, t[at]);
        fix = replacing(own, versionToken, at + 1,
                        es ? "#version 120" : "#version " + std::to_string(version) + " compatibility");
    }
    noteHere(d, es ? say(Say::EsProfileRemedy) : say(Say::CoreProfileRemedy, {std::to_string(version)}), fix);
    out.push_back(d);
    return out;
}
