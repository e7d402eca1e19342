// A link message at the declarations it names, with the note in the other file.
#include "place.h"
#include "remedy.h"
#include "spelling.h"
#include "wording.h"

#include <algorithm>

namespace {

Diagnostic linkError(const Source& file, const Token& token, const std::string& message)
{
    Diagnostic d{&file, 0, 0, Severity::Error, "cannot link: " + message, {}};
    moveTo(d, token);
    return d;
}

/* The note at the end of kolor.vert's main that gives the varying NAME of TYPE its value:
   the value that its name says, with a fix-it, or the type of value it wants. DECLARE adds
   its declaration above main too. */
void noteWriteVarying(Diagnostic& d, const Source& vert, const std::string& type, const std::string& name,
                      bool declare)
{
    const std::vector<Token>& t = vert.tokens;
    size_t main = functionDefinition(vert, "main");
    if (main == 0 || main >= t.size())
        return;
    size_t end = closingBracket(vert, closingBracket(vert, main + 1) + 1);
    if (end >= t.size())
        return;
    std::string value = valueFor(vert, readStructure(vert), type, name);
    std::string declaration = "varying " + type + " " + name + ";";
    std::vector<Fix> fix;
    if (declare)
        fix = inserting(t[main - 1].line, 1, declaration + "\n");
    if (!value.empty()) {
        std::string line = name + " = " + value + ";";
        fix.push_back(Fix{t[end].line, t[end].column, t[end].column, line + "\n"});
        noteAt(d, vert, declare ? t[main - 1] : t[end],
               declare ? say(Say::DeclareAndWrite, {declaration, line}) : say(Say::WriteItThere, {line}), fix);
    } else {
        noteAt(d, vert, declare ? t[main - 1] : t[end],
               say(declare ? Say::WriteVaryingInVertex : Say::GiveVaryingItsValue, {type, name}), fix);
    }
}

/* The function NAME that FILE declares and never defines: the one of a near name and the same
   parameters that it defines, which was meant; else the definition to write, or to copy from
   OTHER. */
void noteDefine(Diagnostic& d, const Source& file, const Source& other, const std::string& name)
{
    Structure mine = readStructure(file);
    const std::vector<Token>& t = file.tokens;
    const Function* prototype = nullptr;
    std::vector<std::string> defined;
    for (const Function& f : mine.functions) {
        if (f.name == name && f.bodyOpen >= t.size() && !prototype)
            prototype = &f;
    }
    if (!prototype)
        return;
    for (const Function& f : mine.functions) {
        if (f.bodyOpen < t.size() && f.name != name && f.parameters == prototype->parameters &&
            f.returnType == prototype->returnType)
            defined.push_back(f.name);
    }
    size_t start = declarationStart(file, prototype->token);
    size_t end = statementEnd(file, prototype->token);
    std::string header = end < t.size() ? sourceText(file, start, end) : "";
    if (header.empty())
        return;
    // Defined by the same name with other parameters: one of the two signatures was meant.
    for (const Function& f : mine.functions) {
        if (f.name != name || f.bodyOpen >= t.size())
            continue;
        std::string definition = sourceText(file, declarationStart(file, f.token), f.bodyOpen);
        if (!definition.empty())
            noteHere(d, say(Say::DefinedOtherwise, {name, std::to_string(t[f.token].line), definition,
                                                   std::to_string(t[prototype->token].line), header}));
        return;
    }
    std::vector<std::string> meant = nearestOrShortened(name, {&defined});
    if (meant.size() == 1) {
        const Function* f = functionNamed(mine, meant[0]);
        noteHere(d, say(Say::CallDefined, {meant[0], std::to_string(t[f->token].line), name,
                                           std::to_string(t[prototype->token].line)}),
                 renamingAll(file, name, meant[0]));
        return;
    }
    const Function* there = functionNamed(readStructure(other), name);
    if (there && there->bodyOpen < other.tokens.size()) {
        noteHere(d, say(Say::DefinedInOther, {other.path, header, "main"}));
        return;
    }
    noteHere(d, say(Say::DeclaredNeverDefined, {name, header + " { … }", std::to_string(t[prototype->token].line)}));
}

/* Whether FILE reads NAME, declared at token DECLARED, as a whole value anywhere (not only
   through a swizzle): then its type may be what that place needs, and is not changed on a guess. */
bool readWhole(const Source& file, const std::string& name, size_t declared)
{
    const std::vector<Token>& t = file.tokens;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i != declared && t[i].text == name && !(i + 1 < t.size() && t[i + 1].text == "."))
            return true;
    }
    return false;
}

}  // namespace

