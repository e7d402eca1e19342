// Errors that follow from one already said, folded into it; a call's candidates read for the
// argument that makes one of them fit.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "builtins.h"
#include "place.h"
#include "remedy.h"
#include "wording.h"

namespace {

/* "vec4 texture2D(sampler2D, vec2)": the types of the parameters. */
std::vector<std::string> parameterTypes(const std::string& signature)
{
    std::vector<std::string> types;
    size_t open = signature.find('('), close = signature.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close <= open + 1)
        return types;
    std::string inside = signature.substr(open + 1, close - open - 1);
    for (size_t from = 0; from <= inside.size();) {
        size_t comma = inside.find(',', from);
        std::string type = inside.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        type.erase(0, type.find_first_not_of(' '));
        type.erase(type.find_last_not_of(' ') + 1);
        types.push_back(type);
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    return types;
}

/* What turns an argument of type FROM, tokens [BEGIN, END), into a TO; empty when nothing
   short does. */
std::string convertedArgument(const Source& src, size_t begin, size_t end, const std::string& from,
                              const std::string& to, bool coordinate)
{
    int have = componentCount(from), need = componentCount(to);
    if (!isFloatType(to) || have == 0 || need == 0 || from.compare(0, 3, "mat") == 0)
        return "";
    std::string text = sourceText(src, begin, end);
    if (text.empty())
        return "";
    if (from == "int")
        return end == begin + 1 && isIntLiteral(src.tokens[begin]) ? text + ".0" : "float(" + text + ")";
    if (need < have)
        return swizzled(src, begin, end, std::string(coordinate ? ".stpq" : ".xyzw").substr(0, static_cast<size_t>(need) + 1));
    if (need > have && have > 1)
        return to + "(" + text + padding(have, need) + ")";
    if (need > 1 && from == "float")
        return to + "(" + text + ")";
    return "";
}

/* A built-in's parameters by their names, and the value that most calls give one when a
   value is usual ("" when none is). */
struct Parameters {
    const char* function;
    const char* names[3][2];
};

const Parameters parameterNames[] = {
    {"clamp", {{"x", ""}, {"minVal", "0.0"}, {"maxVal", "1.0"}}},
    {"smoothstep", {{"edge0", "0.0"}, {"edge1", "1.0"}, {"x", ""}}},
    {"step", {{"edge", "0.5"}, {"x", ""}, {"", ""}}},
    {"max", {{"x", ""}, {"y", "0.0"}, {"", ""}}},
    {"min", {{"x", ""}, {"y", "1.0"}, {"", ""}}},
    {"mix", {{"x", ""}, {"y", ""}, {"a", ""}}},
    {"pow", {{"x", ""}, {"y", ""}, {"", ""}}},
    {"mod", {{"x", ""}, {"y", ""}, {"", ""}}},
    {"dot", {{"x", ""}, {"y", ""}, {"", ""}}},
    {"cross", {{"x", ""}, {"y", ""}, {"", ""}}},
    {"distance", {{"p0", ""}, {"p1", ""}, {"", ""}}},
    {"reflect", {{"I", ""}, {"N", ""}, {"", ""}}},
    {"refract", {{"I", ""}, {"N", ""}, {"eta", "0.66"}}},
    {"faceforward", {{"N", ""}, {"I", ""}, {"Nref", ""}}},
    {"atan", {{"y", ""}, {"x", ""}, {"", ""}}},
};

/* The name of parameter I of NAME, and its usual value; the learner's own function's names
   are read from its definition. */
std::string parameterName(const Source& own, const std::string& name, size_t i, std::string* usual)
{
    for (const Parameters& p : parameterNames) {
        if (name == p.function && i < 3) {
            if (usual)
                *usual = p.names[i][1];
            return p.names[i][0];
        }
    }
    const std::vector<Token>& t = own.tokens;
    size_t def = functionDefinition(own, name);
    if (def + 1 < t.size()) {
        size_t close = closingBracket(own, def + 1), index = 0;
        for (size_t k = def + 2; k <= close && close < t.size(); ++k) {
            if (t[k].text != "," && k != close)
                continue;
            size_t last = k - 1;
            if (t[last].text == "]")
                last = openingBracket(own, last) - 1;
            if (index++ == i && t[last].kind == TokenKind::Identifier && !isTypeName(t[last].text))
                return t[last].text;
        }
    }
    if (name.compare(0, 7, "texture") == 0 || name.compare(0, 6, "shadow") == 0)
        return i == 0 ? "sampler" : "coord";
    return std::string(1, static_cast<char>('a' + i));
}

/* Whether NAME stands among the tokens [FROM, TO), or is given a value before FROM in the
   statement that holds it: a name the call already reads, or the one its value goes to. */
bool nameTaken(const Source& own, const std::string& name, size_t from, size_t to)
{
    const std::vector<Token>& t = own.tokens;
    for (size_t i = statementStart(own, from); i < to && i < t.size(); ++i) {
        const std::string& next = i + 1 < t.size() ? t[i + 1].text : t[i].text;
        bool assigned = i < from && (next == "=" || next == "+=" || next == "-=" || next == "*=" || next == "/=");
        if (t[i].text == name && (i >= from || assigned))
            return true;
    }
    return false;
}

/* A value that a GLSL literal writes for TYPE: "0.5", "vec3(0.5)"; empty for a sampler or a
   struct. */
std::string literalOf(const std::string& type)
{
    if (type == "float")
        return "0.5";
    if (type == "int")
        return "1";
    if (type == "bool")
        return "true";
    if (componentCount(type) > 1 || (type.size() == 4 && type.compare(0, 3, "mat") == 0))
        return type + "(" + (type[0] == 'i' ? "1" : type[0] == 'b' ? "true" : "0.5") + ")";
    return "";
}

/* The variables of TYPE in scope at FROM that a call of arguments [FROM, TO) does not read
   already, nor assigns to, in the order they are declared. */
std::vector<const Variable*> freeInScope(const Source& own, const Structure& mine, const std::string& type,
                                         size_t from, size_t to)
{
    std::vector<const Variable*> free;
    for (const Variable& v : mine.variables) {
        if (v.type == type && !v.array && v.token < from && variableAt(mine, v.name, from) == &v &&
            !nameTaken(own, v.name, from, to))
            free.push_back(&v);
    }
    return free;
}

/* A name of TYPE for the parameter NAMED of a call of arguments [FROM, TO), that the call does
   not read already: the variable in scope that says what NAMED says, the value the built-in
   state gives for it, the variable declared nearest, or a built-in input; empty when none.
   ALIKE_ONLY: only the variable that says what NAMED says. */
std::string nameInScope(const Source& own, const Structure& mine, const std::string& type,
                        const std::string& named, size_t from, size_t to, bool alikeOnly = false)
{
    char meaning = meaningOf(named);
    const Variable* nearest = nullptr;
    // The parameter's own name first, then one that says the same; of each, the one declared
    // nearest, which is the value made last (`N = normalize(vNormal)` over the varying).
    const Variable* sameName = nullptr;
    const Variable* sameMeaning = nullptr;
    for (const Variable* v : freeInScope(own, mine, type, from, to)) {
        bool alike = v->name.size() == named.size() &&
                     std::equal(v->name.begin(), v->name.end(), named.begin(), [](char a, char b) {
                         return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                     });
        if (alike)
            sameName = v;
        else if (meaning != 0 && meaningOf(v->name) == meaning)
            sameMeaning = v;
        nearest = v;
    }
    if (sameName || sameMeaning)
        return (sameName ? sameName : sameMeaning)->name;
    if (alikeOnly)
        return "";
    std::string given = meaning != 0 ? valueFor(own, mine, type, named) : "";
    if (!given.empty() && !nameTaken(own, given, from, to))
        return given;
    if (nearest)
        return nearest->name;
    static const char* const inputs[] = {"gl_Color", "gl_Normal", "gl_Vertex", "gl_FragCoord", "gl_NormalMatrix",
                                         "gl_ModelViewMatrix"};
    for (const char* input : inputs) {
        const BuiltinVariable* b = builtinVariable(input);
        if (b && b->type == type && stageHas(input, own.vertex) && !nameTaken(own, input, from, to))
            return input;
    }
    return "";
}

/* Whether parameter I of NAME is a direction or a point, which no one number makes: one of
   reflect's or cross's, or one of the learner's own named so. */
bool directionParameter(const Source& own, const std::string& name, size_t i)
{
    static const char* const geometric[] = {"reflect", "refract", "faceforward", "cross", "distance"};
    if (std::find(std::begin(geometric), std::end(geometric), name) != std::end(geometric))
        return true;
    std::string named = parameterName(own, name, i, nullptr);
    std::string lower;
    for (char c : named)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    char meaning = meaningOf(named);
    return meaning == 'n' || meaning == 'p' || lower == "l" || lower == "v" || lower == "i" ||
           lower.find("dir") != std::string::npos || lower.find("light") != std::string::npos ||
           lower.find("view") != std::string::npos;
}

/* The sampler that a lookup is given when the file declares none. */
const char* const samplerName = "tex";

/* The value for parameter I of type TYPE of NAME that a call of arguments [FROM, TO) leaves
   out: the nearest sampler of that type in scope, the usual value, a name in scope of that
   type, else a literal. Sets FILLED when it is written in code, and not a sampler still to
   declare or a name to replace. */
std::string missingArgument(const Source& own, const Structure& mine, const std::string& name, size_t i,
                            const std::string& type, size_t from, size_t to, bool& filled)
{
    filled = true;
    if (type.compare(0, 7, "sampler") == 0) {
        std::vector<const Variable*> samplers = freeInScope(own, mine, type, from, to);
        filled = !samplers.empty();
        return filled ? samplers.back()->name : std::string(samplerName);
    }
    std::string usual;
    std::string named = parameterName(own, name, i, &usual);
    if (!usual.empty())
        return type == "float" ? usual : type + "(" + usual + ")";
    std::string value = nameInScope(own, mine, type, named, from, to);
    if (value.empty())
        value = literalOf(type);
    filled = !value.empty();
    return filled ? value : named;
}

/* The call that the driver names at CALL's place: the name's token, and the arguments as
   token ranges; no arguments when the call is not found. */
size_t calledAt(const Diagnostic& call, const Source& own, std::vector<std::pair<size_t, size_t>>& arguments)
{
    const std::vector<Token>& t = own.tokens;
    std::string called = quotedName(call.message);
    std::string name = called.substr(0, called.find('('));
    size_t k = call.line >= 1 ? tokenAt(own, call.line, call.column) : t.size();
    while (k + 1 < t.size() && !(t[k].text == name && t[k + 1].text == "("))
        ++k;
    if (k + 1 >= t.size() || name.empty())
        return t.size();
    size_t open = k + 1, close = closingBracket(own, open);
    size_t a = open + 1;
    for (size_t i = open + 1; i <= close && close < t.size(); ++i) {
        if (i != close && !(t[i].text == "," && t[i].depth == t[open].depth + 1))
            continue;
        arguments.emplace_back(a, i);
        a = i + 1;
    }
    return k;
}

/* A call that no candidate takes is said at the argument that does not fit: the one that a
   note of the same file mends, else the first whose type no candidate with as many
   parameters has there. */
void caretAtArgument(Diagnostic& call, const std::vector<std::string>& candidates, const Source& own)
{
    std::vector<std::pair<size_t, size_t>> arguments;
    if (calledAt(call, own, arguments) >= own.tokens.size() || arguments.empty() || arguments.front().first >= arguments.back().second)
        return;
    const std::vector<Token>& t = own.tokens;
    const Token& first = t[arguments.front().first];
    const Token& last = t[arguments.back().second - 1];
    for (const Note& note : call.notes) {
        bool afterFirst = note.line > first.line || (note.line == first.line && note.column >= first.column);
        bool beforeLast = note.line < last.line || (note.line == last.line && note.column <= last.column);
        bool inside = note.file == &own && afterFirst && beforeLast;
        if (inside) {
            call.line = note.line;
            call.column = note.column;
            return;
        }
    }
    std::string called = quotedName(call.message);
    std::vector<std::string> given = parameterTypes(called);
    if (given.size() != arguments.size())
        return;
    // A count that no candidate takes: the edit is where the missing argument goes, or at the
    // first one too many; the notes said at the call go with it.
    size_t fewest = SIZE_MAX, most = 0;
    for (const std::string& c : candidates) {
        fewest = std::min(fewest, parameterTypes(c).size());
        most = std::max(most, parameterTypes(c).size());
    }
    size_t edit = candidates.empty()    ? t.size()
                  : fewest > given.size() ? arguments.back().second
                  : most < given.size()   ? arguments[most - 1].second
                                          : t.size();
    if (edit < t.size()) {
        for (Note& note : call.notes) {
            if (note.file == &own && note.line == call.line && note.column == call.column) {
                note.line = t[edit].line;
                note.column = t[edit].column;
            }
        }
        moveTo(call, t[edit]);
        return;
    }
    for (size_t i = 0; i < given.size(); ++i) {
        bool fits = false, counted = false;
        for (const std::string& c : candidates) {
            std::vector<std::string> wanted = parameterTypes(c);
            if (wanted.size() != given.size())
                continue;
            counted = true;
            fits = fits || wanted[i] == given[i];
        }
        if (!counted)
            return;
        if (!fits) {
            moveTo(call, t[arguments[i].first]);
            return;
        }
    }
}

/* "1 argument", "3 arguments". */
std::string counted(size_t arguments)
{
    return std::to_string(arguments) + (arguments == 1 ? " argument" : " arguments");
}

/* The call at CALL written with one argument more or fewer, so that a candidate takes it: the
   note that says it, with the fix-it when every argument is code. */
bool writeCall(Diagnostic& call, const std::vector<std::string>& candidates, const Source& own,
               const Structure& mine, const std::string& name,
               const std::vector<std::pair<size_t, size_t>>& arguments, const std::vector<std::string>& given)
{
    const std::vector<Token>& t = own.tokens;
    size_t n = given.size();
    if (arguments.size() != n)
        return false;
    // A literal stands where a usual value does; anything else where none does.
    auto score = [&](size_t slot, size_t argument) {
        std::string usual;
        parameterName(own, name, slot, &usual);
        bool literal = arguments[argument].second == arguments[argument].first + 1 &&
                       t[arguments[argument].first].kind == TokenKind::Number;
        return (literal == !usual.empty() ? 2 : 0) + (literal && usual == t[arguments[argument].first].text ? 1 : 0);
    };
    int best = -1;
    std::vector<std::string> bestWanted;
    size_t bestAt = 0;
    bool missing = false;
    std::vector<std::string> parts;
    bool code = true;
    // `length(a, b)`: the length between two points is their distance.
    if (name == "length" && n == 2 && given[0] == given[1]) {
        std::string a = sourceText(own, arguments[0].first, arguments[0].second);
        std::string b = sourceText(own, arguments[1].first, arguments[1].second);
        size_t open = arguments.front().first - 1;
        if (a.empty() || b.empty() || open == 0)
            return false;
        std::string written = "distance(" + a + ", " + b + ")";
        call.notes.push_back(Note{&own, call.line, call.column, say(Say::ArgumentCount, {name, counted(1), written}),
                                  replacing(own, open - 1, arguments.back().second + 1, written)});
        return true;
    }
    // `normalize(gl_NormalMatrix, gl_Normal)`: a matrix and a vector, meant as their product.
    for (size_t a = 0; best < 0 && a + 1 < n; ++a) {
        int size = given[a].size() == 4 && given[a].compare(0, 3, "mat") == 0 ? given[a][3] - '0' : 0;
        if (size == 0 || given[a + 1] != "vec" + std::to_string(size))
            continue;
        std::vector<std::string> joined = given;
        joined.erase(joined.begin() + static_cast<long>(a));
        for (const std::string& c : candidates) {
            if (parameterTypes(c) != joined)
                continue;
            for (size_t i = 0; i < n; ++i) {
                std::string text = sourceText(own, arguments[i].first, arguments[i].second);
                if (text.empty())
                    return false;
                if (i == a + 1)
                    parts.back() += " * " + text;
                else
                    parts.push_back(text);
            }
            best = 0;
            bestWanted = joined;
            break;
        }
    }
    for (const std::string& c : candidates) {
        std::vector<std::string> wanted = parameterTypes(c);
        if (best >= 0 && !parts.empty())
            break;
        if (wanted.size() != n + 1 && !(wanted.size() + 1 == n))
            continue;
        bool more = wanted.size() == n + 1;
        // The place of the argument left out, or of the one too many; the later one first.
        for (size_t at = (more ? n + 1 : n); at-- > 0;) {
            int points = 0;
            bool fits = true;
            for (size_t a = 0, slot = 0; a < n && fits; ++a) {
                if (!more && a == at)
                    continue;
                if (more && slot == at)
                    ++slot;
                fits = wanted[slot] == given[a];
                points += score(slot, a);
                ++slot;
            }
            if (fits && points > best) {
                best = points;
                bestWanted = wanted;
                bestAt = at;
                missing = more;
            }
        }
    }
    // Arguments left out at the end, more than one: each given its usual value or its name.
    for (const std::string& c : candidates) {
        std::vector<std::string> wanted = parameterTypes(c);
        if (best >= 0 || wanted.size() <= n + 1 || !std::equal(given.begin(), given.end(), wanted.begin()))
            continue;
        for (size_t a = 0; a < wanted.size(); ++a) {
            bool filled = false;
            parts.push_back(a < n ? sourceText(own, arguments[a].first, arguments[a].second)
                                  : missingArgument(own, mine, name, a, wanted[a], arguments.front().first, arguments.back().second, filled));
            code = code && (a < n || filled);
            if (parts.back().empty())
                return false;
        }
        best = 0;
        bestWanted = wanted;
    }
    // Arguments too many at the end, more than one: the call with those it takes.
    for (const std::string& c : candidates) {
        std::vector<std::string> wanted = parameterTypes(c);
        if (best >= 0 || wanted.empty() || wanted.size() + 1 >= n || !std::equal(wanted.begin(), wanted.end(), given.begin()))
            continue;
        for (size_t a = 0; a < wanted.size(); ++a) {
            parts.push_back(sourceText(own, arguments[a].first, arguments[a].second));
            if (parts.back().empty())
                return false;
        }
        best = 0;
        bestWanted = wanted;
    }
    if (best < 0)
        return false;
    bool ready = !parts.empty();
    for (size_t a = 0; a < n && !ready; ++a) {
        if (missing && parts.size() == bestAt) {
            bool filled = false;
            parts.push_back(missingArgument(own, mine, name, bestAt, bestWanted[bestAt], arguments.front().first, arguments.back().second, filled));
            code = code && filled;
        }
        if (!missing && a == bestAt)
            continue;
        parts.push_back(sourceText(own, arguments[a].first, arguments[a].second));
        if (parts.back().empty())
            return false;
    }
    if (!ready && missing && parts.size() == bestAt && bestAt + 1 == bestWanted.size()) {
        bool filled = false;
        parts.push_back(missingArgument(own, mine, name, bestAt, bestWanted[bestAt], arguments.front().first, arguments.back().second, filled));
        code = code && filled;
    }
    std::string written = name + "(";
    for (size_t i = 0; i < parts.size(); ++i)
        written += (i > 0 ? ", " : "") + parts[i];
    written += ")";
    size_t open = arguments.front().first - 1;
    std::vector<Fix> fix;
    if (code && open > 0)
        fix = replacing(own, open - 1, arguments.back().second + 1, written);
    std::string declared;
    for (const std::string& type : bestWanted) {
        if (!code && type.compare(0, 7, "sampler") == 0)
            declared = "uniform " + type + " " + samplerName + ";";
    }
    // A lookup's sampler left out is written where it goes, just after the '('.
    if (missing && bestAt < n && bestWanted[bestAt].compare(0, 7, "sampler") == 0)
        moveTo(call, t[arguments[bestAt].first]);
    call.notes.push_back(Note{&own, call.line, call.column,
                              declared.empty() ? say(Say::ArgumentCount, {name, counted(bestWanted.size()), written})
                                               : say(Say::ArgumentCountDeclare, {name, counted(bestWanted.size()), written, declared}),
                              fix});
    return true;
}

/* Arguments whose types are those of a candidate in another order, one that returns the
   TARGET of the statement when it has one: the call written with them in that order, each
   at the parameter whose name it has, else in the order given. */
bool reorderCall(Diagnostic& call, const std::vector<std::string>& candidates, const Source& own,
                 const std::string& target, const std::string& name,
                 const std::vector<std::pair<size_t, size_t>>& arguments, const std::vector<std::string>& given)
{
    std::vector<std::string> sorted = given;
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& c : candidates) {
        std::vector<std::string> wanted = parameterTypes(c);
        std::vector<std::string> types = wanted;
        std::sort(types.begin(), types.end());
        if (wanted.size() != given.size() || wanted == given || types != sorted ||
            (!target.empty() && c.compare(0, target.size() + 1, target + " ") != 0))
            continue;
        std::vector<size_t> order;
        std::vector<bool> used(given.size(), false);
        for (size_t slot = 0; slot < wanted.size(); ++slot) {
            std::string parameter = parameterName(own, name, slot, nullptr);
            size_t pick = given.size();
            for (size_t a = 0; a < given.size(); ++a) {
                if (used[a] || given[a] != wanted[slot])
                    continue;
                if (pick == given.size())
                    pick = a;
                if (sourceText(own, arguments[a].first, arguments[a].second) == parameter) {
                    pick = a;
                    break;
                }
            }
            used[pick] = true;
            order.push_back(pick);
        }
        std::string written = name + "(";
        size_t moved = given.size();
        for (size_t slot = 0; slot < order.size(); ++slot) {
            std::string text = sourceText(own, arguments[order[slot]].first, arguments[order[slot]].second);
            if (text.empty())
                return false;
            written += (slot > 0 ? ", " : "") + text;
            if (order[slot] != slot && moved == given.size())
                moved = slot;
        }
        written += ")";
        std::string listed = c.substr(c.find('('));
        const Token& first = own.tokens[arguments[moved].first];
        size_t open = arguments.front().first - 1;
        call.notes.push_back(Note{&own, first.line, first.column, say(Say::ArgumentOrder, {name, listed, written}),
                                  replacing(own, open - 1, arguments.back().second + 1, written)});
        return true;
    }
    return false;
}

