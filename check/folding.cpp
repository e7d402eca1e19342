// Errors that follow from one already said, folded into it; a call's candidates read for the
// argument that makes one of them fit.
#include <algorithm>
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
        return end == begin + 1 ? text + ".0" : "float(" + text + ")";
    if (need < have)
        return swizzled(src, begin, end, std::string(coordinate ? ".stpq" : ".xyzw").substr(0, static_cast<size_t>(need) + 1));
    if (need > have && have > 1)
        return to + "(" + text + padding(have, need) + ")";
    return "";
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

/* A call that no candidate of the driver's takes: the argument changed that makes one fit, or
   the candidates with as many arguments as were given when none does. */
void adviseCall(Diagnostic& call, const std::vector<std::string>& candidates, const Source& own)
{
    const std::vector<Token>& t = own.tokens;
    std::string called = quotedName(call.message);
    std::string name = called.substr(0, called.find('('));
    std::vector<std::pair<size_t, size_t>> arguments;
    if (calledAt(call, own, arguments) >= t.size())
        return;
    std::vector<std::string> given = parameterTypes(called);
    if (arguments.size() != given.size())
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
        if (changes < bestChanges) {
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
            const Token& first = t[arguments[i].first];
            call.notes.push_back(Note{&own, first.line, first.column,
                                      say(Say::WrongArgument, {written, name, wanted[i]}),
                                      replacing(own, arguments[i].first, arguments[i].second, written)});
            return;
        }
    }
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
                                  say(Say::ArgumentCount, {name, std::to_string(count), near[0]}), {}});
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
            adviseCall(d, call.second, own);
        if (!d.folded)
            caretAtArgument(d, call.second, own);
    }
}
