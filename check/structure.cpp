// What a shader declares and the types of its expressions, read from its tokens alone.
#include "structure.h"

#include <algorithm>
#include <initializer_list>

#include "builtins.h"

namespace {

bool oneOf(const std::string& word, std::initializer_list<const char*> words)
{
    for (const char* w : words) {
        if (word == w)
            return true;
    }
    return false;
}

// The words that may stand before a declaration's type, in whatever order. `layout` is not among
// them because it carries its own brackets, which readStructure() steps over first.
bool isQualifier(const std::string& word)
{
    return oneOf(word, {"const", "uniform", "varying", "attribute", "in", "out", "inout",
                        "centroid", "flat", "smooth", "noperspective", "invariant", "highp",
                        "mediump", "lowp"});
}

/* Whether a declaration may begin at token I: the first token of a statement or of a
   for-loop's first part. */
bool mayBeginDeclaration(const std::vector<Token>& t, size_t i)
{
    // With no token before it, the very first one is free to begin a declaration.
    if (i == 0)
        return true;
    const Token& previous = t[i - 1];
    if (previous.text == ";" || previous.text == "{" || previous.text == "}" ||
        previous.kind == TokenKind::Directive)
        return true;
    if (previous.text == "(" && i >= 2 && t[i - 2].text == "for")
        return true;
    // The last word of a #version line.
    for (size_t back = 1; back <= 3 && back <= i; ++back) {
        // At most three tokens back are looked at, and only on the previous token's line. After
        // `#version 330 core`, 'core' is at back = 1 and '#version' at back = 3.
        if (t[i - back].line != previous.line)
            break;
        // The token must stand on a later line, so that the number and profile word do not count
        // as the beginning of a declaration.
        if (t[i - back].text == "#version")
            return previous.line < t[i].line;
    }
    return false;
}

// A QUALIFIER that names no storage here, the empty one included, leaves the choice to the place:
// Global outside all braces, Local inside them.
Storage storageOf(const std::string& qualifier, bool global)
{
    if (qualifier == "uniform")
        return Storage::Uniform;
    if (qualifier == "varying")
        return Storage::Varying;
    if (qualifier == "attribute")
        return Storage::Attribute;
    if (qualifier == "in")
        return Storage::In;
    if (qualifier == "out")
        return Storage::Out;
    if (qualifier == "const")
        return Storage::Const;
    return global ? Storage::Global : Storage::Local;
}

/* After the '[' at I, the token past its ']'. */
size_t pastBrackets(const Source& s, size_t i)
{
    size_t close = closingBracket(s, i);
    // An unclosed bracket gives tokens.size(), not one past it, so callers need only their usual
    // bounds test.
    return close < s.tokens.size() ? close + 1 : close;
}

// Each parameter's type goes into F, and its name into the structure's variables. F's body must
// already be located, since the variables take their scope from it.
void readParameters(const Source& s, Structure& st, Function& f, size_t open, size_t close)
{
    const std::vector<Token>& t = s.tokens;
    size_t i = open + 1;
    while (i < close) {
        std::string qualifier;
        while (i < close && isQualifier(t[i].text))
            qualifier = t[i++].text;
        // `f()` and `f(void)` both end here with no parameters.
        if (i >= close || t[i].text == "void")
            break;
        std::string type = t[i++].text;
        f.parameters.push_back(type);
        // Only a function with a body gives variables. A prototype's bodyOpen is t.size(), so its
        // parameter names, which nothing can use, are left out; the type was counted above all the
        // same.
        if (i < close && t[i].kind == TokenKind::Identifier && f.bodyOpen < t.size())
            st.variables.push_back(Variable{t[i].text, type, Storage::Parameter, i, f.bodyClose,
                                            false, t.size()});
        // Only a comma directly inside the parameter list separates parameters, so one nested in
        // deeper brackets, as in an array's size, is passed over.
        while (i < close && !(t[i].text == "," && t[i].depth == t[open].depth + 1))
            ++i;
        ++i;
    }
}

}  // namespace

// Walks back from the name over its type and then the qualifiers: for `uniform vec3 light` with
// NAME at 'light', the result is the index of 'uniform'. A name with no known type just before it
// is its own start.
size_t declarationStart(const Source& source, size_t name)
{
    const std::vector<Token>& t = source.tokens;
    if (name == 0 || name >= t.size() || !isTypeName(t[name - 1].text))
        return name;
    size_t from = name - 1;
    while (from > 0 && isQualifier(t[from - 1].text))
        --from;
    return from;
}

