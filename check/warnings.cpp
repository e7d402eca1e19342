// The warnings for a pair that builds but draws what the learner did not mean: values that
// kolory never sets, and values that are undefined.
#include <algorithm>

#include "builtins.h"
#include "diagnostics.h"
#include "place.h"
#include "remedy.h"
#include "structure.h"
#include "wording.h"

namespace {

Diagnostic warningAt(const Source& file, const Token& token, const std::string& message)
{
    return Diagnostic{&file, token.line, token.column, Severity::Warning, message, {}};
}

/* The first token where NAME is read, past its declaration; tokens.size() when never. */
size_t firstRead(const Source& src, const std::string& name)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i].text != name || t[i].kind != TokenKind::Identifier || isTypeName(t[i - 1].text))
            continue;
        if (i + 1 < t.size() && t[i + 1].text == "=")
            continue;
        return i;
    }
    return t.size();
}

/* The '}' that closes main, where a line for it is written; tokens.size() when none. */
size_t endOfMain(const Source& src)
{
    size_t main = functionDefinition(src, "main");
    if (main >= src.tokens.size())
        return main;
    return closingBracket(src, closingBracket(src, main + 1) + 1);
}

std::vector<Fix> lineBefore(const Source& src, size_t token, const std::string& text)
{
    if (token >= src.tokens.size())
        return {};
    const Token& t = src.tokens[token];
    return {Fix{t.line, t.column, t.column, text + "\n"}};
}

bool isMatrix(const std::string& type)
{
    return type.compare(0, 3, "mat") == 0;
}

bool isSampler(const std::string& type)
{
    return type.compare(0, 7, "sampler") == 0;
}

/* Uniforms that nothing sets, samplers with no texture, attributes never fed. */
void unsetValues(const Source& vert, const Structure& v, const Source& frag, const Structure& f,
                 std::vector<Diagnostic>& out)
{
    std::vector<std::string> seen;
    std::vector<std::pair<const Source*, const Variable*>> matrices, others, attributes;
    // A uniform declared with a value (GLSL 1.20) has that value until the program sets one,
    // in both files.
    for (auto file : {std::make_pair(&vert, &v), std::make_pair(&frag, &f)}) {
        for (const Variable& var : file.second->variables) {
            if (var.storage == Storage::Uniform && var.initialiser < file.first->tokens.size())
                seen.push_back(var.name);
        }
    }
    for (auto file : {std::make_pair(&vert, &v), std::make_pair(&frag, &f)}) {
        for (const Variable& var : file.second->variables) {
            bool attribute = var.storage == Storage::Attribute ||
                             (file.first->vertex && var.storage == Storage::In);
            if ((var.storage != Storage::Uniform && !attribute) || !isRead(*file.first, var.name) ||
                std::find(seen.begin(), seen.end(), var.name) != seen.end())
                continue;
            seen.push_back(var.name);
            if (attribute)
                attributes.emplace_back(file.first, &var);
            else if (isMatrix(var.type))
                matrices.emplace_back(file.first, &var);
            else
                others.emplace_back(file.first, &var);
        }
    }
    // The modern tutorial's pair: one warning names the case, its notes each value.
    if (!matrices.empty()) {
        std::string names;
        for (size_t i = 0; i < matrices.size(); ++i)
            names.append(i == 0 ? "" : i + 1 == matrices.size() ? " and " : ", ")
                .append("'" + matrices[i].second->name + "'");
        const Source& file = *matrices[0].first;
        Diagnostic d = warningAt(file, file.tokens[matrices[0].second->token],
                                 say(Say::MatricesAsUniforms, {names}));
        std::string profile;
        bool core = glslVersion(file, &profile) >= 150 && profile != "compatibility";
        d.notes.push_back(Note{&file, d.line, d.column,
                               say(Say::MatricesAsUniformsNote,
                                   {core ? ", with '#version " + std::to_string(glslVersion(file)) +
                                               " compatibility'"
                                         : ""}),
                               {}});
        // The rest of what such a pair reads is said with it, as notes of the one warning.
        for (const auto& a : attributes)
            noteAt(d, *a.first, a.first->tokens[a.second->token], say(Say::AttributeNeverFed, {a.second->name}));
        for (const auto& u : others)
            noteAt(d, *u.first, u.first->tokens[u.second->token],
                   say(isSampler(u.second->type) ? Say::SamplerUnbound : Say::UniformNeverSet, {u.second->name}));
        out.push_back(d);
        attributes.clear();
        others.clear();
    }
    for (const auto& u : others) {
        const Source& file = *u.first;
        const Variable& var = *u.second;
        const Token& token = file.tokens[var.token];
        if (isSampler(var.type)) {
            Diagnostic d = warningAt(file, token, say(Say::SamplerUnbound, {var.name}));
            noteAt(d, file, token, say(Say::SamplerUnboundNote));
            out.push_back(d);
            continue;
        }
        Diagnostic d = warningAt(file, token, say(Say::UniformNeverSet, {var.name}));
        std::string value = valueOfType(var.type, var.name);
        size_t stop = statementEnd(file, var.token);
        std::string line = stop < file.tokens.size() ? sourceText(file, statementStart(file, var.token), stop + 1) : "";
        std::string constant = "const " + var.type + " " + var.name + " = " + (value.empty() ? "..." : value) + ";";
        noteAt(d, file, token, say(Say::UniformNeverSetNote, {constant, line.empty() ? "" : " for '" + line + "'"}),
               value.empty() || line.empty() ? std::vector<Fix>{} : replacing(file, statementStart(file, var.token), stop + 1, constant));
        out.push_back(d);
    }
    for (const auto& a : attributes) {
        const Source& file = *a.first;
        const Token& token = file.tokens[a.second->token];
        Diagnostic d = warningAt(file, token, say(Say::AttributeNeverFed, {a.second->name}));
        size_t start = statementStart(file, a.second->token), stop = statementEnd(file, a.second->token);
        while (start < stop && file.tokens[start].line != token.line)
            ++start;
        std::string builtin = fedAttribute(a.second->name, a.second->type);
        std::string line = stop < file.tokens.size() ? sourceText(file, start, stop + 1) : "";
        if (builtin.empty() || line.empty())
            noteAt(d, file, token, say(Say::AttributeNeverFedNote));
        else
            noteAt(d, file, token, say(Say::FedAttributeFor, {builtin, a.second->name, line}),
                   renamingAll(file, a.second->name, builtin));
        out.push_back(d);
    }
}