/* A call that no candidate of the driver's takes: the argument changed that makes one fit, or
   the candidates with as many arguments as were given when none does. */
void adviseCall(Diagnostic& call, const std::vector<std::string>& candidates, const Source& own,
                const Structure& mine)
{
    const std::vector<Token>& t = own.tokens;
    std::string called = quotedName(call.message);
    std::string name = called.substr(0, called.find('('));
    std::vector<std::pair<size_t, size_t>> arguments;
    size_t at = calledAt(call, own, arguments);
    if (at >= t.size())
        return;
    // What the statement assigns the call to: of candidates as near, the one that returns it.
    std::string target = assignedType(own, mine, at);
    std::vector<std::string> given = parameterTypes(called);
    if (arguments.size() != given.size())
        return;
    // The call's own type matters only when it is the whole value.
    bool whole = at > 0 && t[at - 1].text == "=" && arguments.back().second + 1 < t.size() &&
                 t[arguments.back().second + 1].text == ";";
    if (reorderCall(call, candidates, own, whole ? target : "", name, arguments, given))
        return;
    // The candidate that the fewest changed arguments fit; a lookup's coordinates by .st.
    bool lookup = name.compare(0, 7, "texture") == 0 || name.compare(0, 6, "shadow") == 0;
    size_t best = 0, bestChanges = given.size() + 1;
    std::vector<std::string> sameCount;
    for (size_t c = 0; c < candidates.size(); ++c) {
        std::vector<std::string> wanted = parameterTypes(candidates[c]);
        if (wanted.size() != given.size())
            continue;
        sameCount.push_back(candidates[c]);
        size_t changes = 0;
        for (size_t i = 0; i < given.size() && changes <= given.size(); ++i) {
            if (given[i] == wanted[i])
                continue;
            bool fits = !convertedArgument(own, arguments[i].first, arguments[i].second, given[i],
                                           wanted[i], lookup).empty();
            changes += fits ? 1 : given.size() + 1;
        }
        auto returnsTarget = [&](size_t i) {
            return !target.empty() && candidates[i].compare(0, target.size() + 1, target + " ") == 0;
        };
        if (changes < bestChanges || (changes == bestChanges && returnsTarget(c) && !returnsTarget(best))) {
            best = c;
            bestChanges = changes;
        }
    }
    if (bestChanges <= given.size()) {
        std::vector<std::string> wanted = parameterTypes(candidates[best]);
        for (size_t i = 0; i < given.size(); ++i) {
            if (given[i] == wanted[i])
                continue;
            std::string written = convertedArgument(own, arguments[i].first, arguments[i].second,
                                                    given[i], wanted[i], lookup);
            // One number made a direction or a point is no fix: the variable meant is, when
            // one in scope has the parameter's name.
            if (given[i] == "float" && componentCount(wanted[i]) > 1 && directionParameter(own, name, i))
                written = nameInScope(own, mine, wanted[i], parameterName(own, name, i, nullptr),
                                      arguments.front().first, arguments.back().second, true);
            if (written.empty())
                break;
            // `pow(r * v, 8.0)`: the dot product meant where one number is taken.
            size_t product = 0, productEnd = 0;
            std::string dot = wanted[i] == "float" ? dotOfProduct(own, mine, arguments[i].first, arguments[i].second, product, productEnd) : "";
            if (!dot.empty()) {
                call.notes.push_back(Note{&own, t[product].line, t[product].column,
                                          say(Say::DotOfProduct, {dot, given[i], sourceText(own, product, productEnd)}),
                                          replacing(own, product, productEnd, dot)});
                return;
            }
            const Token& first = t[arguments[i].first];
            call.notes.push_back(Note{&own, first.line, first.column,
                                      say(Say::WrongArgument, {written, name, wanted[i]}),
                                      replacing(own, arguments[i].first, arguments[i].second, written)});
            return;
        }
    }
    // One argument left out or one too many: the call written again with its own arguments,
    // the one left out put where the types say, and given its usual value or its name.
    if (sameCount.empty() && writeCall(call, candidates, own, mine, name, arguments, given))
        return;
    // As many arguments as none of them takes: those that begin as this call does.
    std::vector<std::string> near;
    size_t count = 0;
    for (const std::string& c : candidates) {
        std::vector<std::string> wanted = parameterTypes(c);
        if (!given.empty() && !wanted.empty() && wanted[0] == given[0]) {
            near.push_back(c);
            count = wanted.size();
        }
    }
    if (sameCount.empty() && near.size() == 1) {
        call.notes.push_back(Note{&own, call.line, call.column,
                                  say(Say::ArgumentCountSignature, {name, counted(count), near[0]}), {}});
        return;
    }
    std::string listed;
    for (const std::string& c : sameCount.empty() ? candidates : sameCount)
        listed += (listed.empty() ? "" : "; ") + c;
    call.notes.push_back(Note{&own, call.line, call.column, say(Say::Candidates, {listed}), {}});
}

}  // namespace

