// The rules: where a driver's message belongs in the source, and the note that says what to
// do about it, one row of the table each.
#include "remedy.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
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

/* The fixes that write WRITTEN in place of every name NAME of SRC. */
std::vector<Fix> renamingAll(const Source& src, const std::string& name, const std::string& written)
{
    std::vector<Fix> fixes;
    for (size_t i = 0; i < src.tokens.size(); ++i) {
        if (src.tokens[i].kind == TokenKind::Identifier && src.tokens[i].text == name) {
            std::vector<Fix> one = replacing(src, i, i + 1, written);
            fixes.insert(fixes.end(), one.begin(), one.end());
        }
    }
    return fixes;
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
            size_t left = operandBefore(s, p), right = operandAfter(s, p);
            // A sum's operands reach over the products beside it, a comparison's over both.
            bool sum = op == "+" || op == "-";
            bool comparison = op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=";
            auto binds = [&](const std::string& x) {
                return x == "*" || x == "/" || (comparison && (x == "+" || x == "-"));
            };
            while ((sum || comparison) && left > from + 1 && binds(t[left - 1].text) &&
                   t[left - 1].depth == t[p].depth)
                left = operandBefore(s, left - 1);
            while ((sum || comparison) && right < to && binds(t[right].text) && t[right].depth == t[p].depth)
                right = operandAfter(s, right);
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
    // `1 / 2` as float(1 / 2) would still be 0: each literal of its own is made a float.
    bool literals = true;
    for (size_t i = from; i < to; ++i)
        literals = literals && (isIntLiteral(t[i]) || (t[i].kind == TokenKind::Punctuation && t[i].text != "."));
    if (literals) {
        std::string written;
        for (size_t i = from; i < to; ++i) {
            if (i > from && t[i].column > t[i - 1].column + static_cast<int>(t[i - 1].text.size()))
                written += " ";
            written += t[i].text + (isIntLiteral(t[i]) ? ".0" : "");
        }
        return written;
    }
    std::string type = typeOf(at.own, at.mine, from, to);
    return (type == "int" ? "float" : type.substr(1)) + "(" + text + ")";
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
        if (have == 3 && need == 4)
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
        std::string written = to + "(" + text + ")";
        noteHere(d, say(Say::ConstructorFill, {to, std::to_string(need), "1", written}),
                 replacing(src, begin, end, written));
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
        std::string written = swizzled(src, begin, end, s[2]);
        if (written.empty())
            return;
        std::vector<Fix> fix = replacing(src, begin, end, written);
        if (*s[3])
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

bool wrongReturn(At& at)
{
    const std::vector<Token>& t = at.t();
    if (t[at.k].text != "return" || at.k + 1 >= t.size())
        return false;
    if (has(at.d.message, "returning void")) {
        size_t end = statementEnd(at.own, at.k);
        noteHere(at.d, say(Say::ReturnNothing), replacing(at.own, at.k, end, "return"));
        return true;
    }
    if (intWhereFloat(at))
        return true;
    moveTo(at.d, t[at.k + 1]);
    conversionNote(at, wordAfter(at.d.message, "wrong type "), wordAfter(at.d.message, "returning "),
                   at.k + 1, statementEnd(at.own, at.k + 1));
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
    size_t a = open + 1;
    for (size_t i = open + 1; i <= close; ++i) {
        if (i != close && !(t[i].text == "," && t[i].depth == t[open].depth + 1))
            continue;
        int n = componentCount(typeOf(at.own, at.mine, a, i));
        if (n == 0)
            return false;
        have += n;
        a = i + 1;
    }
    int need = componentCount(type);
    std::string text = sourceText(at.own, k, close + 1);
    if (need <= have || text.empty())
        return false;
    std::string pad = padding(have, need);
    moveTo(at.d, t[k]);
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
    bool written = at.k + 1 < t.size() && t[at.k + 1].text == "=";
    noteHere(at.d, say(Say::OtherStageBuiltin, {name, vertex ? "fragment" : "vertex",
                                                vertex ? "vertex" : "fragment"}));
    // The built-in of this stage that does what was meant.
    static const char* const meant[][3] = {
        // stage (v: vertex), name, what stands for it
        {"v", "gl_FragColor", "gl_FrontColor"}, {"f", "gl_FrontColor", "gl_Color"},
        {"f", "gl_MultiTexCoord0", "gl_TexCoord[0]"},
        {"f", "gl_FogCoord", "gl_FogFragCoord"}};
    for (const auto& m : meant) {
        if ((m[0][0] == 'v') != vertex || name != m[1])
            continue;
        if (written && name == std::string("gl_Position"))
            break;
        std::string instead = written && name == std::string("gl_FrontColor") ? "gl_FragColor" : m[2];
        noteHere(at.d, say(Say::DidYouMean, {"'" + instead + "'"}),
                 replacing(at.own, at.k, at.k + 1, instead));
        return true;
    }
    static const char* const passed[][4] = {
        {"gl_Normal", "vec3", "normal", "gl_NormalMatrix * gl_Normal"},
        {"gl_Vertex", "vec4", "position", "gl_ModelViewMatrix * gl_Vertex"},
        {"gl_FogCoord", "float", "fog", "gl_FogCoord"}};
    for (const auto& p : passed) {
        if (vertex || name != p[0])
            continue;
        // Both files' lines as fix-its: the varying declared in each, written in kolor.vert.
        std::string declaration = std::string("varying ") + p[1] + " " + p[2] + ";\n";
        std::vector<Fix> here = replacing(at.own, at.k, at.k + 1, p[2]);
        size_t first = firstFunctionDefinition(at.own);
        if (first > 0 && first < t.size()) {
            std::vector<Fix> declare = inserting(t[first - 1].line, 1, declaration);
            here.insert(here.end(), declare.begin(), declare.end());
        }
        noteHere(at.d, say(Say::PassInVarying, {p[1], p[2], p[3]}), here);
        size_t main = functionDefinition(at.other, "main");
        const std::vector<Token>& o = at.other.tokens;
        if (main > 0 && main < o.size() && !anyVariable(at.theirs, p[2])) {
            size_t end = closingBracket(at.other, closingBracket(at.other, main + 1) + 1);
            if (end < o.size()) {
                std::vector<Fix> there = inserting(o[main - 1].line, 1, declaration);
                there.push_back(Fix{o[end].line, o[end].column, o[end].column,
                                    std::string(p[2]) + " = " + p[3] + ";\n"});
                noteAt(at.d, at.other, o[end], say(Say::WriteItThere, {std::string(p[2]) + " = " + p[3] + ";"}), there);
            }
        }
        return true;
    }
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
    if (prototype.empty())
        prototype = f->returnType + " " + name + "(...)";
    const Function* user = enclosingFunction(at.mine, at.k);
    std::vector<Fix> fix;
    if (user)
        fix = inserting(t[user->token - 1].line, 1, prototype + ";\n");
    noteHere(at.d, say(Say::DefinedBelow, {name, prototype}), fix);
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
bool declaredInOther(At& at, const std::string& name)
{
    const Variable* v = anyVariable(at.theirs, name);
    if (!v || (v->storage != Storage::Varying && v->storage != Storage::Uniform &&
               v->storage != Storage::Out && v->storage != Storage::In))
        return false;
    std::string word = qualifierWord(v->storage);
    if (word == "out")
        word = "in";
    else if (word == "in")
        word = "out";
    std::string declaration = word + " " + v->type + " " + name + (v->array ? "[]" : "") + ";";
    size_t first = firstFunctionDefinition(at.own);
    std::vector<Fix> fix;
    if (first < at.t().size())
        fix = inserting(at.t()[first - 1].line, 1, declaration + "\n");
    noteHere(at.d, say(Say::DeclareLikeOther, {at.other.path, declaration}), fix);
    noteAt(at.d, at.other, at.other.tokens[v->token], say(Say::DeclaredAs, {name, word + " " + v->type}));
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
    auto moveDeclaration = [&](size_t before) {
        std::vector<Fix> fix;
        size_t typeToken = v->token - 1;
        if (v->token == 0 || t[typeToken].text != v->type)
            return fix;
        size_t end = statementEnd(at.own, v->token);
        if (v->initialiser < t.size())
            fix.push_back(Fix{t[typeToken].line, t[typeToken].column, t[v->token].column, ""});
        else if (end < t.size() && t[end].text == ";" && statementStart(at.own, v->token) == typeToken)
            fix = replacing(at.own, typeToken, end + 1, "");
        else
            return std::vector<Fix>{};
        const Token& at2 = t[before];
        fix.push_back(Fix{at2.line, at2.column, at2.column,
                          declaration + "\n" + std::string(static_cast<size_t>(at2.column) - 1, ' ')});
        return fix;
    };
    if (v->token < at.k && v->scopeEnd < at.k && v->scopeEnd < t.size()) {
        // Before the statement that holds the block.
        size_t block = v->scopeEnd;
        size_t open = block;
        while (open > 0 && !(t[open].text == "{" && closingBracket(at.own, open) == block))
            --open;
        size_t before = statementStart(at.own, open > 0 ? open - 1 : 0);
        while (before > 0 && t[before].text == ")")
            before = statementStart(at.own, openingBracket(at.own, before));
        noteHere(at.d, say(Say::DeclaredInBlock, {name, std::to_string(t[v->scopeEnd].line), v->type}),
                 moveDeclaration(before));
        noteAt(at.d, at.own, t[v->token], say(Say::DeclaredAs, {name, v->type}));
        return true;
    }
    if (v->token > at.k && enclosingFunction(at.mine, v->token) == enclosingFunction(at.mine, at.k)) {
        noteHere(at.d, say(Say::DeclaredBelowUse, {name, v->type}), moveDeclaration(statementStart(at.own, at.k)));
        noteAt(at.d, at.own, t[v->token], say(Say::DeclaredAs, {name, v->type}));
        return true;
    }
    return false;
}

/* The note that puts '#version 120' where the file's #version stands, or on its first line. */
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
        "struct", "void",    "uniform", "varying", "attribute", "const",    "invariant"};
    static const std::vector<std::string> values = {"true", "false"};
    // A statement starts after a block, an 'else', or the condition of an if or a loop.
    bool starts = statementStart(at.own, c) == c || (c > 0 && (t[c - 1].text == "}" || t[c - 1].text == "else"));
    if (!starts && c > 0 && t[c - 1].text == ")") {
        size_t open = openingBracket(at.own, c - 1);
        starts = open > 0 && open < t.size() &&
                 (t[open - 1].text == "if" || t[open - 1].text == "while" || t[open - 1].text == "for");
    }
    std::vector<std::string> near = nearestNames(typed, starts ? starting : values);
    if (near.size() != 1)
        return "";
    // What may follow the keyword: `fog = 0.5;` is no 'for'.
    const std::string& meant = near[0];
    if (meant == "else" && typed.find("if") != std::string::npos)
        return "";  // `elseif`, said as 'else if'
    const Token* next = c + 1 < t.size() ? &t[c + 1] : nullptr;
    const std::string after = next ? next->text : "";
    bool fits = !starts || meant == "else" ? after != "=" && after != "." && after != "["
                : meant == "while" || meant == "for" ? after == "("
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
    size_t open = k;
    while (open > 0 && !(t[open].text == "(" && t[open].depth + 1 == t[k].depth))
        --open;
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
    size_t open = k;
    while (open > 0 && !(t[open].text == "(" && t[open].depth + 1 == t[k].depth))
        --open;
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
    if (isGlsl120Builtin(name) && glslVersion(at.own) < 120) {
        noteVersion120(at);
        return true;
    }
    if (otherStageBuiltin(at, name) || definedBelow(at, name) || declaredInOther(at, name) ||
        outOfScope(at, name))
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
        known = at.mine.nearest
                    .emplace(name, nearestNames(name, {&builtinNames(at.own.vertex), &ownNames, &varyings,
                                                       called ? &constructors : &none}))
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
    if (meant.empty())
        return true;
    std::vector<Fix> fix;
    if (meant.size() == 1)
        fix = replacing(at.own, at.k, at.k + 1, meant[0]);
    if (meant.size() == 1 && std::find(ownNames.begin(), ownNames.end(), meant[0]) == ownNames.end() &&
        std::find(varyings.begin(), varyings.end(), meant[0]) != varyings.end() && !isBuiltin(meant[0]))
        noteHere(at.d, say(Say::DeclaredInOther, {quotedList(meant), at.other.path}), fix);
    else
        noteHere(at.d, say(Say::DidYouMean, {quotedList(meant)}), fix);
    return true;
}

