// Faulty programs: each gives one message at the line and column of the
// fault, found when parsing where it can be and otherwise when running.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "program_harness.h"
#include "runner_process.h"

namespace {

using kwzrun::RunStatus;
using kwzrun_test::Outcome;
using kwzrun_test::ProgramHarness;

std::string repeated(const std::string& unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += unit;
    return text;
}

// Two lines that make s$ a string of 900 * 2^doublings characters.
std::string longString(int doublings) {
    return "s$ = \"" + repeated("x", 900) + "\"\nfor i = 1 to " + std::to_string(doublings) +
           " : s$ = s$ + s$ : next i\n";
}

// One faulty program and the single error expected from it. Lines and columns count from 1, and a
// fault at the end of a line lies one past its last character: "a = 1 +" has 7 characters and
// fails at column 8.
struct ErrorCase {
    // Becomes part of the gtest test name, so it must be unique in the table and made of letters
    // and digits only.
    const char* name;
    const char* source;
    // False means that parsing must fail; true means that the program must parse and then end with
    // RunStatus::Failed.
    bool whenRunning;
    int line;
    int column;
    const char* message;  // a part of the message
};

class ErrorsTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorsTest, ReportsTheFaultWhereItIs) {
    const ErrorCase& c = GetParam();
    ProgramHarness harness;
    // The cases on argument count and argument types need a command with a fixed signature. The
    // four letters agree with the "takes 4 arguments" in the expected message. The handler does
    // nothing but report success, as those programs are refused before they run.
    harness.catalog.add(kwzrun::nativeRow("make object box", "LFFF", [](kwzrun::Machine&, const std::vector<kwzrun::Value>&,
                                                                        kwzrun::Value&) { return true; }));
    Outcome outcome = harness.run(c.source);
    if (c.whenRunning) {
        // These are ASSERTs because the position and message checks below mean little if the fault
        // came up in the wrong stage.
        ASSERT_TRUE(outcome.parsed) << outcome.error.message;
        EXPECT_EQ(outcome.status, RunStatus::Failed);
    } else {
        ASSERT_FALSE(outcome.parsed);
    }
    EXPECT_EQ(outcome.error.pos.line, c.line) << outcome.error.message;
    EXPECT_EQ(outcome.error.pos.column, c.column) << outcome.error.message;
    // Only a part is searched for, so a row can leave out the wording it does not care about, such
    // as the exact limit in "more than".
    EXPECT_NE(outcome.error.message.find(c.message), std::string::npos) << outcome.error.message;
}