// The token returned is the one that stops the statement, not one past it. From a K inside
// brackets, the search stops at the first token outside them. K must be a valid index if the loop
// is to run; otherwise the result is t.size().
size_t statementEnd(const Source& src, size_t k)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t i = k; i < t.size(); ++i) {
        if (t[i].depth < t[k].depth)
            return i;
        if (t[i].depth == t[k].depth && (t[i].text == ";" || t[i].text == "{" || t[i].text == "}"))
            return i;
    }
    return t.size();
}

// Walks back from K until the token before ends another statement or opens the block. DEPTH starts
// as K's own and falls as the walk leaves brackets, so a K deep in a call's arguments still
// reaches the beginning of the whole statement.
size_t statementStart(const Source& src, size_t k)
{
    const std::vector<Token>& t = src.tokens;
    if (k >= t.size())
        return k;
    int depth = t[k].depth;
    size_t i = k;
    while (i > 0) {
        const Token& previous = t[i - 1];
        if (previous.text == ";" || previous.text == "{" || previous.text == "}")
            break;
        // The statement of an if or a loop without braces begins after its condition.
        if (previous.text == ")" && previous.depth == depth) {
            // Finds the '(' of this ')' by equal depth, then looks at the word before it. In `if
            // (a) x = 1;` the walk from '1' stops at 'x', while in `y = f(a) + 1;` the word is 'f'
            // and the walk goes on.
            size_t open = i - 1;
            while (open > 0 && !(t[open].text == "(" && t[open].depth == depth))
                --open;
            const std::string& word = open > 0 ? t[open - 1].text : previous.text;
            if (word == "if" || word == "for" || word == "while")
                break;
        }
        // The #version line ends no statement, but no statement stands on it either.
        bool version = previous.text == "#version" || (i >= 2 && t[i - 2].text == "#version") ||
                       (i >= 3 && t[i - 3].text == "#version" && t[i - 3].line == previous.line);
        if (version && previous.line < t[i].line)
            break;
        if (previous.depth < depth) {
            // A bracket's inside belongs to the statement around it, an if's or a loop's
            // condition too.
            if (previous.text != "(" && previous.text != "[")
                break;
            // From here on, tokens are compared with the depth outside the bracket just left.
            depth = previous.depth;
        }
        --i;
    }
    return i;
}

