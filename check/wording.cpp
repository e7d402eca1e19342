// Every sentence that the checker adds to the driver's, in one table.
#include "wording.h"

#include <vector>

namespace {

// One row of the table: a key and the sentence template it stands for. say() compares the key with
// the one it is asked for, then fills the numbered places %1 to %9 of the template from the
// caller's words. The type is a plain aggregate, so a row can be written as {key, "text"} with no
// constructor; giving members default values as well keeps it an aggregate from C++14 on. The
// order of the two members is the order of the values in each row, so swapping them would break
// the whole table.
struct Sentence {
    // The key that say() looks for. The rows below all name theirs, so the default comes into play
    // only for a row written with empty braces. Such a row would carry the value-initialised key
    // and answer for whatever Say equals that value, so give a new row its key explicitly.
    Say what{};
    // The template, held as a bare pointer and not owned. The rows point it at string literals,
    // which live as long as the program, so nothing has to be freed and say() may keep the pointer
    // after its search. The default is an empty string and not a null pointer because say() reads
    // through the pointer without testing it: a row without text then gives an empty sentence,
    // where a null would be dereferenced. A text built at run time could not stand here unless its
    // storage outlived each call.
    const char* text = "";
};

// Rows are found by key, so their order is free and a new one may go anywhere. A number in a
// template is a position in the caller's list, not the order of reading: ToMatch puts %2 before
// %1. Renumbering a template therefore means changing its callers too. Adjacent literals are
// joined with nothing between them, so the blank at a break must be written inside one piece, as
// in "which " before "GLSL". The texts also state facts as fixed words, such as the 400 x 400
// window and the names kolor.vert and kolor.frag; nothing here keeps them in step if those change.
const Sentence sentences[] = {
    {Say::ByteOrderMark, "the file begins with a UTF-8 byte order mark (bytes EF BB BF), which "
                         "GLSL does not allow: save it without one"},
    {Say::EmptyFile, "the file is empty: a shader needs at least its main, as '%1'"},
    {Say::OnlyComments, "the file holds only blanks and comments: a shader needs at least its "
                        "main, as '%1'"},
    {Say::CallsItself, "'%1' calls itself here"},
    {Say::ToMatch, "write '%2' where the error stands, to match this '%1'"},
    {Say::CloseBlockBefore, "write '}' here, where the indentation of the block ends, to close the '{' of line %1"},
    {Say::OpeningLeftOut, "write '(' here, after '%1'"},
    {Say::VoidCalledAlone, "'%1' returns nothing (it is void) and gives its result through '%3': write '%2' as a statement of its own, then use '%3'"},
    {Say::VoidHasNoValue, "'%1' returns nothing (it is void), so its call has no value to use"},
    {Say::VoidGivenType, "'%1' returns nothing (it is void): write '%2 %1(' where it is defined, and return a %2 from it"},
    {Say::CloseCallHere, "write ')' here, to close '%1(' after the %2 arguments it takes"},
    {Say::CloseInnerCall, "write ')' here, to close '%1(': the arguments after it are for '%2'"},
    {Say::RenameDeclaration, "write '%1' here, the name that the lines below use"},
    {Say::BlockNotClosed, "the block that '{' opens on line %1 is never closed"},
    {Say::CloseAtEnd, "write '%2' at the end to close this '%1'"},
    {Say::ClosesEarly, "this '}' closes the '{' of line %1 before the lines below it: leave it out"},
    {Say::CommentNeverClosed, "this comment is never closed: write '*/' where it ends"},
    {Say::CommentCloseBefore, "the comment that '/*' opens on line %1 is never closed: write '*/' here, before the code of line %2"},
    {Say::CommentOpensHere, "the comment that opens here runs to the end of the file"},
    {Say::NonAsciiName, "GLSL names are ASCII letters, digits and '_' only: write '%1'"},
    {Say::NoPrecision, "GLSL before 1.30 has no 'precision', which is OpenGL ES's: leave the "
                       "line out"},
    {Say::VersionIsANumber, "the version is a whole number: write '#version %1'"},
    {Say::NoInclude, "GLSL has no '#include', and kolory hands the driver each file alone: "
                     "paste the text of %1 in place of this line"},
    {Say::UnknownTypeName, "'%1' is not a type"},
    {Say::MeantType, "write '%1', the name that GLSL gives this type"},
    {Say::VectorTypes, "a vector of floats is written 'vec2', 'vec3' or 'vec4', by its number of components"},
    {Say::WriteHere, "write '%1' here"},
    {Say::FunctionInsideFunction, "'%1' is defined inside '%2': GLSL has no functions inside "
                                  "functions"},
    {Say::MoveFunctionUp, "move the definition of '%1'%3 above 'void %2()'"},
    {Say::ReservedWord, "'%1' is a word that GLSL keeps for itself: give it another name, "
                        "such as '%1_'"},
    {Say::MacroEndsInSemicolon, "the #define of '%1' ends in ';', which comes with it wherever "
                                "it stands: leave the ';' out"},
    {Say::MacroUnclosed, "the #define of '%1' leaves a '(' open, and every use of it with it: write '%2' at the end of its line"},
    {Say::ParenthesisClosesEarly, "this ')' closes the '(' of column %1 before the rest of it, and the statement has one ')' too many: leave it out"},
    {Say::AssignedInCondition, "'=' gives '%1' a value here, and the %2 tests that value, not a comparison"},
    {Say::PositionUntransformed, "gl_Position is given the vertex as the teapot's model has it, through "
                                 "no matrix: the teapot is not drawn where the camera sees it, and does not turn"},
    {Say::PositionModelViewOnly, "gl_Position is given the vertex through the modelview matrix alone, "
                                 "with no projection: the teapot is not drawn where the camera sees it"},
    {Say::PositionUntransformedNote, "write '%1' (or 'gl_Position = ftransform();')"},
    {Say::ColourOnOnePath, "gl_FragColor is written only on some paths through this 'if', and on the "
                           "others its value is undefined: it can differ on every run"},
    {Say::ColourOnOnePathNote, "write '%1' before the 'if', the colour where no branch gives one"},
    {Say::CompoundBeforeSet, "'%1' is read here before it is given a value: its value is then undefined"},
    {Say::SetInOneBranch, "'%1' is given a value only in the branch of line %2, and is read here also when that branch does not run: its value is then undefined"},
    {Say::EndsWithoutReturn, "'%1' can reach its end without returning a %2: its value is then undefined"},
    {Say::EndsWithoutReturnNote, "write '%1' (or the value meant) before its end"},
    {Say::EmptyBranch, "this ';' is the whole statement of the %1, so the statement after it does not depend on it"},
    {Say::EmptyBranchNote, "leave out the ';' after the %1's brackets"},
    {Say::MacroUsedHere, "'%1' is used here"},
    {Say::IntToFloat, "write '%1': GLSL 1.10 does not turn an int into a float"},
    {Say::IntToFloatInCall, "write '%1': %2 takes floats in GLSL %3"},
    {Say::IntToFloatInOwnCall, "write '%1': %2 takes a %3 there, and GLSL 1.10 does not turn "
                               "an int into a float"},
    {Say::ToVec4, "write 'vec4(%1, 1.0)' to make it a vec4, with an alpha of 1.0"},
    {Say::ToVec4Direction, "write 'vec4(%1, 0.0)' to make it a vec4: a direction's w is 0.0"},
    {Say::ToVec4Point, "write 'vec4(%1, 1.0)' to make it a vec4: a point's w is 1.0"},
    {Say::GreyColour, "write '%1', the grey of %2, opaque: 'vec4(%2)' would make its alpha %2 too"},
    {Say::FirstComponents, "write '%1' to take the %2 that the %3 begins with"},
    {Say::DotOfProduct, "write '%1': '%3' of two %2 is a %2, each component multiplied; the one number "
                        "they make together is their dot product"},
    {Say::FirstComponentsOr, "write '%1' (or '%4') to take the %2 that the %3 begins with"},
    {Say::FirstComponentsInside, "write '%1' inside the %4, to take the %2 that the %3 begins with: cut after the %4, its result differs"},
    {Say::ConstructorFill, "a %1 needs %2 components and these give %3: write '%4'"},
    {Say::NoModulo, "GLSL 1.10 and 1.20 have no '%': write 'mod(a, b)', which takes floats"},
    {Say::InOutInFragment, "GLSL 1.10 and 1.20 write the colour to gl_FragColor; or put "
                           "'#version 130' on the first line, which has 'out'"},
    {Say::FragColorForOut, "GLSL 1.10 and 1.20 write the colour to gl_FragColor: write "
                           "'gl_FragColor' for '%1', and leave out '%2'; or put '#version 130' on "
                           "the first line, which has 'out'"},
    {Say::InOutWord, "GLSL 1.10 and 1.20 say '%1' here; or put '#version 130' on the first line, "
                     "which has '%2'"},
    {Say::Version120Here, "write '#version 120' here: GLSL 1.20 has it"},
    {Say::Version120First, "put '#version 120' on the first line: GLSL 1.20 has it"},
    {Say::LookupBySampler, "did you mean '%1'? GLSL 1.10 names each lookup after its sampler's "
                           "type, here a %2"},
    {Say::DidYouMean, "did you mean %1?"},
    {Say::DeclareWhereGiven, "'%1' is declared nowhere: declare it where it is first given its "
                             "value, as '%2'"},
    {Say::FieldsThere, "%1 has no field '%2': write %3"},
    {Say::LightDirectionFromPlace, " (its place, a vec4, which is the direction to a light that stands far away, as light 0 does)"},
    {Say::DeclaredInOther, "did you mean %1? %2 writes it: write %1 here, and declare '%3' "
                           "above '%4' as well"},
    {Say::DeclareLikeOther, "%1 declares it: write '%2' in this file as well, above '%3'"},
    {Say::TypeLikeOther, "%1 passes it as a %2: write '%2' here, as '%3'"},
    {Say::OtherStageBuiltin, "'%1' is the %2 shader's: the %3 shader has none"},
    {Say::FragCoordInWindow, "kolor.vert has no pixel yet, but the vertex's own place in the "
                             "400 x 400 window: write '%1' for '%2'"},
    {Say::FragCoordAsVertex, "kolor.vert has no pixel yet, only the vertex: write '%1' for its "
                             "place in the model, or '%2' for it after the transform"},
    {Say::FragCoordAsTransformed, "kolor.vert has no pixel yet, only the vertex: write '%1' for "
                                  "its place after the transform, or '%2' for it in the model"},
    {Say::PassInVarying, "pass it from the vertex shader in a varying: 'varying %1 %2;' in both "
                         "files, and '%2 = %3;' in kolor.vert's main"},
    {Say::PositionWrittenThere, "kolor.vert writes the vertex's position, and kolor.frag only its "
                                "colour: leave out '%1'"},
    {Say::PositionToVertex, "the vertex's position is kolor.vert's to write: move '%1' to "
                            "kolor.vert's main"},
    {Say::MoveToFragment, "only kolor.frag has it: write '%1' in kolor.frag's main instead"},
    {Say::MoveToVertex, "kolor.frag only reads '%1', which kolor.vert writes: move '%2' into "
                        "kolor.vert's main"},
    {Say::VaryingWrittenFrom, "did you mean '%1'? kolor.vert writes it from '%2'"},
    {Say::DefinedBelow, "'%1' is defined below its use, and GLSL needs it declared before: "
                        "write the prototype '%2;' above '%3', or move the definition up"},
    {Say::DefinedInOther, "%1 defines it, and each file has functions of its own: copy the "
                          "definition of '%2' above '%3'"},
    {Say::CallDefined, "'%1' is defined on line %2 with the same parameters, and '%3' is defined "
                       "nowhere: write '%1' for '%3' here and in its declaration of line %4"},
    {Say::DefinedOtherwise, "'%1' is defined on line %2 as '%3', and declared on line %4 as '%5', "
                            "another function: write the two alike, '%5' for '%3' on line %2, or "
                            "'%3;' for the declaration and a call that fits it"},
    {Say::DeclaredNeverDefined, "'%1' is declared on line %3 and defined nowhere, and a function "
                                "called needs its body: write it out, as '%2', in place of that "
                                "declaration"},
    {Say::DefinedHere, "'%1' is defined here"},
    {Say::ReadOnlyColour, "gl_Color is the colour that comes in; the colour passed on to the "
                          "fragment shader is written to gl_FrontColor: write 'gl_FrontColor'"},
    {Say::ReadOnlyFragmentColour, "gl_Color is the colour that comes in; the fragment's colour "
                                  "is written to gl_FragColor: write 'gl_FragColor'"},
    {Say::ReadOnlyInput, "'%1' is an input, which a shader only reads: copy it into a variable "
                         "of its own at the start of '%3', as '%2', and change and read '%4' there"},
    {Say::ReadOnlyUniform, "'%1' is a uniform, which a shader only reads: copy it into a "
                           "variable of its own at the start of '%3', as '%2', and change and "
                           "read '%4' there"},
    {Say::WriteFragDepth, "gl_FragCoord is where the fragment is, which a shader only reads; "
                          "its depth is written to gl_FragDepth: write '%1'"},
    {Say::DropQualifier, "the '%1' of line %4 keeps it from changing: drop it, and write '%2' for "
                         "'%3'"},
    {Say::AssignInCondition, "'=' gives '%1' a value; to compare, write '=='"},
    {Say::CompareVectors, "'%1' compares numbers only: for vectors write '%2', true when it holds for every component, or '%3', true when it holds for one"},
    {Say::SwizzleMixesSets, "a swizzle takes its letters from one set, rgba, xyzw or stpq: "
                            "write '%1'%2"},
    {Say::SwizzlePastEnd, "a %1 has %2 components, %3, so '%4' goes past its end%5"},
    {Say::OpaqueAlpha, "write '%1': a colour with no alpha is opaque, 1.0"},
    {Say::DirectionW, "write '%1': a direction's w is 0.0, so that a matrix turns it and moves it not"},
    {Say::PointW, "write '%1': a point's w is 1.0"},
    {Say::SwizzleTooLong, "a swizzle takes four letters at most: write '%1'"},
    {Say::FloatHasNoComponents, "a float has no components, so '%1' takes none of it: write '%2'%3"},
    {Say::CoreProfile, "'%1' is the core profile, which has none of the compatibility built-ins "
                       "used here: %2"},
    {Say::CoreProfileRemedy, "write '#version %1 compatibility' (kolory's context has them), or "
                             "'#version 120'"},
    {Say::NameItMain, "name it 'main'"},
    {Say::MainImage, "kolory runs main, and Shadertoy's 'mainImage' is never called: write "
                     "'void main()' for '%1'%2"},
    {Say::NoTime, "kolory gives no time, and the teapot turns on its own: declare '%1' above "
                  "the function that uses it (or another value)"},
    {Say::WindowSize, "kolory gives no window size, and its window is 400 x 400: write '%1' for '%2'"},
    {Say::NoMouse, "kolory reads no mouse: write '%1' for '%2'"},
    {Say::ShadertoyName, "'%2' is Shadertoy's: write '%1', the built-in that kolory gives"},
    {Say::AddMain, "a shader begins at its main: add '%1' at the end"},
    {Say::DeclareAndWrite, "kolor.vert must declare it and give it a value: write '%1' above its "
                           "main, and '%2' in it"},
    {Say::GiveVaryingItsValue, "give it its %1 value in kolor.vert's main, as '%2 = ...;'"},
    {Say::DeclaredAs, "'%1' is declared here as %2"},
    {Say::VaryingTypeOfItsValue, "a varying has one type in both files: write '%1' here, and '%2' for '%3'"},
    {Say::VaryingTypeGiven, "a varying has one type in both files: write '%1' here, the %2 that kolor.vert gives it"},
    {Say::SameTypeInBoth, "a %4 has one type in both files: write '%1' here, or '%2' in %3, whichever the value is"},
    {Say::DeclaredNeverWritten, "'%1' is declared here, and never written"},
    {Say::RenameLikeOther, "a varying has one name in both files: write '%1' for '%2' here and "
                           "where it is used, the name %3 gives it"},
    {Say::MeantVarying, "'%1' is %2 here; did you mean it?"},
    {Say::WriteVaryingInVertex, "kolor.vert must declare it and give it a value: write "
                                "'varying %1 %2;' above its main, and '%2 = ...;' in it"},
    {Say::UniformNeverSet, "kolory sets no uniform of its own, so '%1' is always 0"},
    {Say::UniformNeverSetNote, "use a constant instead: write '%1'%2, or the "
                               "built-in state that kolory sets (gl_ModelViewMatrix, "
                               "gl_LightSource[0], gl_FrontMaterial, ...)"},
    {Say::MatricesAsUniforms, "the matrices are uniforms here, as the modern tutorials have "
                              "them, and kolory sets no uniform of its own: %1 are all zero, "
                              "so every vertex lands on one point and the picture stays white"},
    {Say::MatricesAsUniformsNote, "use the matrices that kolory sets: 'gl_Position = "
                                  "gl_ModelViewProjectionMatrix * gl_Vertex;' (or "
                                  "'ftransform()'), gl_ModelViewMatrix, gl_ProjectionMatrix, "
                                  "gl_NormalMatrix%1"},
    {Say::SamplerUnbound, "kolory binds no texture, so '%1' reads zero: black, (0, 0, 0, 1) in "
                          "Mesa"},
    {Say::SamplerUnboundNote, "compute the colour instead, from gl_TexCoord, the position or "
                              "the normal"},
    {Say::VaryingNeverWritten, "kolor.vert never writes '%1', so its value here is undefined: "
                               "it can differ on every run"},
    {Say::BuiltinVaryingNeverWritten, "kolor.vert never writes %1, so '%2' is undefined here: "
                                      "it can differ on every run"},
    {Say::WriteItThere, "write '%1' in kolor.vert's main"},
    {Say::WriteBeforeEnd, "write '%1' here, before main's '}'"},
    {Say::AttributeNeverFed, "kolory feeds no attribute of its own, so '%1' is always 0"},
    {Say::AttributeNeverFedNote, "use the built-in attributes that kolory feeds: gl_Vertex, "
                                 "gl_Normal, gl_Color, gl_MultiTexCoord0"},
    {Say::AttributeFor, "kolory feeds no attribute of its own, but the built-in ones: write '%1' "
                        "for '%2', and leave out '%3'"},
    {Say::FedAttributeFor, "write '%1' for '%2', the built-in that kolory feeds, and leave out '%3'"},
    {Say::IntegerDivision, "'%1' divides two ints, and an int division drops the fraction"},
    {Say::IntegerDivisionNote, "write '%1' to divide as floats"},
    {Say::GiveItAValue, "give '%1' a value where it is declared, as '%2 %1 = %3;'"},
    {Say::Candidates, "the driver's candidates: %1"},
    {Say::WrongArgument, "write '%1': %2 takes a %3 there"},
    {Say::ArgumentCount, "%1 takes %2 here: write '%3'"},
    {Say::ArgumentCountDeclare, "%1 takes %2 here: write '%3', and declare '%4' above main"},
    {Say::ArgumentCountSignature, "%1 takes %2 here: %3"},
    {Say::ArgumentOrder, "%1 takes %2, in this order: write '%3'"},
    {Say::VectorSizes, "the operands are a %1 and a %2: write '%3'"},
    {Say::DeclaredInBlock, "'%1' is declared inside the block that ends at line %2, and lives "
                           "only there: write '%3' before the block, and give it its value there"},
    {Say::DeclaredInStatement, "'%1' is declared inside the '%2' of line %3, and lives only there: "
                               "write '%4' before that '%2', and give it its value inside"},
    {Say::DeclaredBelowUse, "'%1' is declared below its first use: declare it before, as "
                            "'%2 %1;'"},
    {Say::LocalOfAnother, "'%1' is a variable of '%2', and lives only there: declare it in '%3' "
                          "too, as '%4'"},
    {Say::LocalOfAnotherAlone, "'%1' is a variable of '%2', and lives only there: declare it in "
                               "'%3' too, as '%4', and give it its value"},
    {Say::MoveAboveUse, "'%3' is declared below its first use: move '%1' above line %2"},
    {Say::MoveAbove, "it is declared below: move '%1' above '%2'"},
    {Say::Redeclared, "'%1' is declared here already: write '%2' to give it a new value"},
    {Say::DeclaredTwice, "'%1' is declared here already: leave out the second '%2'"},
    {Say::NotBool, "a condition is a bool, and GLSL does not take a number for one: write '%1'"},
    {Say::AttributeInFragment, "the fragment shader takes its values in varyings: write "
                               "'varying' here, and declare it so in kolor.vert too"},
    {Say::AttributeInFragmentVarying, "the fragment shader takes its values in varyings: write "
                                      "'varying' here, as kolor.vert declares '%1'"},
    {Say::AttributeInFragmentWrite, "the fragment shader takes its values in varyings: write "
                                    "'varying' here, and in kolor.vert declare '%1' above main "
                                    "and write '%2' in it"},
    {Say::RedefinedFunction, "leave out this second '%1' (lines %2), or give it a name of its own, "
                             "as '%3', where the calls that mean it say so too"},
    {Say::PassALocal, "an '%1' parameter writes its value back, so it takes a variable: pass a "
                      "local, as '%2'"},
    {Say::PassTheVariable, "an '%1' parameter writes its value back, so it takes a variable: "
                           "write '%2' for '%3'"},
    {Say::SamplerIsUniform, "a sampler is a uniform of the file: declare it above main, as '%1'"},
    {Say::VaryingAtGlobalScope, "declare it above main, as 'varying %1 %2;', in both files"},
    {Say::FloatSuffix, "write '%1': GLSL 1.10 has no 'f' after a number (1.20 has)"},
    {Say::VersionsDiffer, "%1 says '%2': write the same #version in both files"},
    {Say::EsVersion, "'%1' is OpenGL ES's GLSL, and kolory's context is desktop OpenGL: write "
                     "'#version 130' in both files, or leave the line out for GLSL 1.10"},
    {Say::ReturnTypeMissing, "a function begins with the type it returns: write '%1 %2'"},
    {Say::PrototypeSemicolon, "the ';' after '%1' makes it a declaration with no body: leave "
                              "the ';' out"},
    {Say::ClosesNothing, "this '%1' closes nothing: leave it out"},
    {Say::IntToBool, "write '%1': GLSL does not turn an int into a bool"},
    {Say::DiscardInFragment, "only the fragment shader can discard: write '%1' in kolor.frag's "
                             "main instead"},
    {Say::DiscardInVertex, "only the fragment shader can discard: move the test to kolor.frag"},
    {Say::OneMain, "a shader has one main: leave out this second '%4' and its body, lines %1 to "
                   "%2, or rename it, writing '%3' for '%4'"},
    {Say::OneMainEmptyFirst, "a shader has one main, and the first does nothing: leave out its "
                             "'%3' and body, lines %1 to %2"},
    {Say::OneOutput, "a fragment shader writes its colour to gl_FragColor or to gl_FragData, "
                     "never to both: leave out '%2' of line %3, and keep '%4' of line %5"},
    {Say::DefinedBefore, "'%1' is defined here first: a function is defined once"},
    {Say::IntIndex, "write '%1': an index is an int"},
    {Say::MissingReturn, "write 'return %1;' to return its value"},
    {Say::EndWithReturn, "end it with 'return ...;', the %1 value it gives"},
    {Say::ReturnIt, "write '%1' at its end, if '%2' is the value it gives"},
    {Say::ConstWithValue, "a const takes its value where it is declared: write 'const %1 %2 = %3;', "
                          "and leave out '%4'"},
    {Say::ConstInitialise, "give it its value where it is declared, as 'const %1 %2 = %3;' (or "
                           "the value it stands for), or leave out 'const'"},
    {Say::LayoutFor, "'layout' is GLSL 3.30's, and kolory feeds no attribute of its own: write "
                     "'%1' for '%2', and leave out '%3'"},
    {Say::Layout, "'layout' is GLSL 3.30's, and kolory feeds no attribute of its own: use "
                  "gl_Vertex, gl_Normal, gl_Color and gl_MultiTexCoord0"},
    {Say::MissingComma, "write ',' here, between the arguments"},
    {Say::VersionNeeded, "write '#version %1' here: GLSL %2 has it"},
    {Say::VersionNeededFirst, "put '#version %1' on the first line: GLSL %2 has it"},
    {Say::LaterKeyword, "'%1' is GLSL 1.30's: put '#version 130' on the first line%2"},
    {Say::CallIt, "%1 is a function: write '%1()'"},
    {Say::MainSignature, "main takes nothing and returns nothing: write 'void main()'"},
    {Say::ReturnNothing, "main returns nothing: write 'return;', or leave the line out"},
    {Say::ReturnToOutput, "main returns nothing, and what the shader gives is written to %2: write '%1'"},
    {Say::VoidFunctionReturns, "'%1' is declared void, which returns nothing: declare it '%2'"},
    {Say::ReturnComputed, "write '%1': %2 returns a %3, the one it computes here and leaves unread"},
    {Say::TooManyScalars, "a %1 takes %2 components and these give %3: leave out the last %4%5"},
    {Say::VersionFirstLine, "move it to the first line: only blanks and comments may stand "
                            "before it"},
    {Say::FromBool, "write '%1': GLSL does not turn a bool into a %2"},
    {Say::DeclareSampler, "a texture is read through a sampler: declare it above main, as '%1'"},
    {Say::IntFromFloat, "write 'int(%1)' to drop the fraction, or declare '%2' a float"},
    {Say::ListInitialiser, "GLSL 1.10 has no '{...}' lists: write '%1' and put '#version 120' "
                           "on the first line"},
    {Say::ListForConstructor, "GLSL has no '{...}' lists: write '%1'"},
    {Say::ConstCall, "in GLSL 1.10 a const takes no function's value: leave out 'const', or "
                     "put '#version 120' on the first line"},
    {Say::GlobalNotVarying, "'%1' is this file's own variable, and %2's is another one: write "
                            "'varying %3 %1;' in both files to pass it"},
    {Say::FragColorNeverWritten, "kolor.frag never writes %1, so the teapot's colour "
                                 "is undefined: it can differ on every run"},
    {Say::FragColorNeverWrittenNote, "write '%1 = ...;' in its main"},
    {Say::AtGlobalScope, "declare it above main, as '%1 %2 %3;'"},
    {Say::InvalidCharacter, "'%1' is no character of GLSL: leave it out"},
    {Say::NoStrings, "GLSL has no strings: a colour is a vec4, as 'vec4(1.0, 0.0, 0.0, 1.0)'"},
    {Say::LengthOfVector, "GLSL 1.10 has no methods, and a later GLSL's '.length()' counts a vector's components: write '%1' for its length"},
    {Say::NoStringCall, "GLSL has no '%1' and no strings: a shader prints nothing, so leave the call out"},
    {Say::ColonForSemicolon, "write ';' in place of '%1'"},
    {Say::NameMissing, "a declaration names what it declares: write '%1 x = ...;'"},
    {Say::MacroArguments, "'%1' is defined here with %2"},
    {Say::ElseIf, "write 'else if'"},
    {Say::ConditionInBrackets, "the condition of '%1' stands in brackets: write '%2'"},
    {Say::CloseIf, "end it with '#endif'"},
    {Say::NoPowerOperator, "'^' is no power in GLSL: write '%1'"},
    {Say::NormalMatrix, "a normal is turned by gl_NormalMatrix, a mat3: write 'gl_NormalMatrix * gl_Normal'"},
    {Say::PositionMatrix, "a %1 turns a vector of its size, and gl_Position is a vec4 in clip space: write '%2'"},
    {Say::NoSuchOperator, "'%1' is no operator of GLSL: write '+', '-', '*' or '/'"},
    {Say::FilesSwapped, "%1 holds a %2 shader, and %3 the other: swap the two files' texts"},
    {Say::EqualsToAssign, "'==' compares; a declaration gives its value with '=': write '='"},
    {Say::ForParts, "a for's three parts are parted by ';': write ';' for each ','"},
    {Say::OperatorMissing, "an operator is left out between '%1' and '%2': write one, as '*'"},
    {Say::OperandMissing, "'%1' wants a value after it: write one, or leave the '%1' out"},
    {Say::CommentForValue, "a comment is no value: write the value in place of '%1'"},
    {Say::ParameterType, "a parameter names its type first: write 'float %1' (or its own type)"},
    {Say::OneDot, "one '.' stands before a swizzle: write '%1'"},
    {Say::Placeholder, "'%1' holds the place of what is left to write, %2: for example, write '%3'"},
    {Say::PlaceholderUnknown, "'%1' holds the place of what is left to write: write the value it stands for in its place"},
    {Say::ValueLeftOut, "the value after '%1' is left out, %2: for example, write '%3'"},
    {Say::ReturnLeftOut, "'%1' returns %2: for example, write 'return %3;'"},
    {Say::PlaceholderStatement, "'%1' holds the place of what is left to write: write the "
                                "statement it stands for, or leave it out"},
    {Say::Version120Type, "'%1' is GLSL 1.20's: put '#version 120' on the first line"},
    {Say::UnknownWord, "'%1' is neither a word of GLSL nor a name declared here"},
    {Say::MeantKeyword, "write '%1', the word of GLSL"},
    {Say::ForeignName, "GLSL has no '%1': write '%2'"},
    {Say::CCast, "GLSL has no C cast, but a constructor converts: write '%1'"},
    {Say::ExtensionMissing, "this driver has no %1: leave out '%2' (or write ': enable', "
                            "which only warns)"},
    {Say::ExtensionLeftOut, "this driver has no %1: leave out '%2'"},
    {Say::DeclareConstant, "GLSL has no '%1' of its own: declare '%2' above the function "
                           "that uses it"},
    {Say::InverseMatrix, "GLSL has no 'inverse' before 1.40, but OpenGL hands the inverse "
                         "matrices in: write '%1'"},
    {Say::NoInverse, "GLSL has no 'inverse' before 1.40: use the inverse matrices that OpenGL "
                     "hands in, as 'gl_ModelViewMatrixInverse', or for a rotation alone "
                     "'transpose(%1)' under '#version 120'"},
    {Say::NoPrinting, "a shader cannot print: to see a value, write it as the colour, as '%1'"},
    {Say::NoMethods, "GLSL's functions take the value as an argument: write '%1'"},
    {Say::CommaInConstructor, "the inner brackets make one comma expression, which gives its "
                              "last value only: leave them out, as '%1'"},
    {Say::TupleNeedsType, "a list in brackets is one comma expression, which gives its last "
                          "value only: write '%1'"},
    {Say::LayoutOut, "GLSL 1.10 writes the colour to gl_FragColor: leave this line out and "
                     "write 'gl_FragColor' where '%1' is written"},
    {Say::CloseBefore, "write ')' here, to close '%1(' before the '%2': the ')' after it then closes the condition"},
    {Say::CloseGroup, "write ')' here, before the '%1': brackets around the whole value would group nothing"},
    {Say::BlockNotOpened, "the block that '}' closes on line %1 is never opened"},
    {Say::OpenBlockHere, "write '{' here, to open the block that the '}' of line %1 closes"},
    {Say::ForeignDeclaration, "GLSL has no '%1': a declaration begins with its type, here '%2'"},
    {Say::TypeLeftOut, "a %1 names its type before its name"},
    {Say::TypeLeftOutNote, "write '%1', with the type that its uses read"},
    {Say::StatementOutside, "this statement stands outside any function, where only declarations stand"},
    {Say::MoveIntoMain, "move %1 into main's body, above its '}'"},
    {Say::SemicolonBeforeElse, "this ';' ends the if, and the 'else' after it has none: leave the ';' out"},
    {Say::ElseWithoutIf, "this 'else' follows no 'if' of its block: leave it out, or write the 'if (...)' it belongs to above it"},
    {Say::LoopForRecursion, "'%1' calls itself here, which GLSL forbids; a call that comes last is a loop over its parameters: write the body of '%1' as '%2'"},
    {Say::EsProfile, "'%1' is OpenGL ES's GLSL, which has none of the compatibility built-ins used here: %2"},
    {Say::EsProfileRemedy, "write '#version 120': kolory's context is desktop OpenGL's, whose GLSL 1.20 has them"},
    {Say::EsVersionHere, "GLSL %1 is OpenGL ES's, and kolory's context is desktop OpenGL's: write '%2'"},
    {Say::NoProfile, "GLSL %1 has no profiles, which 1.50 brought: write '%2'"},
    {Say::VersionTwice, "the #version of line %1 is the file's: leave this one out"},
    {Say::MacroWithEquals, "the #define of '%1' gives its value without '=', which comes with it wherever it stands: write '%2'"},
    {Say::MacroCallFirst, "write '%1', to give it the %2 it takes, or give the #define more"},
    {Say::ElifAlone, "'#elif' takes a condition; the branch for every other case is '#else': write '#else'"},
    {Say::ElementByElement, "or, in GLSL 1.10, give each element its value: write '%1'"},
};

}  // namespace