// The position names the narrowest culprit: the operator for a division (column 8 in "a = 10 /
// b"), the index itself for a bad subscript (column 3 in "a(i) = 1"), the opening word for a block
// left open. When a program has two faults, the earlier one in the source wins, whether it is a
// lexing or a parsing fault; two rows check both orders. In TooDeep the parentheses start at
// column 5, so column 205 is the 201st: 200 levels are accepted and the next is refused.
const ErrorCase kErrorCases[] = {
    {"MissingOperand", "a = 1 +\n", false, 1, 8, "expected an expression"},
    {"UnclosedParenthesis", "a = (1 + 2\n", false, 1, 11, "expected ')'"},
    {"UnknownCommand", "print 1\nexplode 3, 4\n", false, 2, 1, "unknown command 'explode'"},
    {"UnknownCommandOfSeveralWords", "make objekt box 1, 2, 2, 2\n", false, 1, 1, "unknown command 'make objekt box'"},
    {"ReservedWordAsVariable", "a = 1\nfloor = 2\n", false, 2, 1, "'floor' is a reserved word of DBPro"},
    {"ReservedWordReadAsVariable", "dim b(2)\nb(1) = box\n", false, 2, 8, "'box' is a reserved word of DBPro"},
    {"ReservedWordAsArray", "dim sprite(3)\n", false, 1, 5, "'sprite' is a reserved word of DBPro"},
    {"ReservedWordAsFunction", "function text()\nendfunction\n", false, 1, 10, "'text' is a reserved word of DBPro"},
    {"ValueCommandAsStatement", "a = 1\nsqrt 4\n", false, 2, 1, "could not understand command: sqrt gives a value"},
    {"FirstFaultBeforeALexingFault", "a = (1\nb = 2 ? 3\n", false, 1, 7, "expected ')'"},
    {"LexingFaultBeforeAParseFault", "b = 2 ? 3\na = (1\n", false, 1, 7, "unexpected character '?'"},
    {"FunctionWithoutValueInAnExpression", "a = f()\nfunction f()\nendfunction\n", false, 1, 5, "gives no value"},
    {"FunctionParameterCount", "a = f(1, 2)\nfunction f(x)\nendfunction x\n", false, 1, 5, "takes 1 parameter, not 2"},
    {"UnknownField", "type t\nx as float\nendtype\np as t\np.y = 1\n", false, 5, 3, "has no field y"},
    {"FunctionNameWithHash", "function half#(x#)\nendfunction x#\n", false, 1, 10, "cannot end in #"},
    {"CaseOfAVariable", "v = 2\nselect 2\ncase v\nendcase\nendselect\n", false, 3, 6, "a case needs a number or a string"},
    {"EndfunctionOfAnExpression", "a = f(1)\nfunction f(n)\nendfunction n + 1\n", false, 3, 13, "endfunction gives a single variable"},
    {"CaseOutsideSelect", "case 1\n", false, 1, 1, "case outside a select"},
    {"SelectWithoutEndselect", "select 1\ncase 1\nendcase\n", false, 1, 1, "select has no endselect"},
    {"ConstantWithSuffix", "#constant n$ \"a\"\n", false, 1, 11, "plain word"},
    {"ReadPastTheData", "data 1\nread a : read b\n", true, 2, 10, "no data left"},
    {"UnknownFunction", "a = sqr(4)\n", false, 1, 5, "'sqr' is not a command, a function or an array"},
    {"UnknownFunctionWithAString", "a = sqr(\"x\")\n", false, 1, 5, "'sqr' is not a command, a function or an array"},
    {"TooFewArguments", "make object box 1, 2, 3\n", false, 1, 1, "make object box takes 4 arguments, not 3"},
    {"StringWhereNumberGoes", "make object box 1, \"wide\", 2, 3\n", false, 1, 1, "no form of make object box takes (integer, string, integer, integer)"},
    {"FunctionArgumentCount", "a# = atanfull(1)\n", false, 1, 6, "atanfull takes 2 arguments, not 1"},
    {"AssignStringToNumber", "a = \"text\"\n", false, 1, 3, "cannot assign a string to the integer a"},
    {"StringPlusNumber", "a$ = \"n\" + 1\n", false, 1, 10, "cannot combine a string with a number"},
    {"UndefinedLabel", "gosub nowhere\n", false, 1, 7, "label 'nowhere' is not defined"},
    {"LabelTwice", "here:\nhere:\n", false, 2, 1, "defined twice"},
    {"ForWithoutNext", "print 0\nfor i = 1 to 3\nprint i\n", false, 2, 1, "for has no next"},
    {"NextWithoutFor", "next i\n", false, 1, 1, "next without for"},
    {"WrongCloser", "while 1\nnext\n", false, 2, 1, "does not match the open while"},
    {"NextNamesAnotherVariable", "for i = 1 to 2\nnext j\n", false, 2, 6, "next j does not match its for"},
    {"ExitOutsideLoop", "exit\n", false, 1, 1, "exit outside a loop"},
    {"ElseWithoutIf", "else\n", false, 1, 1, "else without if"},
    {"BlockLeftOpenInOneLineIf", "if 1 then do\nloop\n", false, 1, 11, "must close on that line"},
    {"StringNotClosed", "print \"abc\n", false, 1, 7, "string is not closed"},
    {"StrayCharacter", "a = 3 @ 4\n", false, 1, 7, "unexpected character '@'"},
    {"NumberTooLarge", "a = 99999999999\n", false, 1, 5, "too large"},
    {"RemstartWithoutRemend", "print 1\nremstart\nprint 2\n", false, 2, 1, "remstart has no remend"},
    {"KeywordAsValue", "a = then\n", false, 1, 5, "found 'then'"},
    {"ConditionIsString", "if \"yes\" then print 1\n", false, 1, 4, "a condition must be a number"},
    {"TooDeep", "a = ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1", false, 1, 205, "nested too deeply"},
    {"IntegerDivisionByZero", "b = 0\na = 10 / b\n", true, 2, 8, "Runtime Error 119 - Division by zero"},
    {"ModuloByZero", "z = 0 : a = 5 mod z\n", true, 1, 15, "Runtime Error 119 - Division by zero"},
    {"DivisionByZeroInAFunction", "a = f(0)\nfunction f(n)\nr = 1 / n\nendfunction r\n", true, 3, 7, "Runtime Error 119"},
    {"CurrentElementOfAnEmptyArray", "dim a()\nprint a()\n", true, 2, 7, "Runtime Error 118"},
    {"IndexOutOfRange", "dim a(4)\ni = 5\na(i) = 1\n", true, 3, 3, "Runtime Error 118 - Array does not exist or array subscript out of bounds (index 5 is outside array a (0 to 4))"},
    {"NegativeIndex", "dim a#(2, 2)\nprint a#(1, -1)\n", true, 2, 13, "index -1 is outside array a#"},
    {"WrongDimensionCount", "dim a(2, 2)\nprint a(1)\n", true, 2, 7, "array a has 2 dimensions, not 1"},
    {"ArrayBeforeDim", "a(1) = 2\nend\ndim a(3)\n", true, 1, 1, "Runtime Error 118 - Array does not exist or array subscript out of bounds (array a is used before its dim)"},
    {"ReturnWithoutGosub", "print 1\nreturn\n", true, 2, 1, "return without gosub"},
    {"NegativeArraySize", "n = -1\ndim a(n)\n", true, 2, 7, "cannot be negative"},
    {"HugeArray", "dim a(100000, 100000)\n", true, 1, 1, "more than"},
    {"RunawayGosub", "deeper:\ngosub deeper\n", true, 2, 1, "gosub is nested more than"},
};