/* ---- Values that cannot be written, conditions and comparisons, swizzles. ---- */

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
        const char* instead = at.own.vertex ? "gl_FrontColor" : "gl_FragColor";
        noteHere(at.d, say(at.own.vertex ? Say::ReadOnlyColour : Say::ReadOnlyFragmentColour),
                 replacing(at.own, k, k + 1, instead));
        return true;
    }
    std::string type;
    bool uniform = false;
    if (const BuiltinVariable* b = builtinVariable(name)) {
        type = b->type;
        // The state that both stages share is uniform; the rest comes in per vertex or fragment.
        uniform = b->vertex && b->fragment && name != "gl_TexCoord" &&
                  name != "gl_FogFragCoord" && name != "gl_SecondaryColor";
    } else if (const Variable* v = variableAt(at.mine, name, k)) {
        type = v->type;
        uniform = v->storage == Storage::Uniform;
        if (v->storage == Storage::Const)
            return true;
    }
    if (type.empty())
        return true;
    noteHere(at.d, say(uniform ? Say::ReadOnlyUniform : Say::ReadOnlyInput, {name, type}));
    return true;
}

/* `if (r = 1.0)`: an assignment where a comparison was meant. */
bool assignmentInCondition(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t open = at.k;
    while (open > 0 && !(t[open].text == "(" && open > 0 &&
                         (t[open - 1].text == "if" || t[open - 1].text == "while")))
        --open;
    if (open == 0 || open + 1 >= t.size())
        return false;
    size_t close = closingBracket(at.own, open);
    for (size_t i = open + 1; i < close; ++i) {
        if (t[i].text != "=" || t[i].depth != t[open].depth + 1)
            continue;
        std::string left = sourceText(at.own, open + 1, i);
        moveTo(at.d, t[i]);
        noteHere(at.d, say(Say::AssignInCondition, {left.empty() ? "it" : left}),
                 replacing(at.own, i, i + 1, "=="));
        return true;
    }
    return false;
}