/* The first gl_TexCoord[N] that the fragment shader reads and the vertex shader never writes,
   where N is a number; frag.tokens.size() when there is none. */
size_t unwrittenTexCoord(const Source& vert, const Source& frag)
{
    const std::vector<Token>& v = vert.tokens;
    const std::vector<Token>& f = frag.tokens;
    bool anyIndex = false;
    std::vector<std::string> written;
    for (size_t i = 0; i + 3 < v.size(); ++i) {
        if (v[i].text != "gl_TexCoord" || v[i + 1].text != "[")
            continue;
        size_t close = closingBracket(vert, i + 1), next = close + 1;
        while (next + 1 < v.size() && v[next].text == ".")
            next += 2;
        if (next >= v.size() || v[next].text != "=")
            continue;
        if (close == i + 3 && v[i + 2].kind == TokenKind::Number)
            written.push_back(v[i + 2].text);
        else
            anyIndex = true;
    }
    for (size_t i = 0; i + 3 < f.size(); ++i) {
        if (f[i].text != "gl_TexCoord" || f[i + 1].text != "[" || anyIndex)
            continue;
        bool number = f[i + 3].text == "]" && f[i + 2].kind == TokenKind::Number;
        if (!number && written.empty())
            return i;
        if (number && std::find(written.begin(), written.end(), f[i + 2].text) == written.end())
            return i;
    }
    return f.size();
}

/* A fragment shader that never writes its colour: gl_FragColor, gl_FragData, or an 'out' of a
   later #version. */
void unwrittenColour(const Source& frag, const Structure& f, std::vector<Diagnostic>& out)
{
    if (isAssigned(frag, "gl_FragColor") || isAssigned(frag, "gl_FragData"))
        return;
    std::string colour = "gl_FragColor";
    for (const Variable& var : f.variables) {
        if (var.storage != Storage::Out)
            continue;
        if (isAssigned(frag, var.name))
            return;
        colour = colour == "gl_FragColor" ? var.name : colour;
    }
    size_t main = functionDefinition(frag, "main");
    if (main >= frag.tokens.size())
        return;
    Diagnostic d = warningAt(frag, frag.tokens[main], say(Say::FragColorNeverWritten, {colour}));
    size_t end = endOfMain(frag);
    if (end < frag.tokens.size())
        noteAt(d, frag, frag.tokens[end], say(Say::FragColorNeverWrittenNote, {colour}));
    out.push_back(d);
}

