// The BASIC language: each case is a program and exactly what it prints.
#include <gtest/gtest.h>

#include "program_harness.h"

namespace {

using kwzrun::RunStatus;
using kwzrun_test::Outcome;
using kwzrun_test::ProgramHarness;

// One row of the table below: a whole BASIC program and everything it must print by the time it
// ends. The pointers refer to string literals, so gtest can copy a row while the text stays valid
// for the whole run.
struct PrintCase {
    // Becomes the last part of the test's name, so gtest needs it to be unique in the table and
    // made of letters, digits and underscores; the row SqrtAbsInt runs as
    // Language/PrintsTest.PrintsExactly/SqrtAbsInt.
    const char* name;
    // Statements are parted by newlines or colons, but the two are not the same to an if: the
    // block form runs over several lines up to endif, while the one-line form takes in everything
    // to the end of its line, split at else.
    const char* source;
    // Compared byte for byte, line ends included. For print "a"; : print "b" : print : print 1, 2
    // the text is ab, a blank line and 12: the closing semicolon holds the line open, a bare print
    // only ends it, and a comma puts nothing between values.
    const char* output;
};

class PrintsTest : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintsTest, PrintsExactly) {
    ProgramHarness harness;
    Outcome outcome = harness.run(GetParam().source);
    // A program that did not parse has no run to judge, so the test stops here and shows the line
    // and column of the error.
    ASSERT_TRUE(outcome.parsed) << outcome.error.pos.line << ":" << outcome.error.pos.column << ": "
                                << outcome.error.message;
    // Checked before the output, because a program stopped by a limit or an error may already have
    // printed the right text. Ended covers both running off the last line and an end statement, as
    // in EndStops.
    ASSERT_EQ(outcome.status, RunStatus::Ended) << outcome.error.message;
    EXPECT_EQ(outcome.output, GetParam().output);
}