/* `a > b` on vectors: the function that compares them component by component. */
bool vectorComparison(At& at)
{
    const std::vector<Token>& t = at.t();
    static const char* const functions[][2] = {{">", "greaterThan"}, {"<", "lessThan"},
                                               {">=", "greaterThanEqual"}, {"<=", "lessThanEqual"}};
    size_t end = statementEnd(at.own, at.k);
    for (size_t p = at.k; p < end; ++p) {
        for (const auto& f : functions) {
            if (t[p].text != f[0] || t[p].kind != TokenKind::Punctuation)
                continue;
            size_t left = operandBefore(at.own, p), right = operandAfter(at.own, p);
            std::string a = sourceText(at.own, left, p), b = sourceText(at.own, p + 1, right);
            if (a.empty() || b.empty())
                return false;
            // A vector against a number: the number made the vector's size.
            std::string ta = typeOf(at.own, at.mine, left, p), tb = typeOf(at.own, at.mine, p + 1, right);
            if (componentCount(ta) > 1 && componentCount(tb) == 1)
                b = called(ta, b);
            else if (componentCount(tb) > 1 && componentCount(ta) == 1)
                a = called(tb, a);
            std::string written = std::string("all(") + f[1];
            written.append("(").append(a).append(", ").append(b).append("))");
            moveTo(at.d, t[p]);
            noteHere(at.d, say(Say::CompareVectors, {f[0], written}),
                     replacing(at.own, left, right, written));
            return true;
        }
    }
    return false;
}