/* What the fragment shader reads that the vertex shader never writes. */
void unwrittenVaryings(const Source& vert, const Structure& v, const Source& frag,
                       const Structure& f, std::vector<Diagnostic>& out)
{
    size_t main = endOfMain(vert);
    for (const Variable& var : f.variables) {
        if (var.storage == Storage::In && firstRead(frag, var.name) < frag.tokens.size() &&
            !isAssigned(vert, var.name)) {
            // An 'in' of a later #version that nothing writes: said as the driver of Debian 12
            // says it, as a link warning, which later drivers leave out.
            std::vector<Diagnostic> said = linkDiagnostics(
                vert, frag, "warning: fragment shader varying " + var.name + " not written by vertex shader\n");
            out.insert(out.end(), said.begin(), said.end());
        }
        if (var.storage != Storage::Varying)
            continue;
        const Variable* there = anyVariable(v, var.name);
        size_t read = firstRead(frag, var.name);
        if (!there || read >= frag.tokens.size() || isAssigned(vert, var.name))
            continue;
        Diagnostic d = warningAt(frag, frag.tokens[read], say(Say::VaryingNeverWritten, {var.name}));
        std::string line = var.name + " = ...;";
        noteAt(d, vert, vert.tokens[there->token], say(Say::WriteItThere, {line}));
        out.push_back(d);
    }
    // The built-in varyings: what the fragment shader reads, and what writes it.
    static const char* const builtins[][3] = {
        {"gl_Color", "gl_FrontColor", "gl_FrontColor = gl_Color;"},
        {"gl_SecondaryColor", "gl_FrontSecondaryColor", "gl_FrontSecondaryColor = gl_SecondaryColor;"},
        {"gl_TexCoord", "gl_TexCoord", "gl_TexCoord[0] = gl_MultiTexCoord0;"},
        {"gl_FogFragCoord", "gl_FogFragCoord", "gl_FogFragCoord = gl_FogCoord;"}};
    for (const auto& b : builtins) {
        size_t read = firstRead(frag, b[0]);
        if (read >= frag.tokens.size())
            continue;
        if (std::string(b[0]) == "gl_TexCoord") {
            read = unwrittenTexCoord(vert, frag);
            if (read >= frag.tokens.size())
                continue;
        } else if (isAssigned(vert, b[1])) {
            continue;
        }
        // An array's element as it was read, as gl_TexCoord[0].
        std::string named = b[0];
        if (read + 3 < frag.tokens.size() && frag.tokens[read + 1].text == "[" &&
            frag.tokens[read + 3].text == "]")
            named += "[" + frag.tokens[read + 2].text + "]";
        std::string writer = b[1], line = b[2];
        if (named != b[0]) {
            // gl_TexCoord[1] is written from gl_MultiTexCoord1.
            std::string index = named.substr(named.find('[') + 1);
            index.pop_back();
            writer = named;
            line = named;
            line.append(" = gl_MultiTexCoord").append(index).append(";");
        }
        Diagnostic d = warningAt(frag, frag.tokens[read], say(Say::BuiltinVaryingNeverWritten, {writer, named}));
        if (main < vert.tokens.size())
            noteAt(d, vert, vert.tokens[main], say(Say::WriteItThere, {line}), lineBefore(vert, main, line));
        out.push_back(d);
    }
}

/* Whether the value of tokens [L, R) is made a float where it stands: a float's or a vector's
   constructor takes it; or, from GLSL 1.20 on, where ints become floats: an operand beside a
   float, the value given to a float, an argument of a function that takes floats there. */