// One pass over the tokens finds the declarations, tracking open braces to tell globals from
// locals. A function's body is not read apart: the same pass comes to its locals later. The
// indexes by name are built last, from the finished lists.
Structure readStructure(const Source& s)
{
    Structure st;
    const std::vector<Token>& t = s.tokens;
    // Each bracket's partner, found once: a file may declare thousands of locals in a block.
    std::vector<size_t> closing(t.size(), t.size()), open;
    for (size_t i = 0; i < t.size(); ++i) {
        const std::string& x = t[i].text;
        if (t[i].kind != TokenKind::Punctuation)
            continue;
        if (x == "(" || x == "[" || x == "{") {
            open.push_back(i);
        } else if ((x == ")" || x == "]" || x == "}") && !open.empty()) {
            // Closers are paired with the latest opener without comparing their kinds. A bracket
            // never closed keeps t.size() as its partner, so its scope runs to the end of the
            // file.
            closing[open.back()] = i;
            open.pop_back();
        }
    }
    // Hides the function of the same name, so that calls below use the table. pastBrackets()
    // stands outside and still calls the function itself.
    auto closingBracket = [&](const Source&, size_t at) { return at < closing.size() ? closing[at] : t.size(); };
    std::vector<size_t> braces;
    std::vector<std::string> structs;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].text == "{")
            braces.push_back(i);
        else if (t[i].text == "}" && !braces.empty())
            braces.pop_back();
        if (!mayBeginDeclaration(t, i))
            continue;
        // A structure's name counts as a type from here to the end of the file.
        if (t[i].text == "struct" && i + 1 < t.size())
            structs.push_back(t[i + 1].text);
        size_t j = i;
        std::string qualifier;
        // layout(location = 0) stands before the qualifiers of GLSL 3.30.
        if (t[j].text == "layout" && j + 1 < t.size() && t[j + 1].text == "(")
            j = closingBracket(s, j + 1) + 1;
        while (j < t.size() && isQualifier(t[j].text))
            qualifier = t[j++].text;
        // A type with nothing after it declares nothing. This also covers an unclosed layout,
        // which leaves j past the end, and makes t[j] valid after the type is taken.
        if (j + 1 >= t.size())
            continue;
        bool known = isTypeName(t[j].text);
        for (const std::string& name : structs)
            known = known || t[j].text == name;
        if (!known)
            continue;
        std::string type = t[j++].text;
        // The size may follow the type, `float[3] a`, or the name, `float a[3]`. This one applies
        // to all the names of the declaration.
        bool arrayType = t[j].text == "[";
        if (arrayType)
            j = pastBrackets(s, j);
        // Turns away expressions that begin with a type, such as `vec3(1.0)`, where a '(' follows.
        if (j >= t.size() || t[j].kind != TokenKind::Identifier)
            continue;
        // The innermost open brace decides the scope: none means the whole file, otherwise the
        // variable ends at that brace's partner.
        bool global = braces.empty();
        size_t scopeEnd = global ? t.size() : closingBracket(s, braces.back());
        // A for-loop's own variable lives to the end of the loop's body.
        if (!global && i >= 2 && t[i - 1].text == "(" && t[i - 2].text == "for") {
            size_t body = closingBracket(s, i - 1) + 1;
            size_t end = body;
            if (body < t.size() && t[body].text == "{")
                end = closingBracket(s, body);
            else
                while (end < t.size() && !(t[end].text == ";" && t[end].depth == t[i - 1].depth))
                    ++end;
            // The enclosing block still limits the loop, and the minimum also brings back an END
            // that lies past the last token when the loop's '(' is never closed.
            scopeEnd = std::min(scopeEnd, end);
        }
        if (global && j + 1 < t.size() && t[j + 1].text == "(") {
            // Both body places begin at t.size(), which marks a prototype. They are replaced only
            // when a '{' follows the parameter list.
            Function f{t[j].text, type, {}, j, t.size(), t.size()};
            size_t close = closingBracket(s, j + 1);
            if (close + 1 < t.size() && t[close + 1].text == "{") {
                f.bodyOpen = close + 1;
                f.bodyClose = closingBracket(s, close + 1);
            }
            // Must come after the body is found, because the parameters live until bodyClose.
            readParameters(s, st, f, j + 1, close);
            st.functions.push_back(f);
            continue;
        }
        // One or more names, each with its own array size and initialiser.
        while (j < t.size() && t[j].kind == TokenKind::Identifier) {
            Variable v{t[j].text, type, storageOf(qualifier, global), j, scopeEnd, arrayType,
                       t.size()};
            ++j;
            if (j < t.size() && t[j].text == "[") {
                v.array = true;
                j = pastBrackets(s, j);
            }
            if (j < t.size() && t[j].text == "=") {
                v.initialiser = j + 1;
                // Compares with the depth of the declaration's first token, so that in `vec3 a =
                // vec3(1, 2, 3), b;` the commas inside the constructor are skipped and the one
                // before 'b' ends the initialiser.
                while (j < t.size() && !(t[j].depth == t[i].depth && (t[j].text == "," || t[j].text == ";")))
                    ++j;
            }
            st.variables.push_back(v);
            if (j >= t.size() || t[j].text != ",")
                break;
            ++j;
        }
    }
    for (size_t i = 0; i < st.variables.size(); ++i) {
        st.names.push_back(st.variables[i].name);
        // Indices are kept in the order of the source, so the first is the earliest declaration.
        // They point into the list of variables, which must not be reordered or cut afterwards.
        st.byName[st.variables[i].name].push_back(i);
    }
    for (const Function& f : st.functions)
        st.names.push_back(f.name);
    return st;
}

// The pointer leads into ST's own list and is good only while that list is unchanged. Null when no
// variable of that name is in scope at AT.
const Variable* variableAt(const Structure& st, const std::string& name, size_t at)
{
    auto named = st.byName.find(name);
    if (named == st.byName.end())
        return nullptr;
    const Variable* found = nullptr;
    for (size_t index : named->second) {
        const Variable& v = st.variables[index];
        // Of the declarations whose scope holds AT, the latest begun is the innermost. With a
        // global x at token 3 and a local x at token 20 ending at 40, token 25 gives the local and
        // token 45 the global.
        if (v.token <= at && at <= v.scopeEnd && (!found || v.token > found->token))
            found = &v;
    }
    return found;
}