/* A swizzle that mixes rgba with xyzw, or goes past the end of its vector. */
bool badSwizzle(At& at)
{
    const std::string swizzle = quotedName(at.d.message);
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    while (k + 1 < t.size() && t[k].line == at.d.line &&
           !(t[k].text == "." && t[k + 1].text == swizzle))
        ++k;
    if (k + 1 >= t.size() || t[k + 1].text != swizzle)
        return false;
    static const char* const sets[] = {"xyzw", "rgba", "stpq"};
    std::string first;
    for (const char* set : sets) {
        if (std::string(set).find(swizzle[0]) != std::string::npos)
            first = set;
    }
    if (first.empty())
        return false;
    std::string fixed;
    size_t highest = 0;
    for (char c : swizzle) {
        size_t index = std::string::npos;
        for (const char* set : sets) {
            size_t at2 = std::string(set).find(c);
            if (at2 != std::string::npos)
                index = at2;
        }
        if (index == std::string::npos)
            return false;
        fixed += first[index];
        highest = std::max(highest, index);
    }
    size_t owner = operandBefore(at.own, k);
    std::string type = typeOf(at.own, at.mine, owner, k);
    moveTo(at.d, t[k + 1]);
    int n = componentCount(type);
    if (fixed != swizzle && !(n > 1 && static_cast<int>(highest) >= n)) {
        noteHere(at.d, say(Say::SwizzleMixesSets, {fixed}), replacing(at.own, k + 1, k + 2, fixed));
        return true;
    }
    if (n < 2 || static_cast<int>(highest) < n)
        return false;
    std::string text = sourceText(at.own, owner, k);
    // `.rgbw` on a vec3: its own components, and one more.
    if (!text.empty() && swizzle.size() == 4 && n == 3 && fixed.compare(0, 3, first.substr(0, 3)) == 0) {
        std::string written = "vec4(" + text + ", 1.0)";
        noteHere(at.d, say(Say::SwizzlePastEnd, {type, std::to_string(n), "." + swizzle,
                                                 ": write '" + written + "'"}),
                 replacing(at.own, owner, k + 2, written));
        return true;
    }
    noteHere(at.d, say(Say::SwizzlePastEnd, {type, std::to_string(n), "." + swizzle,
                                             std::string(": its letters are ") + first.substr(0, n)}));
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
    if (!initialised.empty() && isFloatType(initialised) && initialised.compare(0, 3, "mat") != 0 &&
        (vector || floating || std::find(near.begin(), near.end(), initialised) != near.end()))
        return initialised;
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

bool misspeltType(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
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
    bool nonSquare = typed.size() == 6 && typed.compare(0, 3, "mat") == 0 && typed[4] == 'x';
    if (nonSquare && glslVersion(at.own) < 120 && statementStart(at.own, k - 1) == k - 1) {
        moveTo(at.d, t[k - 1]);
        at.d.message = say(Say::UnknownTypeName, {typed});
        noteHere(at.d, say(Say::Version120Type, {typed}), versionFix(at.own, "120"));
        return true;
    }
    bool later = typed == "uint" || (typed.size() == 5 && typed.compare(0, 4, "uvec") == 0);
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
    // A qualifier may stand before it: `uniform Vec3 light;`.
    size_t start = statementStart(at.own, k - 1);
    bool qualified = start + 1 == k - 1 && (t[start].text == "uniform" || t[start].text == "varying" ||
                                            t[start].text == "attribute" || t[start].text == "const");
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
    if (!meant.empty())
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
    moveTo(at.d, t[name]);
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
    noteHere(at.d, say(Say::MoveFunctionUp, {t[name].text, outer->name}), fix);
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
    // Closed where its own line ends, as a comment of one line most often is.
    int end = static_cast<int>(at.own.lines[static_cast<size_t>(line) - 1].size()) + 1;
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
        return true;
    }
    return false;
}