/* The value of TYPE that VERT's one assignment to the varying NAME is made of, `gl_Normal` in
   `vec4(gl_Normal, 0.0)` and `gl_Color` in `gl_Color.rgb`; the assigned value is [FROM, TO). */
std::string valueOfType(const Source& vert, const std::string& name, const std::string& type, size_t& from, size_t& to)
{
    const std::vector<Token>& t = vert.tokens;
    Structure mine = readStructure(vert);
    size_t at = t.size();
    for (size_t i = 1; i + 2 < t.size(); ++i) {
        if (t[i].text != name || t[i + 1].text != "=" || t[i - 1].text == "." || isTypeName(t[i - 1].text))
            continue;
        if (at < t.size())
            return "";
        at = i;
    }
    if (at >= t.size())
        return "";
    from = at + 2;
    to = expressionEnd(vert, from);
    if (to >= t.size() || t[to].text != ";")
        return "";
    size_t part = to;
    // `vec4(gl_Normal, 0.0)`: the vector, grown by numbers.
    if (isTypeName(t[from].text) && from + 2 < to && t[from + 1].text == "(" && closingBracket(vert, from + 1) + 1 == to)
        part = expressionEnd(vert, from + 2);
    if (part < to && typeOf(vert, mine, from + 2, part) == type)
        return sourceText(vert, from + 2, part);
    // `gl_Color.rgb`: the vector, cut.
    if (to >= from + 3 && t[to - 2].text == "." && operandBefore(vert, to - 2) == from &&
        typeOf(vert, mine, from, to - 2) == type)
        return sourceText(vert, from, to - 2);
    return "";
}