// The first declaration in the source, whatever its scope, for callers that have no place to ask
// about.
const Variable* anyVariable(const Structure& st, const std::string& name)
{
    auto named = st.byName.find(name);
    return named == st.byName.end() ? nullptr : &st.variables[named->second.front()];
}

// The first of that name, prototype or definition; parameters are not compared.
const Function* functionNamed(const Structure& st, const std::string& name)
{
    for (const Function& f : st.functions) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

// Strictly between the braces, so a function's name and parameter list belong to no function. A
// prototype never matches, its bodyOpen being t.size().
const Function* enclosingFunction(const Structure& st, size_t at)
{
    for (const Function& f : st.functions) {
        if (f.bodyOpen < at && at < f.bodyClose)
            return &f;
    }
    return nullptr;
}

// 1 for a scalar and the last digit for a vector: 3 for both 'vec3' and 'ivec3'. Matrices,
// structures and the unknown type "" give 0, which arithmetic() and postfix() rely on to tell them
// apart.
int componentCount(const std::string& type)
{
    if (oneOf(type, {"float", "int", "bool", "uint"}))
        return 1;
    if (type.size() == 4 && type.compare(0, 3, "vec") == 0)
        return type[3] - '0';
    if (type.size() == 5 && type[1] == 'v' && type.compare(1, 3, "vec") == 0)
        return type[4] - '0';
    return 0;
}

// Tests prefixes, so every type whose name begins with 'vec' or 'mat' counts; 'ivec3' and 'bvec2'
// do not.
bool isFloatType(const std::string& type)
{
    return type == "float" || type.compare(0, 3, "vec") == 0 || type.compare(0, 3, "mat") == 0;
}

namespace {

/* A recursive reading of one expression, its type at each level; "" where it cannot be
   told. */
struct Typer {
    const Source& s;
    const Structure& st;
    // The next token to read, and the end of the range, which is not read. Every method leaves i
    // after what it consumed; typeOf() judges by it whether the whole expression was understood.
    size_t i = 0;
    size_t end = 0;

    const Token* peek() const { return i < end ? &s.tokens[i] : nullptr; }
    bool at(const char* text) const { return i < end && s.tokens[i].text == text; }

    // The type of A op B for the arithmetic operators. An unknown side makes the result unknown,
    // so a doubt deep in an expression is passed up rather than guessed over.
    static std::string arithmetic(const std::string& a, const std::string& b)
    {
        if (a.empty() || b.empty())
            return "";
        if (a == b)
            return a;
        // These two rules ask for more than one component on the other side, so that `mat4 *
        // float` falls through to the scalar rules below and stays a mat4.
        bool aMatrix = a.compare(0, 3, "mat") == 0, bMatrix = b.compare(0, 3, "mat") == 0;
        if (aMatrix && !bMatrix && componentCount(b) > 1)
            return b;  // mat * vec
        if (bMatrix && !aMatrix && componentCount(a) > 1)
            return a;  // vec * mat
        if (componentCount(a) == 1 && componentCount(b) == 1)
            return a == "float" || b == "float" ? "float" : a;
        if (componentCount(a) == 1)
            return b;
        if (componentCount(b) == 1)
            return a;
        return "";
    }

    // The loosest level, and so the entry point. The condition's type is read only to get past it.
    std::string ternary()
    {
        std::string condition = binary(0);
        if (!at("?"))
            return condition;
        ++i;
        std::string yes = ternary();
        if (!at(":"))
            return "";
        ++i;
        std::string no = ternary();
        // Branches of different types, such as `c ? 1 : 2.0`, leave the result unknown.
        return yes == no ? yes : "";
    }

    // Precedence climbing: LEVEL 0 binds loosest, and each operand is read one level tighter. For
    // `1 + 2.0 * 3`, level 5 takes int, then level 6 reads the product as float, and the sum is
    // float. The loop groups equal operators from the left. An operator not in the table stops the
    // reading.
    std::string binary(int level)
    {
        static const std::initializer_list<const char*> levels[] = {
            {"||"}, {"^^"}, {"&&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"+", "-"},
            {"*", "/", "%"}};
        const int count = static_cast<int>(sizeof levels / sizeof levels[0]);
        if (level == count)
            return unary();
        std::string left = binary(level + 1);
        while (const Token* op = peek()) {
            if (op->kind != TokenKind::Punctuation || !oneOf(op->text, levels[level]))
                break;
            ++i;
            std::string right = binary(level + 1);
            // Levels 0 to 4 are the logical operators and comparisons; 5 and 6 compute. Adding a
            // row to the table moves this bound.
            left = level < 5 ? "bool" : arithmetic(left, right);
        }
        return left;
    }

    std::string unary()
    {
        if (at("-") || at("+") || at("++") || at("--")) {
            ++i;
            return unary();
        }
        if (at("!")) {
            ++i;
            // Read only to move past the operand; the answer is bool whatever it is.
            unary();
            return "bool";
        }
        return postfix(primary());
    }

    // The types of a call's arguments, each read by typeOf() over its own range, with "" for one
    // that cannot be told. Leaves i after the ')'.
    std::vector<std::string> arguments(size_t open)
    {
        std::vector<std::string> types;
        size_t close = closingBracket(s, open);
        size_t from = open + 1;
        for (size_t k = open + 1; k <= close && k < s.tokens.size(); ++k) {
            // The closing bracket ends the last argument as a comma ends the others. In `f(a, g(b,
            // c))` the comma between b and c is deeper, so f has two arguments.
            bool separator = k == close || (s.tokens[k].text == "," &&
                                            s.tokens[k].depth == s.tokens[open].depth + 1);
            if (!separator)
                continue;
            // False for `f()`, which has no argument between its brackets.
            if (k > from)
                types.push_back(typeOf(s, st, from, k));
            from = k + 1;
        }
        i = close < end ? close + 1 : end;
        return types;
    }

    std::string primary()
    {
        const Token* token = peek();
        if (!token)
            return "";
        ++i;
        if (token->text == "(") {
            size_t close = closingBracket(s, i - 1);
            std::string inside = close <= end ? typeOf(s, st, i, close) : "";
            i = close < end ? close + 1 : end;
            return inside;
        }
        if (token->kind == TokenKind::Number)
            return isIntLiteral(*token) ? "int" : "float";
        if (token->kind != TokenKind::Identifier)
            return "";
        const std::string& name = token->text;
        if (name == "true" || name == "false")
            return "bool";
        if (at("(")) {
            // Read before the name is looked up, even where the types go unused, because this is
            // what moves i past the call.
            std::vector<std::string> types = arguments(i);
            if (isTypeName(name))
                return name;
            // The shader's own function is preferred to a built-in of the same name.
            if (const Function* f = functionNamed(st, name))
                return f->returnType;
            return builtinReturnType(name, types);
        }
        // The variable is looked up at the name's own token, so the scope there decides. An
        // array's first index is consumed here, before postfix() can take it for a component: with
        // `vec3 a[4]`, a[1] is vec3 and a[1][0] is float.
        if (const Variable* v = variableAt(st, name, i - 1))
            return v->array && at("[") ? element(v->type) : v->type;
        if (const BuiltinVariable* b = builtinVariable(name))
            return b->array && at("[") ? element(b->type) : b->type;
        return "";
    }

    /* Past an array's index: the element's type is the declared one. */
    std::string element(const std::string& type)
    {
        i = pastBrackets(s, i);
        return type;
    }

    // Applies fields, indices and a trailing ++ or -- from left to right, each to the type the
    // last one left.
    std::string postfix(std::string type)
    {
        while (i < end) {
            const std::string& text = s.tokens[i].text;
            if (text == "." && i + 1 < end) {
                const std::string& field = s.tokens[i + 1].text;
                i += 2;
                // Known built-in fields are tried before swizzles, whose letters are not checked,
                // only counted.
                std::string member = builtinField(type, field);
                if (!member.empty()) {
                    type = member;
                } else if (componentCount(type) > 0 && field.size() <= 4) {
                    std::string base = type[0] == 'i' ? "ivec" : type[0] == 'b' ? "bvec" : "vec";
                    std::string scalar = type[0] == 'i' ? "int" : type[0] == 'b' ? "bool" : "float";
                    if (type == "int" || type == "bool")
                        scalar = type;
                    // The number of letters gives the size: on a vec4, '.x' is float and '.xyz' is
                    // vec3.
                    type = field.size() == 1 ? scalar : base + std::to_string(field.size());
                } else {
                    type = "";
                }
            } else if (text == "[") {
                i = pastBrackets(s, i);
                // An index into a matrix gives a column, and a further one a component: for a mat4
                // m, m[0] is vec4 and m[0][1] is float.
                if (type.compare(0, 3, "mat") == 0 && type.size() == 4)
                    type = "vec" + type.substr(3);
                else if (componentCount(type) > 1)
                    type = type[0] == 'i' ? "int" : type[0] == 'b' ? "bool" : "float";
            } else if (text == "++" || text == "--") {
                ++i;
            } else {
                break;
            }
        }
        return type;
    }
};

}  // namespace

// The range is FROM up to but not including TO. It calls itself, through Typer, for brackets and
// arguments.
std::string typeOf(const Source& source, const Structure& structure, size_t from, size_t to)
{
    if (from >= to || to > source.tokens.size())
        return "";
    // An assignment's value is its left side's.
    for (size_t k = from; k < to; ++k) {
        // Only an operator at the depth of the first token counts, so the type of `color.rgb *= x`
        // is that of `color.rgb`.
        const std::string& text = source.tokens[k].text;
        if (source.tokens[k].depth == source.tokens[from].depth &&
            (text == "=" || text == "+=" || text == "-=" || text == "*=" || text == "/="))
            return typeOf(source, structure, from, k);
    }
    // Filled in the order of the fields, so reordering them in Typer would change what this sets.
    Typer typer{source, structure, from, to};
    std::string type = typer.ternary();
    // Tokens left over mean that something was not understood, and a type read from the beginning
    // alone could mislead.
    return typer.i == to ? type : "";
}

namespace {

/* Token I of a name followed, past swizzles and indices, by the token that comes next. */
size_t pastSelectors(const Source& src, size_t i)
{
    const std::vector<Token>& t = src.tokens;
    size_t j = i + 1;
    while (j < t.size() && (t[j].text == "." || t[j].text == "[")) {
        // A '.' is passed together with its field, an index with everything in its brackets. The
        // result may lie past the last token, so callers test it before use.
        j = t[j].text == "." ? j + 2 : closingBracket(src, j) + 1;
    }
    return j;
}

bool isAssignment(const std::string& text)
{
    return oneOf(text, {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="});
}

}  // namespace

// Judges one use of a name by the tokens around it. Selectors are passed first, so `color.rgb = x`
// and `a[2] += y` count as writing color and a.
bool writtenAt(const Source& src, size_t i)
{
    const std::vector<Token>& t = src.tokens;
    size_t j = pastSelectors(src, i);
    if (j < t.size() && (isAssignment(t[j].text) || t[j].text == "++" || t[j].text == "--"))
        return true;
    if (i > 0 && (t[i - 1].text == "++" || t[i - 1].text == "--"))
        return true;
    // An out or inout argument of the learner's own function: not of a constructor's or a
    // built-in's, which only read theirs.
    if (!(i > 0 && (t[i - 1].text == "(" || t[i - 1].text == ",") && j < t.size() &&
          (t[j].text == "," || t[j].text == ")") && t[i].depth > 0))
        return false;
    // `if (x)` and `while (x)` read their condition.
    size_t open = enclosingParenthesis(src, i);
    // The word before the '(' tells whose bracket it is. Testing for 0 first keeps open - 1 a
    // valid index. A name that is no type, built-in or listed keyword is taken as a function that
    // may write its argument, without a look at its parameters.
    return open == 0 || !(isTypeName(t[open - 1].text) || isBuiltin(t[open - 1].text) ||
                          oneOf(t[open - 1].text, {"if", "while", "for", "return"}));
}

// Goes by name alone, across all scopes. An initialiser counts, as the name in `float x = 1.0` is
// followed by '='.
bool isAssigned(const Source& src, const std::string& name)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].text == name && t[i].kind == TokenKind::Identifier && writtenAt(src, i))
            return true;
    }
    return false;
}

bool isRead(const Source& src, const std::string& name)
{
    const std::vector<Token>& t = src.tokens;
    // Begins at 1 because the token before is always looked at; a name straight after its type is
    // a declaration and no read.
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i].text != name || t[i].kind != TokenKind::Identifier || isTypeName(t[i - 1].text))
            continue;
        size_t j = pastSelectors(src, i);
        // A plain '=' replaces the value without reading it, while `x += 1` and `x++` need the old
        // one and count as reads.
        if (j < t.size() && t[j].text == "=")
            continue;
        return true;
    }
    return false;
}