bool unterminatedIf(At& at)
{
    int last = static_cast<int>(at.own.lines.size());
    at.d.notes.push_back(Note{&at.own, at.d.line, at.d.column, say(Say::CloseIf),
                              inserting(last + 1, 1, "#endif\n")});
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
            noteAt(at.d, at.own, t[i], say(Say::CallsItself, {name}));
            break;
        }
    }
    return true;
}

/* The open bracket that the end of the file leaves unclosed: the innermost, unless a '{'
   inside it was closed by a '}' indented less than its own line, which is then the one the
   writer left open. */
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

size_t bracketLeftOpen(const Source& src)
{
    const std::vector<Token>& t = src.tokens;
    auto indent = [&](int line) { return lineIndent(src, line); };
    std::vector<size_t> open;
    size_t suspect = t.size();
    for (size_t i = 0; i < t.size(); ++i) {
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

bool endOfFile(At& at)
{
    const std::vector<Token>& t = at.t();
    if (t.empty()) {
        noteHere(at.d, say(at.own.text.empty() ? Say::EmptyFile : Say::OnlyComments));
        return true;
    }
    if (nonAsciiName(at))
        return true;
    size_t open = bracketLeftOpen(at.own);
    if (open >= t.size())
        return true;
    std::string closer = t[open].text == "{" ? "}" : t[open].text == "(" ? ")" : "]";
    if (closer == "}") {
        // Where its block ends by the indentation: the first line after it that stands no
        // deeper than the line of the '{'.
        int depth = lineIndent(at.own, t[open].line);
        for (size_t i = open + 1; i < t.size(); ++i) {
            bool first = t[i - 1].line != t[i].line;
            if (!first || lineIndent(at.own, t[i].line) > depth || t[i].text == "}")
                continue;
            std::string line = std::to_string(t[i].line);
            noteAt(at.d, at.own, t[open], say(Say::CloseBlockBefore, {line}),
                   inserting(t[i].line, 1, std::string(static_cast<size_t>(depth), ' ') + "}\n"));
            return true;
        }
    }
    noteAt(at.d, at.own, t[open], say(Say::CloseAtEnd, {t[open].text, closer}),
           inserting(at.d.line, at.d.column, closer));
    return true;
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

bool missingPunctuation(At& at)
{
    const std::vector<Token>& t = at.t();
    const std::string& m = at.d.message;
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
        !isTypeName(previous.text) && statementStart(at.own, at.k - 1) != at.k - 1) {
        // `gl_Color 0.5`: two values side by side on a line, an operator left out between them.
        moveTo(at.d, here);
        noteHere(at.d, say(Say::OperatorMissing, {previous.text, here.text}));
        return true;
    }
    at.d.line = previous.line;
    at.d.column = previous.column + static_cast<int>(previous.text.size());
    std::string wanted = wantedPart.find("';'") != std::string::npos && wantedPart.find("')'") == std::string::npos ? ";" : ")";
    // A '(' of the statement still open before the token: the ')' is what is missing.
    for (size_t j = at.k; wanted == ";" && j-- > start2 && start2 < t.size();)
        wanted = t[j].text == "(" && closingBracket(at.own, j) >= at.k ? ")" : wanted;
    if (wanted == ";") {
        noteHere(at.d, say(Say::WriteHere, {";"}), inserting(at.d.line, at.d.column, ";"));
        return true;
    }
    // Each '(' of the statement left open is closed, and at a line's end its ';' is written
    // too when the next line begins another statement.
    size_t innermost = t.size();
    std::string closing;
    for (size_t j = at.k; j-- > start2 && start2 < t.size();) {
        if (t[j].text == "(" && closingBracket(at.own, j) >= at.k) {
            innermost = innermost == t.size() ? j : innermost;
            closing += ")";
        }
    }
    if (innermost == t.size())
        return true;
    bool lineEnds = here.line > previous.line && here.text != ";" && here.text != ")" && here.text != "{" &&
                    t[start2].text != "if" && t[start2].text != "for" && t[start2].text != "while";
    if (lineEnds)
        closing += ";";
    noteAt(at.d, at.own, t[innermost], say(Say::ToMatch, {"(", closing}), inserting(at.d.line, at.d.column, closing));
    return true;
}

bool modulo(At& at)
{
    const std::vector<Token>& t = at.t();
    for (size_t i = at.k; i < statementEnd(at.own, at.k); ++i) {
        if (t[i].text == "%") {
            moveTo(at.d, t[i]);
            size_t left = operandBefore(at.own, i), right = operandAfter(at.own, i);
            std::string a = sourceText(at.own, left, i), b = sourceText(at.own, i + 1, right);
            std::vector<Fix> fix;
            if (!a.empty() && !b.empty())
                fix = replacing(at.own, left, right, std::string("mod(").append(a).append(", ").append(b).append(")"));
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
        if (!at.own.vertex && qualifier == "out")
            noteHere(at.d, say(Say::InOutInFragment));
        else
            noteHere(at.d, say(Say::InOutWord, {word, qualifier}), replacing(at.own, i, i + 1, word));
        break;
    }
    return true;
}

bool glsl120(At& at)
{
    if (glslVersion(at.own) != 110)
        return false;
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
    size_t open = at.k;
    while (open > 0 && !(t[open].text == "(" && t[open].depth + 1 == here.depth))
        --open;
    if (here.text == "\"" && open > 0 && t[open].text == "(" &&
        (t[open - 1].text == "printf" || t[open - 1].text == "print") && !functionNamed(at.mine, t[open - 1].text)) {
        At call{at.d, at.own, at.other, at.mine, at.theirs, open - 1};
        moveTo(at.d, t[open - 1]);
        return foreignName(call, t[open - 1].text);
    }
    if (here.text == "\"")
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
    size_t named = m.find("(GLSL 1.");
    if (named == std::string::npos || named + 10 > m.size() || glslVersion(at.own) >= 130)
        return false;
    std::string dotted = m.substr(named + 6, 4), number = "1" + m.substr(named + 8, 2);
    const std::vector<Token>& t = at.t();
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
    if (brace >= t.size() || t[brace].text != "{" || brace < 5 || t[brace - 1].text != "=")
        return false;
    size_t close = closingBracket(at.own, brace);
    const Variable* v = nullptr;
    for (const Variable& var : at.mine.variables) {
        if (var.token < brace && var.token + 5 >= brace)
            v = &var;
    }
    std::string inside = sourceText(at.own, brace + 1, close);
    if (!v || inside.empty() || !v->array)
        return false;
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
    std::string target;
    for (size_t p = from; p < to; ++p) {
        if (t[p].text == "=" && t[p].depth == t[from].depth) {
            target = typeOf(s, at.mine, operandBefore(s, p), p);
            break;
        }
    }
    for (size_t p = from + 1; p < to; ++p) {
        const std::string& op = t[p].text;
        if (t[p].kind != TokenKind::Punctuation || !(op == "+" || op == "-" || op == "*" || op == "/"))
            continue;
        size_t left = operandBefore(s, p), right = operandAfter(s, p);
        std::string a = typeOf(s, at.mine, left, p), b = typeOf(s, at.mine, p + 1, right);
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
        std::string pad = op == "+" || op == "-" ? ", 0.0" : ", 1.0";
        bool shrink = !matrix && componentCount(target) == std::min(n, m);
        size_t begin = shrink ? (n > m ? left : p + 1) : (n < m ? left : p + 1);
        size_t end = begin == left ? p : right;
        int size = std::min(n, m), grown = std::max(n, m);
        std::string written;
        if (shrink) {
            written = swizzled(s, begin, end, std::string(".xyzw").substr(0, static_cast<size_t>(size) + 1));
        } else {
            std::string text = sourceText(s, begin, end);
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
    moveTo(at.d, t[k]);
    size_t end = expressionEnd(at.own, k);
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
    noteHere(at.d, say(Say::AttributeInFragment), replacing(at.own, at.k, at.k + 1, "varying"));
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
    int need = componentCount(type), have = 0, rest = 0;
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
    if (keep < 1 || keep >= counts[0]) {
        // Scalars one too many: the last ones go.
        moveTo(at.d, t[k]);
        std::vector<Fix> fix;
        size_t kept = 0;
        int count = 0;
        while (kept < arguments.size() && count + counts[kept] <= need)
            count += counts[kept++];
        if (count == need && kept > 0 && kept < arguments.size())
            fix = replacing(at.own, arguments[kept - 1].second, arguments.back().second, "");
        noteHere(at.d, say(Say::TooManyScalars, {type, std::to_string(need), std::to_string(have),
                                                 std::to_string(have - need)}), fix);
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
    moveTo(at.d, t[k]);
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
        bool first = i == 0 || t[i - 1].line != t[i].line;
        if (opener >= t.size() || !first || lineIndent(at.own, t[i].line) <= lineIndent(at.own, t[opener].line))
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

bool syntaxAtFileScope(At& at)
{
    const std::vector<Token>& t = at.t();
    size_t k = at.k;
    const std::string& m = at.d.message;
    if (t[k].text == "layout" && glslVersion(at.own) < 330) {
        if (layoutOut(at))
            return true;
        noteHere(at.d, say(Say::Layout));
        return true;
    }
    if (t[k].kind == TokenKind::Identifier && t[k].depth == 0 && k + 1 < t.size() &&
        t[k + 1].text == "(" && statementStart(at.own, k) == k) {
        size_t close = closingBracket(at.own, k + 1);
        if (close + 1 < t.size() && t[close + 1].text == "{") {
            noteHere(at.d, say(Say::ReturnTypeMissing, {sourceText(at.own, k, close + 1)}),
                     inserting(t[k].line, t[k].column, "void "));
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
            noteHere(at.d, say(Say::ClosesNothing, {"}"}), replacing(at.own, k, k + 1, ""));
            return true;
        }
    }
    if (t[k].depth == 0 && k > 0 && closedEarly(at))
        return true;
    if (has(m, "','") && has(m, "')'") && k > 0) {
        const Token& last = t[k - 1];
        bool ends = last.kind == TokenKind::Identifier || last.kind == TokenKind::Number ||
                    last.text == ")" || last.text == "]";
        bool begins = t[k].kind == TokenKind::Identifier || t[k].kind == TokenKind::Number || t[k].text == "(";
        // A line that ends open, and the next statement below it, is a ')' missing instead.
        if (ends && begins && t[k].depth > 0 && t[k].line == last.line) {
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
    noteHere(at.d, say(Say::DiscardInVertex));
    return true;
}

bool redefinedFunction(At& at)
{
    std::string name = quotedName(at.d.message);
    for (const Function& f : at.mine.functions) {
        if (f.name == name && f.bodyOpen < at.t().size() && f.token < at.k) {
            noteAt(at.d, at.own, at.t()[f.token], say(Say::DefinedBefore, {name}));
            return true;
        }
    }
    return false;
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
    noteAt(at.d, at.own, t[f->bodyClose], say(Say::EndWithReturn));
    return true;
}

bool constWithoutValue(At& at)
{
    std::string name = quotedName(at.d.message);
    const Variable* v = anyVariable(at.mine, name);
    if (!v)
        return false;
    const Token& token = at.t()[v->token];
    std::string zero = v->type == "float" ? "0.0" : v->type == "int" ? "0" : "";
    std::vector<Fix> fix;
    if (!zero.empty())
        fix = inserting(token.line, token.column + static_cast<int>(name.size()), " = " + zero);
    noteAt(at.d, at.own, token, say(Say::ConstInitialise, {v->type, name}), fix);
    return true;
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
    {"recursion", {"has static recursion"}, false, recursion},
    {"unclosed-comment", {"nterminated comment"}, false, unclosedComment},
    {"include", {"include"}, false, include},
    {"macro-arguments", {"macro ", "arguments (expected"}, false, macroArguments},
    {"unterminated-if", {"nterminated #if"}, false, unterminatedIf},
    {"dotted-version", {"syntax error"}, false, dottedVersion},
    {"end-of-file", {"unexpected end of file"}, false, endOfFile},
    {"non-ascii", {"syntax error"}, false, nonAsciiName},
    {"non-ascii", {"nvalid"}, false, nonAsciiName},
    {"macro-with-semicolon", {"syntax error"}, true, macroWithSemicolon},
    {"macro-unclosed", {"syntax error"}, true, macroUnclosed},
    {"precision", {"unexpected NEW_IDENTIFIER"}, true, precision},
    {"precision", {"reserved word"}, true, precision},
    {"reserved-word", {"reserved word"}, true, reservedWord},
    {"invalid-character", {"unexpected invalid token"}, true, invalidCharacter},
    {"misspelt-keyword", {"syntax error"}, true, misspeltKeyword},
    {"closed-early", {"syntax error, unexpected"}, true, closedEarlyParenthesis},
    {"misspelt-parameter-type", {"syntax error, unexpected"}, true, misspeltParameterType},
    {"missing-part", {"syntax error, unexpected"}, true, missingPart},
    {"misspelt-type", {"syntax error, unexpected", "expecting"}, true, misspeltType},
    {"file-scope-syntax", {"syntax error, unexpected"}, true, syntaxAtFileScope},
    {"function-inside-function", {"syntax error, unexpected"}, true, functionInsideFunction},
    {"missing-punctuation", {"syntax error, unexpected", "expecting"}, true, missingPunctuation},
    {"wrong-value", {"cannot be assigned to variable of type"}, true, wrongValue},
    {"wrong-return", {"`return' with wrong type"}, true, wrongReturn},
    {"int-operand", {"could not implicitly convert operands"}, true, intWhereFloat},
    {"int-branch", {"operands of ?: operator must have matching types"}, true, intWhereFloat},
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
    {"list-initialiser", {"C-style initialization"}, true, listInitialiser},
    {"const-call", {"must be a constant expression"}, true, constCall},
    {"misspelt-keyword", {"' undeclared"}, true, misspeltKeyword},
    {"misspelt-keyword", {"no function with name"}, true, misspeltKeyword},
    {"undeclared", {"' undeclared"}, true, undeclared},
    {"undeclared", {"no function with name"}, true, undeclared},
    {"read-only", {"read-only"}, true, readOnly},
    {"assignment-in-condition", {"condition must be"}, true, assignmentInCondition},
    {"number-as-condition", {"must be scalar boolean"}, true, numberAsCondition},
    {"vector-comparison", {"relational operators must be scalar"}, true, vectorComparison},
    {"swizzle", {"invalid swizzle"}, true, badSwizzle},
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
    Diagnostic d{&own, 0, 0, Severity::Error, say(Say::CoreProfile, {line, names}), {}};
    std::vector<Fix> fix;
    if (at < t.size()) {
        moveTo(d, t[at]);
        fix = replacing(own, versionToken, at + 1, "#version " + std::to_string(version) + " compatibility");
    }
    noteHere(d, say(Say::CoreProfileRemedy, {std::to_string(version)}), fix);
    out.push_back(d);
    return out;
}
