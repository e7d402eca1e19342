// The warnings for a pair that builds but draws what the learner did not mean: values that
// kolory never sets, and values that are undefined.
#include <algorithm>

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
        noteAt(d, file, token, say(Say::UniformNeverSetNote, {var.type, var.name}));
        out.push_back(d);
    }
    for (const auto& a : attributes) {
        const Source& file = *a.first;
        const Token& token = file.tokens[a.second->token];
        Diagnostic d = warningAt(file, token, say(Say::AttributeNeverFed, {a.second->name}));
        noteAt(d, file, token, say(Say::AttributeNeverFedNote));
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

/* A fragment shader that never writes its colour. */
void unwrittenColour(const Source& frag, std::vector<Diagnostic>& out)
{
    if (isAssigned(frag, "gl_FragColor") || isAssigned(frag, "gl_FragData") || glslVersion(frag) >= 130)
        return;
    size_t main = functionDefinition(frag, "main");
    if (main >= frag.tokens.size())
        return;
    Diagnostic d = warningAt(frag, frag.tokens[main], say(Say::FragColorNeverWritten));
    size_t end = endOfMain(frag);
    if (end < frag.tokens.size())
        noteAt(d, frag, frag.tokens[end], say(Say::FragColorNeverWrittenNote));
    out.push_back(d);
}

/* What the fragment shader reads that the vertex shader never writes. */
void unwrittenVaryings(const Source& vert, const Structure& v, const Source& frag,
                       const Structure& f, std::vector<Diagnostic>& out)
{
    size_t main = endOfMain(vert);
    for (const Variable& var : f.variables) {
        if (var.storage != Storage::Varying && var.storage != Storage::In)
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

/* `float(1 / 2)`: an int division whose result becomes a float, and so loses its fraction. */
void integerDivisions(const Source& src, const Structure& st, std::vector<Diagnostic>& out)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t p = 1; p + 1 < t.size(); ++p) {
        if (t[p].text != "/" || t[p].kind != TokenKind::Punctuation)
            continue;
        // The innermost bracket around it, which must be a float's or a vector's constructor.
        size_t open = p;
        while (open > 0 && !(t[open].text == "(" && t[open].depth == t[p].depth - 1))
            --open;
        if (open == 0 || t[open].text != "(" ||
            !(t[open - 1].text == "float" || t[open - 1].text.compare(0, 3, "vec") == 0))
            continue;
        size_t close = closingBracket(src, open);
        size_t left = p, right = p + 1;
        while (left > open + 1 && (t[left - 1].kind == TokenKind::Identifier || t[left - 1].kind == TokenKind::Number))
            --left;
        while (right < close && (t[right].kind == TokenKind::Identifier || t[right].kind == TokenKind::Number))
            ++right;
        if (left != p - 1 || right != p + 2)
            continue;
        if (typeOf(src, st, p - 1, p) != "int" || typeOf(src, st, p + 1, p + 2) != "int")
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

}  // namespace

std::vector<Diagnostic> pairWarnings(const Source& vert, const Source& frag)
{
    Structure v = readStructure(vert), f = readStructure(frag);
    std::vector<Diagnostic> out;
    unsetValues(vert, v, frag, f, out);
    unwrittenVaryings(vert, v, frag, f, out);
    unwrittenColour(frag, out);
    integerDivisions(vert, v, out);
    integerDivisions(frag, f, out);
    return out;
}