bool becomesFloat(const Source& src, const Structure& st, size_t l, size_t r)
{
    const std::vector<Token>& t = src.tokens;
    bool bare = true;
    // The int expression that holds it: ints added to it or taken from it, its brackets.
    for (bool grown = true; grown && l > 0 && r < t.size();) {
        grown = false;
        const std::string& after = t[r].text;
        if (after == "+" || after == "-" || after == "*" || after == "/") {
            size_t to = operandAfter(src, r);
            if (to > r + 1 && typeOf(src, st, r + 1, to) == "int") {
                r = to;
                grown = true;
            }
        } else if ((t[l - 1].text == "+" || t[l - 1].text == "-") && l >= 2) {
            size_t from = operandBefore(src, l - 1);
            if (from < l - 1 && typeOf(src, st, from, l - 1) == "int" && from > 0 && t[from - 1].text != "*" &&
                t[from - 1].text != "/") {
                l = from;
                grown = true;
            }
        } else if (t[l - 1].text == "(" && after == ")" && closingBracket(src, l - 1) == r &&
                   !(l >= 2 && t[l - 2].kind == TokenKind::Identifier && t[l - 2].text != "return")) {
            --l;
            ++r;
            bare = false;
            grown = true;
        }
    }
    if (l == 0 || r >= t.size())
        return false;
    const std::string& before = t[l - 1].text;
    const std::string& after = t[r].text;
    // A division left bare binds to its left only past '*', '/' and '%'.
    if (bare && (before == "*" || before == "/" || before == "%"))
        return false;
    bool implicit = glslVersion(src) >= 120;
    auto floatBefore = [&](size_t op) {
        size_t from = operandBefore(src, op);
        return from < op && isFloatType(typeOf(src, st, from, op));
    };
    auto floatAfter = [&](size_t op) {
        size_t to = operandAfter(src, op);
        return to > op + 1 && isFloatType(typeOf(src, st, op + 1, to));
    };
    bool valueBefore = l >= 2 && (t[l - 2].kind == TokenKind::Identifier || t[l - 2].kind == TokenKind::Number ||
                                  t[l - 2].text == ")" || t[l - 2].text == "]");
    bool arithmetic = before == "*" || before == "/" || before == "+" || before == "-";
    if (implicit && arithmetic && valueBefore && floatBefore(l - 1))
        return true;
    if (implicit && (after == "*" || after == "/" || after == "+" || after == "-") && floatAfter(r))
        return true;
    bool assigning = before == "=" || before == "+=" || before == "-=" || before == "*=" || before == "/=";
    if (implicit && assigning && (after == ";" || after == ",") && floatBefore(l - 1))
        return true;
    if ((before != "(" && before != ",") || (after != ")" && after != ","))
        return false;
    // An argument: the call's name, and which argument it is.
    size_t open = l - 1;
    size_t index = 0;
    while (open > 0 && t[open].depth >= t[l].depth) {
        index += t[open].text == "," && t[open].depth == t[l].depth ? 1 : 0;
        --open;
    }
    if (open == 0 || t[open].text != "(" || t[open - 1].kind != TokenKind::Identifier)
        return false;
    const std::string& called = t[open - 1].text;
    if (called == "float" || called.compare(0, 3, "vec") == 0 || called.compare(0, 3, "mat") == 0)
        return true;
    if (!implicit)
        return false;
    if (const Function* f = functionNamed(st, called))
        return index < f->parameters.size() && isFloatType(f->parameters[index]);
    // The built-ins take floats, but for those that take ints too from GLSL 1.30 on, and a
    // lookup's sampler.
    static const char* const intsToo[] = {"abs", "sign", "min", "max", "clamp", "mix"};
    bool takesInts = glslVersion(src) >= 130 &&
                     std::any_of(std::begin(intsToo), std::end(intsToo), [&](const char* n) { return called == n; });
    return isBuiltin(called) && !builtinVariable(called) && !isTypeName(called) && !takesInts &&
           called.compare(0, 7, "texture") != 0 && called.compare(0, 6, "shadow") != 0;
}

/* `float(1 / 2)`: an int division whose result becomes a float, and so loses its fraction. */
void integerDivisions(const Source& src, const Structure& st, std::vector<Diagnostic>& out)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t p = 1; p + 1 < t.size(); ++p) {
        if (t[p].text != "/" || t[p].kind != TokenKind::Punctuation)
            continue;
        // Two ints, each a name or a number alone.
        bool single = (p < 2 || (t[p - 2].kind != TokenKind::Identifier && t[p - 2].kind != TokenKind::Number &&
                                 t[p - 2].text != ".")) &&
                      (p + 2 >= t.size() || (t[p + 2].text != "(" && t[p + 2].text != "[" && t[p + 2].text != "."));
        if (!single || typeOf(src, st, p - 1, p) != "int" || typeOf(src, st, p + 1, p + 2) != "int" ||
            !becomesFloat(src, st, p - 1, p + 2))
            continue;
        auto asFloat = [](const Token& token) {
            return isIntLiteral(token) ? token.text + ".0" : "float(" + token.text + ")";
        };
        std::string text = t[p - 1].text + " / " + t[p + 1].text;
        std::string written = asFloat(t[p - 1]) + " / " + asFloat(t[p + 1]);
        Diagnostic d = warningAt(src, t[p], say(Say::IntegerDivision, {text}));
        std::vector<Fix> fix;
        if (t[p - 1].line == t[p + 1].line)
            fix.push_back(Fix{t[p - 1].line, t[p - 1].column,
                              t[p + 1].column + static_cast<int>(t[p + 1].text.size()), written});
        noteAt(d, src, t[p - 1], say(Say::IntegerDivisionNote, {written}), fix);
        out.push_back(d);
    }
}