// The generator replaces gtest's running index with the row's name, which gives names such as
// Programs/ErrorsTest.ReportsTheFaultWhereItIs/MissingOperand. The Programs prefix also keeps
// these apart from the plain tests below, which use the same suite name without it.
INSTANTIATE_TEST_SUITE_P(Programs, ErrorsTest, testing::ValuesIn(kErrorCases),
                         [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(ErrorsTest, AnExpressionTooLongToEvaluateSafelyIsRefused) {
    ProgramHarness harness;
    std::string chain = "a = 1";
    // A chain of additions has no parentheses to count, so it meets a bound on length and not the
    // one on nesting.
    for (int i = 0; i < 5000; ++i) chain += " + 1";
    Outcome outcome = harness.run(chain + "\n");
    ASSERT_FALSE(outcome.parsed);
    EXPECT_NE(outcome.error.message.find("expression is too long"), std::string::npos) << outcome.error.message;
    // A long chain within the bound still works.
    std::string shorter = "a = 1";
    // 1 plus 900 ones prints 901. The same harness has just refused a program, so this also shows
    // that a failed parse leaves nothing behind that spoils the next run.
    for (int i = 0; i < 900; ++i) shorter += " + 1";
    EXPECT_EQ(harness.run(shorter + " : print a\n").output, "901\n");
}

TEST(ErrorsTest, StringsCannotGrowWithoutBound) {
    ProgramHarness harness;
    Outcome outcome = harness.run("a$ = \"xxxxxxxxxxxxxxxx\"\ndo\na$ = a$ + a$\nloop\n");
    EXPECT_EQ(outcome.status, RunStatus::Failed);
    EXPECT_NE(outcome.error.message.find("longer than"), std::string::npos) << outcome.error.message;
    EXPECT_EQ(outcome.error.pos.line, 3);
}

// Every operator that nests its operand parses it one call deeper, so a long
// run of one is refused like deep parentheses instead of overflowing the
// stack; a run within the bound still parses and runs.
TEST(ErrorsTest, LongRunsOfNestingOperatorsAreRefused) {
    // A program is the prefix, 50,000 copies of the unit, then the suffix. The parentheses are
    // never closed, which does not matter: the nesting bound is met long before the parser could
    // miss a ")".
    struct Run {
        std::string prefix, unit, suffix;
        const char* message;
    };
    // "^" groups to the left, so its chain is long rather than deep.
    const Run runs[] = {
        {"a = 2", "^1", "", "expression is too long"},
        {"a = ", "- ", "2", "nested too deeply"},
        {"a = ", "not ", "2", "nested too deeply"},
        {"a = ", "(", "2", "nested too deeply"},
        {"", "if 1 then ", "a = 2", "nested too deeply"},
    };
    ProgramHarness harness;
    for (const Run& run : runs) {
        Outcome deep = harness.run(run.prefix + repeated(run.unit, 50000) + run.suffix + "\n");
        // A run that gets through the parser stops the test here, and the unit in the output tells
        // which operator it was.
        ASSERT_FALSE(deep.parsed) << run.unit;
        EXPECT_NE(deep.error.message.find(run.message), std::string::npos)
            << run.unit << ": " << deep.error.message;
    }
    // Both results can be checked by hand: raising to the power 1 leaves 2 as it is, and 150 minus
    // signs cancel in pairs. 150 levels also stay below the 200 that the table shows to be
    // accepted.
    EXPECT_EQ(harness.run("a = 2" + repeated("^1", 150) + " : print a\n").output, "2\n");
    EXPECT_EQ(harness.run("a = " + repeated("- ", 150) + "2 : print a\n").output, "2\n");
}

// The bound on held memory counts what a program keeps, not what it has
// stored over time: overwriting a variable or a cell, or dimensioning an
// array again, gives the memory back. Each loop stores 700 strings of
// 460,800 characters, over 300 MB, and would pass the bound if what they
// replace were still counted.
TEST(ErrorsTest, OverwrittenStringsDoNotCountTowardTheMemoryBound) {
    ProgramHarness harness;
    // An array dimensioned with 3 has the cells 0 to 3, which is what i mod 4 yields. At any
    // moment the program keeps at most s$, t$ and four cells, six strings or about 2.8 million
    // characters, while each loop stores 700 * 460,800 = 322,560,000. The second loop gets its 700
    // from 175 rounds of four cells, each round starting with a new dim.
    Outcome outcome = harness.run(longString(9) +
                                  "dim a$(3)\n"
                                  "for i = 1 to 700 : t$ = s$ + \"\" : a$(i mod 4) = t$ : next i\n"
                                  "for i = 1 to 175 : dim a$(3) : for j = 0 to 3 : a$(j) = s$ : next j : next i\n"
                                  "print \"kept\"\n");
    ASSERT_TRUE(outcome.parsed) << outcome.error.message;
    EXPECT_EQ(outcome.status, RunStatus::Ended) << outcome.error.message;
    // This line is printed after both loops, so it proves that neither was cut short.
    EXPECT_EQ(outcome.output, "kept\n");
}

// When memory runs out below the machine's own bounds (here an address-space
// limit of 100 MB), the runner still ends with status 2 and says why.
TEST(ErrorsTest, RunningOutOfMemoryEndsWithStatusTwo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves its shadow memory beyond the address-space limit";
#endif
    std::string path = kwzrun_test::scratchDirectory() + "/out_of_memory.dba";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the runner opens it. Ten doublings make s$ 921,600 characters long; 201 cells of that
    // length come to about 185 million, well over the limit set below.
    std::ofstream(path, std::ios::binary) << longString(10) << "dim a$(200)\nfor i = 0 to 200 : a$(i) = s$ : next i\n";
    // The limit set by ulimit, in units of 1024 bytes, carries over to the program that exec
    // starts. After the script text, sh takes the next word as $0, here the runner binary, and the
    // words after it as "$@". Because exec replaces the shell, the exit status is the runner's
    // own.
    kwzrun_test::RunResult run = kwzrun_test::runProgramFile(
        path, {}, {"/bin/sh", "-c", "ulimit -v 100000 && exec \"$0\" \"$@\"", KWZRUN_NATIVE});
    // A runner killed by a signal or ended by an uncaught exception would not give this status, so
    // 2 shows that it handled the failed allocation itself.
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_NE(run.err.find("out_of_memory.dba: out of memory"), std::string::npos) << run.err;
}

}  // namespace