void foldFollowers(std::vector<Diagnostic>& log, const Source& own, const Structure& mine)
{
    const std::vector<Token>& t = own.tokens;
    std::set<size_t> statements;   // the statements that hold an error shown
    std::map<std::string, size_t> names;  // the names found undeclared, and where first
    std::set<std::string> spoilt;  // the names whose declaration was an error
    std::set<size_t> lists;        // the statements whose list in brackets was said
    std::map<std::string, std::vector<size_t>> uses;  // each name's tokens, once needed
    bool profile = coreProfile(own);
    bool swapped = false;  // a note said that the two files are each other's
    // That note's words after the files' names, which tell it from any other.
    const std::string sentence = say(Say::FilesSwapped, {"", "", ""});
    const std::string swappedTail = sentence.substr(sentence.rfind(" the other"));
    auto statementOf = [&](const Diagnostic& d) {
        size_t k = d.line >= 1 ? tokenAt(own, d.line, d.column) : t.size();
        return k < t.size() ? statementStart(own, k) : t.size();
    };
    auto shown = [&](size_t statement) { return statement < t.size() && statements.count(statement) > 0; };
    auto mentionsSpoilt = [&](size_t statement) {
        if (spoilt.empty())
            return false;
        size_t end = statementEnd(own, statement);
        for (size_t k = statement; k < t.size() && k < end; ++k) {
            if (spoilt.count(t[k].text) > 0)
                return true;
        }
        return false;
    };
    // The candidates of a call, which Mesa lists indented after it, and the notes that were
    // put after them, go to the call.
    std::vector<std::pair<size_t, std::vector<std::string>>> calls;
    for (size_t i = 1; i < log.size(); ++i) {
        if (log[i].message.compare(0, 1, " ") != 0 || log[i].severity == Severity::Note)
            continue;
        size_t call = i;
        while (call > 0 && log[call].message.compare(0, 1, " ") == 0)
            --call;
        log[call].notes.insert(log[call].notes.end(), log[i].notes.begin(), log[i].notes.end());
        log[i].notes.clear();
        log[i].folded = true;
        if (calls.empty() || calls.back().first != call)
            calls.emplace_back(call, std::vector<std::string>{});
        calls.back().second.push_back(log[i].message.substr(log[i].message.find_first_not_of(' ')));
    }
    for (size_t i = 0; i < log.size(); ++i) {
        Diagnostic& d = log[i];
        if (d.severity == Severity::Note || d.folded)
            continue;
        std::string name = quotedName(d.message);
        bool undeclaredName = has(d.message, "' undeclared") || has(d.message, "no function with name");
        size_t statement = statementOf(d);
        auto first = undeclaredName ? names.find(name) : names.end();
        if ((profile && undeclaredName && isBuiltin(name)) || first != names.end()) {
            // Said at the #version line, or the same name again: one fault, and what follows
            // from it in its statement goes with it. The name that was meant is written here
            // too, by the first one's fix-it.
            d.folded = true;
            statements.insert(statement);
            size_t k = d.line >= 1 ? tokenAt(own, d.line, d.column) : t.size();
            Diagnostic& shown = log[first == names.end() ? i : first->second];
            if (first != names.end() && k < t.size() && t[k].text == name && !shown.notes.empty() &&
                shown.notes.front().fixes.size() == 1 && shown.notes.front().fixes[0].endColumn -
                        shown.notes.front().fixes[0].column == static_cast<int>(name.size())) {
                const Fix& fix = shown.notes.front().fixes[0];
                shown.notes.front().fixes.push_back(
                    Fix{t[k].line, t[k].column, t[k].column + static_cast<int>(name.size()), fix.text});
            }
            continue;
        }
        if (undeclaredName && swapped && isBuiltin(name)) {
            // Files swapped, said once: the other built-ins of the other stage follow from it.
            d.folded = true;
            statements.insert(statement);
            continue;
        }
        if (undeclaredName)
            names.emplace(name, i);
        for (const Note& note : d.notes)
            swapped = swapped || note.text.find(swappedTail) != std::string::npos;
        if (has(d.message, "used uninitialized")) {
            // A variable whose declaration or whose last assignment was the error.
            d.folded = spoilt.count(name) > 0;
            for (size_t s : statements) {
                size_t end = statementEnd(own, s);
                for (size_t k = s; k < t.size() && k < end && !d.folded; ++k)
                    d.folded = t[k].text == name && k + 1 < t.size() && t[k + 1].text == "=";
            }
            continue;
        }
        if (has(d.message, "left-hand operand of comma expression") && !d.notes.empty()) {
            // A list meant, said once at its brackets: the other commas follow from it.
            d.folded = !lists.insert(statement).second;
            continue;
        }
        if (d.severity != Severity::Error)
            continue;
        if (shown(statement) || (statement < t.size() && mentionsSpoilt(statement))) {
            d.folded = true;
            statements.insert(statement);
            continue;
        }
        statements.insert(statement);
        if (undeclaredName) {
            // What the driver says of the statements that use the name follows from it too,
            // wherever the error itself was placed. The uses are looked up, not searched for,
            // so that a log of many names stays linear.
            if (uses.empty()) {
                for (size_t k = 0; k < t.size(); ++k) {
                    if (t[k].kind == TokenKind::Identifier)
                        uses[t[k].text].push_back(k);
                }
            }
            if (auto found = uses.find(name); found != uses.end()) {
                for (size_t k : found->second)
                    statements.insert(statementStart(own, k));
            }
        }
        if (statement < t.size()) {
            size_t end = statementEnd(own, statement);
            for (size_t k = statement; k < end; ++k) {
                if (const Variable* v = variableAt(mine, t[k].text, k); v && v->token == k)
                    spoilt.insert(v->name);
            }
        }
    }
    for (auto& call : calls) {
        Diagnostic& d = log[call.first];
        if (!d.folded && d.notes.empty())
            adviseCall(d, call.second, own, mine);
        if (!d.folded)
            caretAtArgument(d, call.second, own);
    }
}