// Many rows fix number rules. Two integers divide to an integer cut towards zero, so -7 / 2 is -3,
// while one float operand gives 3.5. Floats are single precision, shown by default with up to 12
// significant digits, hence 0.333333343267 for a third. Unary minus binds tighter than ^, and ^
// groups from the left: -2 ^ 2 is 4 and 2 ^ 3 ^ 2 is 64. Shifts bind looser than +, so 1 + 1 << 2
// is 8. The logic words work on bits: not 5 is -6. A for loop from 1 to 3 leaves its counter at 4.
const PrintCase kPrintCases[] = {
    {"IntegerDivisionForTwoIntegers", "print 7 / 2; \" \"; -7 / 2; \" \"; 7.0 / 2; \" \"; 7 / 2.0", "3 -3 3.5 3.5\n"},
    {"ModuloAndPower", "print 7 mod 3; \" \"; -7 mod 3; \" \"; 7.5 mod 2; \" \"; 2 ^ 10; \" \"; 2.0 ^ 0.5", "1 -1 1.5 1024 1.41421353817\n"},
    {"Precedence", "print 2 + 3 * 4; \" \"; (2 + 3) * 4; \" \"; -2 ^ 2; \" \"; 10 - 4 - 3; \" \"; 2 * 3 ^ 2", "14 20 4 3 18\n"},
    {"ComparisonsAndLogic", "print 1 < 2; 2 <= 1; 3 >= 3; 4 <> 4; 1 = 1 and 2 = 3; 1 = 1 or 2 = 3; not 0; not 5", "101001-1-6\n"},
    {"AlternativeComparisonSpellings", "print 1 =< 2; 2 => 3", "10\n"},
    {"StringsConcatenateAndCompare", "a$ = \"ab\" + \"cd\" : print a$; \" \"; a$ = \"abcd\"; \" \"; \"abc\" < \"abd\"", "abcd 1 1\n"},
    {"StrOfIntegersAndFloats", "print str$(42) + \"|\" + str$(-1.5) + \"|\" + str$(2.0) + \"|\" + str$(1.0 / 3.0)", "42|-1.5|2|0.333333343267\n"},
    {"TrigonometryInDegrees", "print sin(30); \" \"; cos(180); \" \"; tan(45); \" \"; atanfull(1, 1); \" \"; atanfull(-1, 0); \" \"; cos(60)", "0.5 -1 1 45 -90 0.499999970198\n"},
    {"SqrtAbsInt", "print sqrt(16); \" \"; abs(-3); \" \"; abs(-2.5); \" \"; int(2.9); \" \"; int(-2.9)", "4 3 2.5 2 -2\n"},
    {"FloatToIntegerTruncatesOnAssignment", "a = 2.9 : b = -2.9 : c# = 7 : print a; \" \"; b; \" \"; c#", "2 -2 7\n"},
    {"IntegerArithmeticWraps", "a = 2147483647 : a = a + 1 : print a; \" \"; 0xFFFFFFFF", "-2147483648 -1\n"},
    {"PrintSemicolonKeepsTheLine", "print \"a\"; : print \"b\" : print : print 1, 2", "ab\n\n12\n"},
    {"KeywordsAndNamesIgnoreCase", "Value = 3 : PRINT vAlUe; SIN(90)", "31\n"},
    {"Comments", "rem a comment\nprint 1 ` another\nremstart\nprint 2\nremend\nprint 3 : rem trailing", "1\n3\n"},
    {"VariableKindsAreSeparate", "a = 1 : a# = 2.5 : a$ = \"x\" : print a; a#; a$", "12.5x\n"},
    {"UnsetVariablesAreZero", "print a; b#; \"[\"; c$; \"]\"", "00[]\n"},
    {"ForWithStep", "for i = 10 to 1 step -3 : print i; \" \"; : next i : print", "10 7 4 1 \n"},
    {"ForWithFloatStep", "for x# = 0 to 1 step 0.25 : print x#; \" \"; : next : print", "0 0.25 0.5 0.75 1 \n"},
    {"ForNotEntered", "for i = 5 to 1 : print \"no\" : next i : print i", "5\n"},
    {"ForLimitEvaluatedOnce", "n = 3 : for i = 1 to n : n = 10 : next i : print i", "4\n"},
    {"WhileRepeatDo", "n = 0\nwhile n < 3 : inc n : endwhile\nrepeat : inc n, 2 : until n >= 8\ndo\n dec n\n if n = 5 then exit\nloop\nprint n", "5\n"},
    {"ExitLeavesInnermostLoop", "for i = 1 to 3\n for j = 1 to 3\n  if j = 2 then exit\n  print i; j; \" \";\n next j\nnext i\nprint", "11 21 31 \n"},
    {"BlockIfElse", "for i = 1 to 3\nif i = 2\nprint \"two\"\nelse\nprint \"not \"; i\nendif\nnext", "not 1\ntwo\nnot 3\n"},
    {"OneLineIfElse", "a = 5 : if a > 3 then print \"big\" : print \"really\" else print \"small\"\nif a < 3 then print \"no\" else print \"else\" : print \"both\"", "big\nreally\nelse\nboth\n"},
    {"NestedOneLineIf", "a = 1 : b = 0 : if a = 1 then if b = 1 then print \"x\" else print \"y\"", "y\n"},
    {"BlockIfWithThen", "if 1 then\nprint \"yes\"\nendif", "yes\n"},
    {"GosubAndReturn", "gosub twice : gosub twice : print \"done\" : end\ntwice:\nprint \"sub\"\nreturn", "sub\nsub\ndone\n"},
    {"GotoAcrossBlocks", "for i = 1 to 10\n if i = 3 then goto out\nnext i\nout:\nprint i", "3\n"},
    {"EndStops", "print 1 : end : print 2", "1\n"},
    {"ArraysOneAndTwoDimensions", "dim a(3) : dim g#(2, 2)\nfor i = 0 to 3 : a(i) = i * i : next\ng#(2, 1) = 1.5\nprint a(3); \" \"; a(0); \" \"; g#(2, 1); \" \"; g#(0, 0)", "9 0 1.5 0\n"},
    {"DimAfterUseInTextOrder", "gosub make : a(2) = 7 : print a(2) : end\nmake: dim a(5) : return", "7\n"},
    {"StringArrays", "dim n$(2) : n$(1) = \"hi\" : print n$(1) + n$(0) + \"!\"", "hi!\n"},
    {"IncAndDecOnArrayElements", "dim a(2) : inc a(1) : inc a(1), 5 : dec a(2), 3 : print a(1); a(2)", "6-3\n"},
    {"RandomIsSeededAndInRange", "randomize 7 : a = rnd(100) : b = rnd(100) : randomize 7 : print a = rnd(100) and b = rnd(100)\nok = 1\nfor i = 1 to 1000 : r = rnd(3) : if r < 0 or r > 3 then ok = 0\nnext : print ok; rnd(0)", "1\n10\n"},
    {"RgbPacksOpaqueColour", "print rgb(255, 0, 0) = 0xFFFF0000; rgb(1, 2, 3) = 0xFF010203", "11\n"},
    {"ParenthesisedFirstArgument", "print (1 + 2) * 3", "9\n"},
    // DBPro's dialect; each expected text is what the released DBPro prints.
    {"BitwiseOperators",
     "print (1 and 2); \" \"; (1 or 2); \" \"; not 1; \" \"; 1 xor 3; \" \"; 5 ~~ 3; \" \"; (1 && 2); \" \"; (1 || 0); \" \"; "
     "1 << 4; \" \"; 256 >> 2; \" \"; -7 >> 1; \" \"; %101",
     "0 3 -2 2 6 0 1 16 64 2147483644 5\n"},
    {"DBProPrecedence",
     "print 1 + 1 << 2; \" \"; 2 or 1 = 2; \" \"; not 1 = 2; \" \"; 1 or 2 and 0; \" \"; 2 + 3 mod 2; \" \"; 1 << 2 * 2; \" \"; "
     "2 ^ 3 ^ 2; \" \"; -2 ^ 2; \" \"; 2 ^ -1; \" \"; 3 > 2 > 1; \" \"; 1 + 2 = 3 and 4",
     "8 2 0 1 3 16 64 4 0 0 0\n"},
    {"FloatDivisionByZeroIsZero", "a# = 0.0 : print 1.0 / a#; \" \"; a# / a#; \" \"; 1.5 mod 1.0", "0 0 0.5\n"},
    {"StrOfFloatsAsDBProPrintsThem",
     "print str$(1e10); \" \"; str$(0.1); \" \"; str$(123456.789); \" \"; str$(0.5e-5); \" \"; str$(1.0e20); \" \"; "
     "str$(sqrt(-1)); \" \"; str$(acos(2)); \" \"; str$(exp(100.0)); \" \"; str$(2.5, 2); \" \"; str$(1.0 / 3.0, 3)",
     "10000000000 0.10000000149 123456.789063 4.99999987369e-006 1.00000002004e+020 -1.#IND -1.#IND 1.#INF 2.50 0.333\n"},
    {"StrOfFloatsRoundsHalvesAwayFromZero",
     "print str$(-0.25, 1); \" \"; str$(2.5, 0); \" \"; str$(0.125, 2); \" \"; str$(9.996, 2); \" \"; str$(-0.001, 2); \" \"; "
     "str$(99.5, 0); \" \"; str$(1e20, 1)\n"
     "print str$(0.0); \" \"; str$(-0.0); \" \"; str$(123456789012.0); \" \"; str$(1.0e12); \" \"; str$(16777216.0); \" \"; "
     "str$(3.4e38); \" \"; str$(0.0001); \" \"; str$(1.0e-5)",
     "-0.3 3 0.13 10.00 -0.00 100 100000002004087730000.0\n"
     "0 -0 123456790528 999999995904 16777216 3.39999995214e+038 9.99999974738e-005 9.99999974738e-006\n"},
    {"StringFunctions",
     "s$ = \"Hello World\" : print len(s$); \"|\"; left$(s$, 3); \"|\"; right$(s$, 3); \"|\"; mid$(s$, 2); \"|\"; upper$(s$); "
     "\"|\"; lower$(s$)\nprint val(\"12.5\"); \"|\"; chr$(65); \"|\"; asc(\"A\"); \"|\"; hex$(255); \"|\"; bin$(5); \"|\"; "
     "val(\"abc\"); \"|\"; left$(\"abc\", 10); \"|\"; right$(\"abc\", 0); \"|\"; mid$(\"abc\", 5); \"|\"; asc(\"\"); \"|\"; "
     "hex$(-1); \"|\"; space$(3); \"|\"",
     "11|Hel|rld|e|HELLO WORLD|hello world\n12.5|A|65|FF|%00000000000000000000000000000101|0|abc|||0|FFFFFFFF|   |\n"},
    {"MathsFunctions",
     "print wrapvalue(370); \"|\"; wrapvalue(-10); \"|\"; curvevalue(10, 0, 4); \"|\"; newxvalue(0, 90, 10); \"|\"; "
     "newzvalue(0, 0, 10); \"|\"; newyvalue(0, 90, 10); \"|\"; exp(1); \"|\"; acos(0.5); \"|\"; asin(0.5); \"|\"; atan(1); "
     "\"|\"; atanfull(-1, -1); \"|\"; atanfull(1, 0)",
     "10|350|2.5|10|10|-10|2.71828174591|60|30|45|-135|90\n"},
    {"FunctionsLocalsAndGlobals",
     "x = 5\nglobal shared = 1\nprint show(); \" \"; x; \" \"; fact(5); \" \"; early(3); \" \"; early(-3); \" \"; shared\nend\n"
     "function show()\nshared = shared + 1\nendfunction x\n"
     "function fact(n)\nif n <= 1 then exitfunction 1\nr = n * fact(n - 1)\nendfunction r\n"
     "function early(n)\nif n < 0\nexitfunction 0\nendif\nendfunction n\n",
     "0 5 120 3 0 2\n"},
    {"TypesConstantsAndDeclarations",
     "#constant SIZE 5\n#constant HALF 2.5\ntype point\nx as float\ny as float\nn as integer\nendtype\n"
     "p as point\np.x = 1.5 : p.y = 2 : p.n = 3\nf as float\nf = 7 / 2\nd as dword\nd = 0xFFFFFFFF\n"
     "dim a(2) as float\na(1) = 1.25\ndim pts(3) as point\npts(2).x = 4.5\n"
     "print SIZE; \" \"; HALF; \" \"; p.x; \" \"; p.y; \" \"; p.n; \" \"; f; \" \"; str$(d); \" \"; a(1); \" \"; pts(2).x",
     "5 2.5 1.5 2 3 3 4294967295 1.25 4.5\n"},
    {"SelectCase",
     "for k = 1 to 4\nselect k\ncase 1 : s$ = \"one\" : endcase\ncase 2, 3\ns$ = \"two or three\"\nendcase\n"
     "case default\ns$ = \"other\"\nendcase\nendselect\nprint s$; \"|\";\nnext k\nprint",
     "one|two or three|two or three|other|\n"},
    {"DataReadRestore",
     "read v : read w# : read t$\nprint v; \" \"; w#; \" \"; t$\nrestore\nread v\nprint v\nrestore more\nread v\nprint v\nend\n"
     "data 10, 2.5, \"hello\"\nmore:\ndata 99\n",
     "10 2.5 hello\n10\n99\n"},
    {"ArraysGrowAndShrink",
     "dim a(2)\narray insert at bottom a()\na() = 8\nprint array count(a()); \" \"; a(3)\ndim e() as integer\n"
     "print array count(e())\narray insert at bottom e()\ne() = 42\nprint array count(e()); \" \"; e(0)\n"
     "undim a()\ndim a(1)\nprint a(1)\ndim b(2, 3)\nprint array count(b())",
     "3 8\n-1\n0 42\n0\n11\n"},
    {"ExitfunctionTakesAnExpression", "print f(2); f(-1)\nfunction f(n)\nif n > 0 then exitfunction n + 1\nendfunction -1\n", "3-1\n"},
    {"RecursionFromInsideALoop",
     "print tree(3)\nfunction tree(depth)\nn = 1\nif depth > 0\nfor i = 1 to 2\nn = n + tree(depth - 1)\nnext i\nendif\nendfunction n\n",
     "15\n"},
    {"ReservedWordsWithASuffixAreNames", "box# = 1.5 : text$ = \"a\" : object = 2 : camera = 3 : print box#; text$; object; camera",
     "1.5a23\n"},
    {"ArrayElementsInsertedAndDeleted",
     "dim a(3)\na(0) = 10 : a(1) = 11 : a(2) = 12 : a(3) = 13\narray insert at top a()\na() = 9\n"
     "array delete element a(), 2\narray insert at element a(), 1\na() = 5\ngosub show\n"
     "array delete element a()\ngosub show\nend\nshow:\nprint array count(a()); \":\";\n"
     "for i = 0 to array count(a()) : print \" \"; a(i); : next i\nprint\nreturn",
     "4: 9 5 10 12 13\n3: 9 10 12 13\n"},
    {"LineComments", "// a note\nprint 1 // after\nprint 2", "1\n2\n"},
};