std::vector<Diagnostic> placeLinkMessage(const std::string& message, const Source& vert,
                                         const Source& frag)
{
    std::vector<Diagnostic> out;
    if (has(message, "does not write to `gl_Position'")) {
        size_t main = functionDefinition(vert, "main");
        if (main < vert.tokens.size()) {
            // Said where the line that is missing goes: before main's '}'.
            size_t close = closingBracket(vert, closingBracket(vert, main + 1) + 1);
            const Token& at = close < vert.tokens.size() ? vert.tokens[close] : vert.tokens[main];
            Diagnostic d = linkError(vert, at, message);
            if (close < vert.tokens.size())
                noteAt(d, vert, at, say(Say::WriteBeforeEnd, {"gl_Position = ftransform();"}),
                       inserting(at.line, at.column, "gl_Position = ftransform();\n"));
            out.push_back(d);
        }
        return out;
    }
    if (has(message, "lacks `main'")) {
        const Source& file = has(message, "vertex shader") ? vert : frag;
        size_t first = firstFunctionDefinition(file);
        Diagnostic d{&file, 1, 1, Severity::Error, "cannot link: " + message, {}};
        Structure structure = readStructure(file);
        const std::vector<Token>& t = file.tokens;
        if (first < t.size()) {
            moveTo(d, t[first]);
            const Function* only = structure.functions.size() == 1 ? &structure.functions[0] : nullptr;
            bool called = false;
            for (size_t i = 0; i + 1 < t.size(); ++i)
                called = called || (i != first && t[i].text == t[first].text && t[i + 1].text == "(");
            bool alone = only && only->returnType == "void" && only->parameters.empty() && !called;
            if (!nearestNames("main", {t[first].text}).empty() || alone) {
                noteHere(d, say(Say::NameItMain), replacing(file, first, first + 1, "main"));
                out.push_back(d);
                return out;
            }
        }
        // Shadertoy's entry point, which takes the colour out and the pixel's place in: main,
        // with the built-ins for both.
        for (const Function& f : structure.functions) {
            if (file.vertex || f.name != "mainImage" || f.bodyOpen >= t.size() || f.token == 0)
                continue;
            size_t close = closingBracket(file, f.token + 1);
            std::string colour, place;
            for (const Variable& v : structure.variables) {
                if (v.storage != Storage::Parameter || v.token <= f.token || v.token >= close)
                    continue;
                (v.type == "vec4" ? colour : place) = v.name;
            }
            if (close >= t.size())
                break;
            // A header over lines is said in short, and left for the learner to write.
            bool oneLine = t[close].line == t[f.token].line;
            std::vector<Fix> fix = oneLine ? replacing(file, f.token - 1, close + 1, "void main()") : std::vector<Fix>{};
            std::string uses;
            for (const auto& [name, builtin] : {std::make_pair(colour, "gl_FragColor"), std::make_pair(place, "gl_FragCoord.xy")}) {
                if (name.empty())
                    continue;
                uses += std::string(", '") + builtin + "' for '" + name + "'";
                for (const Fix& r : renamingAll(file, name, builtin)) {
                    if (r.line > t[close].line && oneLine)
                        fix.push_back(r);
                }
            }
            moveTo(d, t[f.token]);
            std::string header = oneLine ? sourceText(file, f.token - 1, close + 1) : "void mainImage(...)";
            noteHere(d, say(Say::MainImage, {header, uses}), fix);
            out.push_back(d);
            return out;
        }
        // A main written anew at the end: the colour of a function that gives one, or the
        // pass-through.
        std::string main = passThroughMain(file.vertex);
        for (const Function& f : structure.functions) {
            if (!file.vertex && f.returnType == "vec4" && f.parameters.empty() && f.bodyOpen < t.size())
                main = "void main() { gl_FragColor = " + f.name + "(); }";
        }
        int last = static_cast<int>(file.lines.size());
        noteHere(d, say(Say::AddMain, {main}), inserting(last + 1, 1, main + "\n"));
        out.push_back(d);
        return out;
    }
    if (has(message, "same shading language version")) {
        // The file with a #version of its own, or the ES one, is where the fault is said.
        const Source* files[] = {&frag, &vert};
        for (const Source* file : files) {
            const Source& other = file == &frag ? vert : frag;
            const std::vector<Token>& t = file->tokens;
            size_t v = 0;
            while (v < t.size() && t[v].text != "#version")
                ++v;
            if (v + 1 >= t.size())
                continue;
            size_t end = v + 1;
            while (end < t.size() && t[end].line == t[v].line)
                ++end;
            std::string line = sourceText(*file, v, end);
            Diagnostic d = linkError(*file, t[v], message);
            if (line.find(" es") != std::string::npos) {
                noteHere(d, say(Say::EsVersion, {line}), replacing(*file, v, end, "#version 130"));
            } else {
                std::string otherLine = "no #version, so 1.10";
                for (size_t o = 0; o + 1 < other.tokens.size(); ++o) {
                    if (other.tokens[o].text == "#version")
                        otherLine = sourceText(other, o, o + 2);
                }
                noteHere(d, say(Say::VersionsDiffer, {other.path, otherLine}));
            }
            out.push_back(d);
            return out;
        }
        return out;
    }
    if (has(message, "unresolved reference to function")) {
        // Declared and never defined: said at its first call, which is what needs the body.
        std::string name = quotedName(message);
        for (const Source* file : {&frag, &vert}) {
            const std::vector<Token>& t = file->tokens;
            for (size_t i = 1; i + 1 < t.size(); ++i) {
                if (t[i].text == name && t[i + 1].text == "(" && !isTypeName(t[i - 1].text)) {
                    Diagnostic d = linkError(*file, t[i], message);
                    noteDefine(d, *file, file == &frag ? vert : frag, name);
                    out.push_back(d);
                    return out;
                }
            }
        }
    }
    // A varying or uniform: the error where it is declared, the note in the other file.
    std::string name;
    if (has(message, "shader varying "))
        name = wordAfter(message, "shader varying ");
    else
        name = quotedName(message);
    if (name.empty())
        return out;
    bool fragmentFirst = !has(message, "uniform");
    const Source& first = fragmentFirst ? frag : vert;
    const Source& second = fragmentFirst ? vert : frag;
    size_t here = declaration(first, name), there = declaration(second, name);
    const Source* errorFile = &first;
    const Source* noteFile = &second;
    if (here == first.tokens.size()) {
        std::swap(here, there);
        std::swap(errorFile, noteFile);
    }
    if (here == errorFile->tokens.size())
        return out;
    // Types that differ are said at the types.
    bool types = has(message, "as type") && here > 0 && there > 0 && there < noteFile->tokens.size();
    // A varying's value in kolor.vert made of one of kolor.frag's type, `vec4(gl_Normal, 0.0)`
    // or `gl_Color.rgb`: kolor.vert is the file to change, its type and that value.
    size_t valueFrom = 0, valueTo = 0;
    std::string value = types && fragmentFirst ? valueOfType(vert, name, frag.tokens[declaration(frag, name) - 1].text, valueFrom, valueTo) : "";
    if (!value.empty() && errorFile != &vert) {
        std::swap(here, there);
        std::swap(errorFile, noteFile);
    }
    Diagnostic d = linkError(*errorFile, errorFile->tokens[types ? here - 1 : here], message);
    const std::vector<Token>& t = noteFile->tokens;
    if (there < t.size()) {
        std::string text = say(Say::DeclaredAs, {name, t[there - 1].text});
        if (has(message, "not written"))
            text = say(Say::DeclaredNeverWritten, {name});
        noteAt(d, *noteFile, t[types ? there - 1 : there], text);
        if (has(message, "not written") && noteFile->vertex)
            noteWriteVarying(d, *noteFile, t[there - 1].text, name, false);
        if (types && !value.empty()) {
            const Token& mine = errorFile->tokens[here - 1];
            std::vector<Fix> fix = replacing(vert, here - 1, here, t[there - 1].text);
            std::vector<Fix> given = replacing(vert, valueFrom, valueTo, value);
            fix.insert(fix.end(), given.begin(), given.end());
            std::string was = sourceText(vert, valueFrom - 2, valueTo + 1);
            noteAt(d, *errorFile, mine, say(Say::VaryingTypeOfItsValue, {"varying " + t[there - 1].text + " " + name + ";",
                                                                         name + " = " + value + ";", was}), fix);
        } else if (types && fragmentFirst && !readWhole(*errorFile, name, here)) {
            const Token& mine = errorFile->tokens[here - 1];
            noteAt(d, *errorFile, mine, say(Say::VaryingTypeGiven, {"varying " + t[there - 1].text + " " + name + ";", t[there - 1].text}),
                   replacing(*errorFile, here - 1, here, t[there - 1].text));
        } else if (types) {
            const Token& mine = errorFile->tokens[here - 1];
            noteAt(d, *errorFile, mine, say(Say::SameTypeInBoth, {t[there - 1].text, mine.text, noteFile->vertex ? "kolor.vert" : "kolor.frag",
                                                  has(message, "uniform") ? "uniform" : "varying"}));
        }
    } else if (has(message, "not written")) {
        // Of the other file's varyings, those this file does not declare: few, so that a
        // shortened name may be any part of its own.
        Structure theirs = readStructure(*noteFile);
        std::vector<std::string> varyings;
        for (const Variable& v : theirs.variables) {
            if ((v.storage == Storage::Varying || v.storage == Storage::Out) &&
                declaration(*errorFile, v.name) == errorFile->tokens.size())
                varyings.push_back(v.name);
        }
        std::vector<std::string> meant = nearestOrShortened(name, {&varyings}, false);
        const std::string& type = errorFile->tokens[here - 1].text;
        // Names that share nothing (`h`, `height`): the one varying of that type is meant.
        std::vector<std::string> sameType;
        for (const Variable& v : theirs.variables) {
            if (std::find(varyings.begin(), varyings.end(), v.name) != varyings.end() && v.type == type && !v.array)
                sameType.push_back(v.name);
        }
        if (meant.empty() && sameType.size() == 1)
            meant = sameType;
        if (meant.size() == 1) {
            size_t token = declaration(*noteFile, meant[0]);
            noteAt(d, *noteFile, t[token],
                   say(Say::MeantVarying, {meant[0], isAssigned(*noteFile, meant[0]) ? "written" : "declared"}));
            noteAt(d, *errorFile, errorFile->tokens[here], say(Say::RenameLikeOther, {meant[0], name, noteFile->vertex ? "kolor.vert" : "kolor.frag"}),
                   renamingAll(*errorFile, name, meant[0]));
        } else if (noteFile->vertex) {
            noteWriteVarying(d, *noteFile, type, name, true);
        }
    }
    out.push_back(d);
    return out;
}