/* The token past the statement that begins at K: a block, an if with its else, a loop with
   its body, or a statement to its ';'. */
size_t statementSpan(const Source& src, size_t k);

/* The branch of an if that holds the statement at token K, as the range [begin, end) of its
   tokens, when that if has no else: a value set there is set only when its condition holds.
   {0, 0} when the statement stands in no such branch. */
std::pair<size_t, size_t> branchWithoutElse(const Source& src, size_t k)
{
    const std::vector<Token>& t = src.tokens;
    size_t begin = statementStart(src, k), end = 0;
    if (begin < t.size() && t[begin].text == "if" && begin + 1 < t.size() && t[begin + 1].text == "(") {
        // A branch without braces: the statement starts at its if.
        size_t close = closingBracket(src, begin + 1);
        if (close >= t.size() || k <= close)
            return {0, 0};
        begin = close + 1;
        end = statementSpan(src, begin);
    } else if (begin > 0 && t[begin - 1].text == "{" && begin > 1 && t[begin - 2].text == ")") {
        size_t open = openingBracket(src, begin - 2);
        if (open == 0 || open >= t.size() || t[open - 1].text != "if")
            return {0, 0};
        begin = begin - 1;
        end = statementSpan(src, begin);
    } else {
        return {0, 0};
    }
    if (end < t.size() && t[end].text == "else")
        return {0, 0};
    return {begin, end};
}

/* Whether token K is an argument of a call of a function that the file defines. */
bool ownArgument(const Source& src, const Structure& st, size_t k)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t i = k; i-- > 0;) {
        if (t[i].depth >= t[k].depth)
            continue;
        return t[i].text == "(" && i > 0 && functionNamed(st, t[i - 1].text) != nullptr;
    }
    return false;
}

/* A local that is read before it is set, where the driver says nothing: through a compound
   assignment, or after it was set only in the branch of an if without an else. */
void readsBeforeSet(const Source& src, const Structure& st, std::vector<Diagnostic>& out)
{
    const std::vector<Token>& t = src.tokens;
    for (const Variable& var : st.variables) {
        if (var.storage != Storage::Local || var.initialiser < t.size() || var.array)
            continue;
        bool set = false;
        std::pair<size_t, size_t> maybe{0, 0};  // the branch that alone sets it
        for (size_t i = var.token + 1; i < t.size() && i < var.scopeEnd && !set; ++i) {
            if (t[i].text != var.name || t[i].kind != TokenKind::Identifier || t[i - 1].text == "." ||
                variableAt(st, var.name, i) != &var)
                continue;
            std::string next = i + 1 < t.size() ? t[i + 1].text : "";
            // `c.rgb += ...`: a compound assignment to a part reads the part first.
            size_t past = i + 1;
            while (past + 1 < t.size() && t[past].text == "." && t[past + 1].kind == TokenKind::Identifier)
                past += 2;
            const std::string afterPart = past > i + 1 && past < t.size() ? t[past].text : "";
            if (afterPart == "+=" || afterPart == "-=" || afterPart == "*=" || afterPart == "/=" ||
                afterPart == "++" || afterPart == "--")
                next = afterPart;
            bool compound = next == "+=" || next == "-=" || next == "*=" || next == "/=" ||
                            next == "++" || next == "--" || t[i - 1].text == "++" || t[i - 1].text == "--";
            bool inMaybe = i >= maybe.first && i < maybe.second;
            if (next == "=" || next == "." || next == "[" || ownArgument(src, st, i)) {
                // Set, whole or in part, or handed to a function of the file's that may set
                // it: the driver's reading, or none, stands for it.
                if (next != "=") {
                    set = true;
                    continue;
                }
                std::pair<size_t, size_t> branch = branchWithoutElse(src, i);
                if (branch.second == 0)
                    set = true;
                else if (maybe.second == 0)
                    maybe = branch;
                continue;
            }
            if (!compound && (maybe.second == 0 || inMaybe))
                continue;  // a plain read before any value is the driver's to say
            if (inMaybe)
                continue;
            Diagnostic d = warningAt(src, t[i], say(compound ? Say::CompoundBeforeSet : Say::SetInOneBranch,
                                                   {var.name, maybe.second ? std::to_string(t[maybe.first].line) : ""}));
            std::string zero = var.type == "float" ? "0.0" : var.type == "int" ? "0" : var.type == "bool" ? "false"
                               : componentCount(var.type) > 1 ? var.type + "(0.0)" : "";
            const Token& declared = t[var.token];
            if (!zero.empty())
                noteAt(d, src, declared, say(Say::GiveItAValue, {var.name, var.type, zero}),
                       inserting(declared.line, declared.column + static_cast<int>(var.name.size()), " = " + zero));
            out.push_back(d);
            set = true;
        }
    }
}