// Finds the template for the key, then copies it to a new string, putting the caller's words in
// for the numbers. With ToMatch and the words "(" and ")", the template "write '%2' where the
// error stands, to match this '%1'" becomes "write ')' where the error stands, to match this '('".
// The words are strings, so a line number must be turned into text by the caller. A word may be
// used several times: VoidGivenType has %1 twice and %2 twice. A word that the template does not
// number is dropped silently, as the first one is for OneOutput, whose text starts at %2. Nothing
// is kept between calls.
std::string say(Say what, std::initializer_list<std::string> words)
{
    // Starts as an empty string so that a key with no row still leaves something valid to walk
    // over: the copying loop then ends at once and the caller gets an empty string, with no error
    // raised. That makes a forgotten row easy to miss, so a new Say value should get its row in
    // the same change. Only the pointer is held here; the template itself is neither copied nor
    // altered.
    const char* text = "";
    // A plain search through the whole table, since the rows are not required to be in any order
    // that would allow an index or a binary search. The loop does not stop at a match, so if two
    // rows had the same key, the later one would win; turning this into an early exit would make
    // the first one win instead. The cost grows with the table and is paid once for each sentence
    // asked for, whichever row it is. Rows are taken by reference, so none is copied.
    for (const Sentence& s : sentences) {
        // A match stores only the address of the row's text. That stays valid after the loop,
        // because it points to a literal and not into the loop variable. The key is compared for
        // equality alone, so the numeric values behind the Say names have no bearing on the
        // search, and they may be reordered freely as far as this function goes.
        if (s.what == what)
            text = s.text;
    }
    // An initializer_list can be walked but has no subscript operator, so the words are copied to
    // a vector, which gives both the index and the size that the bounds test below relies on. The
    // words keep the caller's order: the first becomes given[0] and answers to %1. An empty list
    // is allowed and suits templates without numbers, such as EmptyBranch's neighbour ElseIf,
    // whose text comes out unchanged.
    std::vector<std::string> given(words);
    // The result is built apart from the template, and the loop reads only the template. A word
    // put in is therefore never searched for numbers itself, which matters because words can be
    // pieces of shader code and hold a '%' of their own. OperandMissing with the word "%" gives
    // "'%' wants a value after it: write one, or leave the '%' out". Replacing the numbers in
    // place, one after another, would lose this: a word that contained "%2" would be filled in by
    // the second word on the next round.
    std::string out;
    // One pass from left to right, up to the terminating zero. Each turn handles either a single
    // character or a two-character placeholder; for the second, the body moves the pointer once
    // itself and the loop's own step does the rest. The template must be non-null and
    // zero-terminated, which the empty default and the literals of the table ensure. Bytes are
    // copied as they are, with no regard to encoding.
    for (const char* c = text; *c; ++c) {
        // A placeholder is a '%' followed by one digit from 1 to 9. Looking at c[1] stays inside
        // the string: it is read only when c[0] is '%', so at worst it is the terminating zero,
        // which fails the range test. Zero is left out because the subtraction below would give -1
        // for it. A '%' before anything else is ordinary text and needs no escape: NoModulo's
        // "have no '%': write" has a quote after the sign, so it is kept. Only one digit is read,
        // so "%10" would mean the first word followed by a 0, and a template can number nine words
        // at most.
        if (c[0] == '%' && c[1] >= '1' && c[1] <= '9') {
            // Turns the digit into an index from zero: '1' gives 0 and '9' gives 8, since C++
            // guarantees that the digits have consecutive codes. The test above has already ruled
            // out anything below '1', so the difference cannot be negative; otherwise the cast to
            // an unsigned type would make a huge number of it.
            size_t n = static_cast<size_t>(c[1] - '1');
            // A number with no word to match becomes nothing instead of reading past the vector.
            // This allows an optional tail at the end of the list: MoveFunctionUp has %3 straight
            // after a closing quote, so with only "f" and "main" it reads "move the definition of
            // 'f' above 'void main()'". A third word for such a place has to bring its own leading
            // blank. The price is that a word forgotten by a caller shows only as a gap:
            // BlockNotClosed without its line number would say "opens on line  is never closed",
            // with two blanks together.
            out += n < given.size() ? given[n] : "";
            // Passes over the digit here, while the loop's own step passes over the '%'. Without
            // this the digit would be copied as text on the next turn: MacroUsedHere with the word
            // "K" would read "'K1' is used here" instead of "'K' is used here".
            ++c;
        } else {
            // Everything that is not a placeholder goes through unchanged, one character at a
            // time, including quotes, braces and a '%' that stands alone. Templates can thus show
            // GLSL code as it is written, with no escaping; the one thing they cannot show
            // literally is a '%' directly followed by a digit from 1 to 9.
            out += *c;
        }
    }
    // The sentence is returned just as the template and the words make it, with no line break,
    // full stop or prefix added, so whatever surrounds it is the caller's to supply.
    // ConstructorFill with "vec4", "4", "3" and "vec4(c, 1.0)" comes back as "a vec4 needs 4
    // components and these give 3: write 'vec4(c, 1.0)'". LightDirectionFromPlace begins with a
    // blank and a bracket, so its result can be set directly behind other text; trimming results
    // here would run the two together. An empty result means that the key had no row, or that its
    // text came out empty.
    return out;
}