// Makes one test for each row, so a new case needs only a new row. The function passed last turns
// the name field into the test's name; without it gtest would number the tests, and a failure
// would not say which rule broke.
INSTANTIATE_TEST_SUITE_P(Language, PrintsTest, testing::ValuesIn(kPrintCases),
                         [](const testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

TEST(MachineTest, SyncCountsFramesAndStopsAtTheLimit) {
    ProgramHarness harness;
    kwzrun::addLanguageFunctions(harness.catalog);
    // A small sync for this test alone. The letters "0" mean no parameters, and a name without a
    // closing [ gives no result, so the row serves as a statement and not inside an expression.
    harness.catalog.add(kwzrun::nativeRow("sync", "0", [](kwzrun::Machine& m, const std::vector<kwzrun::Value>&,
                                                          kwzrun::Value&) {
        // Both the frame count and the clock that timer reads move on here; without this call the
        // frame limit would not be reached.
        m.sync();
        return true;
    }));
    kwzrun::MachineLimits limits;
    limits.frames = 5;
    // The print stands before the sync, so the first reading is 0. The fifth sync reaches the
    // limit and the run stops there, before a sixth line is printed; five frames therefore give
    // exactly five lines.
    Outcome outcome = harness.run("do : print timer() : sync : loop", limits);
    // Reaching the frame limit has a status of its own, apart from Ended and Failed, so a program
    // cut off in its main loop can be told from one that broke.
    EXPECT_EQ(outcome.status, RunStatus::FrameLimit);
    EXPECT_EQ(outcome.frames, 5);
    // The headless clock advances one 60 Hz frame period per sync.
    EXPECT_EQ(outcome.output, "0\n16\n33\n50\n66\n");
}

// A loop that calls no sync adds no frames, so the frame limit cannot end it; the step limit is
// what keeps such a program from running for ever. Unlike the frame limit, it counts as a failure
// and fills in an error.
TEST(MachineTest, AProgramThatNeverSyncsIsStoppedByTheStepLimit) {
    ProgramHarness harness;
    kwzrun::MachineLimits limits;
    limits.steps = 1000;
    Outcome outcome = harness.run("a = 1\ndo\ninc a\nloop", limits);
    EXPECT_EQ(outcome.status, RunStatus::Failed);
    // Only this part of the message is looked for, so the rest can be reworded. The number shows
    // that the limit set above was the one applied; change both together.
    EXPECT_NE(outcome.error.message.find("1000 steps"), std::string::npos) << outcome.error.message;
}

}  // namespace