/* The token past the if, for or while at K, with its body and else. */
size_t branchEnd(const Source& src, size_t k)
{
    const std::vector<Token>& t = src.tokens;
    if (k + 1 >= t.size() || t[k + 1].text != "(")
        return statementEnd(src, k) + 1;
    size_t close = closingBracket(src, k + 1);
    if (close >= t.size())
        return t.size();
    size_t end = statementSpan(src, close + 1);
    if (t[k].text == "if" && end < t.size() && t[end].text == "else")
        end = statementSpan(src, end + 1);
    return end;
}

size_t statementSpan(const Source& src, size_t k)
{
    const std::vector<Token>& t = src.tokens;
    if (k >= t.size())
        return t.size();
    if (t[k].text == "{")
        return std::min(closingBracket(src, k) + 1, t.size());
    if (t[k].text == "if" || t[k].text == "for" || t[k].text == "while")
        return branchEnd(src, k);
    return std::min(statementEnd(src, k) + 1, t.size());
}

/* Whether the statements [FROM, TO) of a body always end in a return: the last one is a
   return, or an if whose branches both do. */
bool alwaysReturns(const Source& src, size_t from, size_t to)
{
    const std::vector<Token>& t = src.tokens;
    size_t last = t.size();
    for (size_t i = from; i < to && i < t.size(); i = statementSpan(src, i))
        last = i;
    if (last >= t.size())
        return false;
    if (t[last].text == "return" || t[last].text == "discard")
        return true;
    if (t[last].text == "{")
        return alwaysReturns(src, last + 1, closingBracket(src, last));
    if (t[last].text != "if")
        return false;
    size_t close = closingBracket(src, last + 1);
    size_t thenEnd = statementSpan(src, close + 1);
    if (thenEnd >= to || t[thenEnd].text != "else")
        return false;
    return alwaysReturns(src, close + 1, thenEnd) && alwaysReturns(src, thenEnd + 1, statementSpan(src, thenEnd + 1));
}

/* A function of a type other than void that can reach its end without a return. */
void endsWithoutReturn(const Source& src, const Structure& st, std::vector<Diagnostic>& out)
{
    const std::vector<Token>& t = src.tokens;
    for (const Function& f : st.functions) {
        if (f.returnType == "void" || f.returnType.empty() || f.bodyOpen >= t.size() || f.bodyClose >= t.size())
            continue;
        bool any = false;
        for (size_t i = f.bodyOpen; i < f.bodyClose && !any; ++i)
            any = t[i].text == "return";
        if (!any || alwaysReturns(src, f.bodyOpen + 1, f.bodyClose))
            continue;  // no return at all is the driver's error
        const Token& close = t[f.bodyClose];
        std::string zero = f.returnType == "float" ? "0.0" : f.returnType == "int" ? "0"
                           : f.returnType == "bool" ? "false"
                           : componentCount(f.returnType) > 1 ? f.returnType + "(0.0)" : "";
        Diagnostic d = warningAt(src, close, say(Say::EndsWithoutReturn, {f.name, f.returnType}));
        if (!zero.empty()) {
            std::string line = "    return " + zero + ";";
            noteAt(d, src, close, say(Say::EndsWithoutReturnNote, {"return " + zero + ";"}),
                   {Fix{close.line, 1, 1, line + "\n"}});
        }
        out.push_back(d);
    }
}

/* `if (c.r > 0.5);`: the ';' is the if's whole statement, and what was meant for it always runs. */
void emptyIfs(const Source& src, std::vector<Diagnostic>& out)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if ((t[i].text != "if" && t[i].text != "for" && t[i].text != "while") || t[i + 1].text != "(")
            continue;
        size_t close = closingBracket(src, i + 1);
        if (close + 1 >= t.size() || t[close + 1].text != ";")
            continue;
        // A do-while's condition ends in its ';' as it should.
        if (t[i].text == "while" && i > 0 && t[i - 1].text == "}")
            continue;
        const Token& semicolon = t[close + 1];
        Diagnostic d = warningAt(src, semicolon, say(Say::EmptyBranch, {t[i].text}));
        noteHere(d, say(Say::EmptyBranchNote, {t[i].text}),
                 {Fix{semicolon.line, semicolon.column, semicolon.column + 1, ""}});
        out.push_back(d);
    }
}

/* `if (hit = true)`: on a bool the assignment builds, and the condition is the value given. */
void assignmentsInConditions(const Source& src, std::vector<Diagnostic>& out)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if ((t[i].text != "if" && t[i].text != "while") || t[i + 1].text != "(")
            continue;
        size_t close = closingBracket(src, i + 1);
        for (size_t j = i + 2; j < close && close < t.size(); ++j) {
            if (t[j].text != "=" || t[j].depth != t[i + 1].depth + 1)
                continue;
            std::string left = sourceText(src, operandBefore(src, j), j);
            Diagnostic d = warningAt(src, t[j], say(Say::AssignedInCondition, {left, t[i].text}));
            noteHere(d, say(Say::AssignInCondition, {left}), replacing(src, j, j + 1, "=="));
            out.push_back(d);
            break;
        }
    }
}

/* The names that the value [FROM, TO) reads, and those that the locals among them are
   given, as far as they go. */
void namesRead(const Source& src, const Structure& st, size_t from, size_t to, std::vector<std::string>& names, int depth = 0)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t i = from; i < to && i < t.size(); ++i) {
        if (t[i].kind != TokenKind::Identifier || (i > 0 && t[i - 1].text == "."))
            continue;
        if (std::find(names.begin(), names.end(), t[i].text) != names.end())
            continue;
        names.push_back(t[i].text);
        const Variable* v = variableAt(st, t[i].text, i);
        if (!v || v->storage != Storage::Local || depth > 4) {
            if (v && v->storage != Storage::Local)
                names.emplace_back("?");  // a value from outside: nothing to say of it
            continue;
        }
        if (v->initialiser < t.size())
            namesRead(src, st, v->initialiser, expressionEnd(src, v->initialiser), names, depth + 1);
        for (size_t j = v->token + 1; j < v->scopeEnd && j < t.size(); ++j) {
            if (t[j].text == v->name && writtenAt(src, j) && !(j + 1 < t.size() && t[j + 1].text == "="))
                names.emplace_back("?");
            if (t[j].text == v->name && j + 1 < t.size() && t[j + 1].text == "=")
                namesRead(src, st, j + 2, expressionEnd(src, j + 2), names, depth + 1);
        }
    }
}

/* `gl_Position = gl_Vertex;` or through the modelview matrix alone: the teapot is not drawn
   where the camera sees it. Said only when every value given to gl_Position is made of the
   vertex, numbers, constructors and that matrix. */
void untransformedPosition(const Source& vert, const Structure& v, std::vector<Diagnostic>& out)
{
    const std::vector<Token>& t = vert.tokens;
    size_t first = t.size();
    bool modelView = false;
    for (size_t i = 0; i + 2 < t.size(); ++i) {
        if (t[i].text != "gl_Position" || !writtenAt(vert, i))
            continue;
        if (t[i + 1].text != "=")
            return;
        std::vector<std::string> names;
        namesRead(vert, v, i + 2, expressionEnd(vert, i + 2), names);
        bool vertex = false;
        for (const std::string& name : names) {
            bool known = name == "gl_Vertex" || name == "gl_ModelViewMatrix" || isTypeName(name) ||
                         (variableAt(v, name, i) && variableAt(v, name, i)->storage == Storage::Local);
            if (!known)
                return;
            vertex = vertex || name == "gl_Vertex";
            modelView = modelView || name == "gl_ModelViewMatrix";
        }
        if (!vertex)
            return;
        first = std::min(first, i);
    }
    if (first >= t.size())
        return;
    size_t from = first + 2, to = expressionEnd(vert, from);
    std::string value = sourceText(vert, from, to);
    if (value.empty())
        return;
    size_t matrix = from;
    while (matrix < to && t[matrix].text != "gl_ModelViewMatrix")
        ++matrix;
    std::string written;
    std::vector<Fix> fix;
    if (matrix < to && matrix + 1 < to && t[matrix + 1].text == "*") {
        written = "gl_Position = " + sourceText(vert, from, matrix) + "gl_ModelViewProjectionMatrix" +
                  sourceText(vert, matrix + 1, to).insert(0, " ") + ";";
        fix = replacing(vert, matrix, matrix + 1, "gl_ModelViewProjectionMatrix");
    } else {
        bool alone = operandAfter(vert, from - 1) == to;
        std::string operand = alone ? value : "(" + value + ")";
        std::string matrixName = modelView ? "gl_ProjectionMatrix" : "gl_ModelViewProjectionMatrix";
        written = "gl_Position = " + matrixName + " * " + operand + ";";
        fix = replacing(vert, from, to, matrixName + " * " + operand);
    }
    const Token& at = matrix < to ? t[matrix] : t[from];
    Diagnostic d = warningAt(vert, at, say(modelView ? Say::PositionModelViewOnly : Say::PositionUntransformed));
    noteHere(d, say(Say::PositionUntransformedNote, {written}), fix);
    out.push_back(d);
}

/* Whether every path through the statements [FROM, TO) writes the colour or discards. */
bool alwaysColours(const Source& src, size_t from, size_t to)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t i = from; i < to && i < t.size(); i = statementSpan(src, i)) {
        if (t[i].text == "discard")
            return true;
        if (t[i].text == "{" && alwaysColours(src, i + 1, closingBracket(src, i)))
            return true;
        if (t[i].text == "if" && i + 1 < t.size() && t[i + 1].text == "(") {
            size_t close = closingBracket(src, i + 1);
            size_t then = close < t.size() ? statementSpan(src, close + 1) : t.size();
            if (then < t.size() && t[then].text == "else" && alwaysColours(src, close + 1, then) &&
                alwaysColours(src, then + 1, statementSpan(src, then + 1)))
                return true;
            continue;
        }
        if (t[i].text == "for" || t[i].text == "while")
            continue;
        for (size_t j = i; j < statementSpan(src, i); ++j) {
            if (t[j].text == "gl_FragColor" && writtenAt(src, j))
                return true;
        }
    }
    return false;
}

/* kolor.frag writes its colour in one branch of an if only, and nowhere before it or after:
   where the branch does not run, the colour is undefined. Said only of a main whose every
   write of the colour stands in its own if statements, and of no other function's. */
void colourOnOnePath(const Source& frag, std::vector<Diagnostic>& out)
{
    const std::vector<Token>& t = frag.tokens;
    size_t main = functionDefinition(frag, "main");
    if (main >= t.size())
        return;
    size_t open = closingBracket(frag, main + 1) + 1;
    size_t close = open < t.size() ? closingBracket(frag, open) : t.size();
    if (close >= t.size() || alwaysColours(frag, open + 1, close))
        return;
    for (size_t i = 0; i < t.size(); ++i) {
        bool inMain = i > open && i < close;
        if (t[i].text == "gl_FragData" || (!inMain && t[i].text == "gl_FragColor") ||
            (inMain && (t[i].text == "return" || t[i].text == "do")))
            return;
    }
    size_t warned = t.size();
    for (size_t i = open + 1; i < close; i = statementSpan(frag, i)) {
        size_t end = statementSpan(frag, i);
        bool writes = false;
        for (size_t j = i; j < end && j < close; ++j)
            writes = writes || (t[j].text == "gl_FragColor" && writtenAt(frag, j));
        if (writes && t[i].text != "if")
            return;
        if (writes && warned >= t.size())
            warned = i;
    }
    if (warned >= t.size())
        return;
    const Token& at = t[warned];
    std::string line = "gl_FragColor = gl_Color;";
    Diagnostic d = warningAt(frag, at, say(Say::ColourOnOnePath));
    noteHere(d, say(Say::ColourOnOnePathNote, {line}),
             {Fix{at.line, 1, 1, std::string(static_cast<size_t>(at.column - 1), ' ') + line + "\n"}});
    out.push_back(d);
}

}  // namespace

std::vector<Diagnostic> pairWarnings(const Source& vert, const Source& frag)
{
    Structure v = readStructure(vert), f = readStructure(frag);
    std::vector<Diagnostic> out;
    unsetValues(vert, v, frag, f, out);
    unwrittenVaryings(vert, v, frag, f, out);
    unwrittenColour(frag, f, out);
    integerDivisions(vert, v, out);
    integerDivisions(frag, f, out);
    for (auto file : {std::make_pair(&vert, &v), std::make_pair(&frag, &f)}) {
        readsBeforeSet(*file.first, *file.second, out);
        endsWithoutReturn(*file.first, *file.second, out);
        emptyIfs(*file.first, out);
        assignmentsInConditions(*file.first, out);
    }
    untransformedPosition(vert, v, out);
    colourOnOnePath(frag, out);
    return out;
}
