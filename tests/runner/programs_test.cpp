// The runner binary on small programs: faulty ones end with status 2 and a
// "file:line:column: message" line, error boxes are printed and counted,
// and the frame limit holds.
#include <gtest/gtest.h>

#include <string>

#include "runner_process.h"

namespace {

using kwzrun_test::RunResult;
using kwzrun_test::runProgramText;

// One faulty program and the report it must give. The test saves source under name + ".dba", and
// diagnostic is what follows the file name and its colon, so it starts at the line number.
struct BadProgram {
    // Also the suffix of the generated test name, so it has to be unique and made of letters,
    // digits and underscores.
    const char* name;
    std::string source;
    const char* diagnostic;  // the first line of stderr
};

std::string repeated(const std::string& unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += unit;
    return text;
}

// 8,001 strings, each of 921,600 characters and so within the bound on one
// string: together far more than the process can hold.
std::string manyLongStrings() {
    return "s$ = \"" + repeated("x", 900) + "\"\n"
           "for i = 1 to 10 : s$ = s$ + s$ : next i\n"
           "dim a$(8000)\n"
           "for i = 0 to 8000\n"
           "a$(i) = s$\n"
           "next i\n";
}

class BadProgramTest : public testing::TestWithParam<BadProgram> {};

TEST_P(BadProgramTest, EndsWithStatusTwoAndTheFaultsPlace) {
    const BadProgram& c = GetParam();
    std::string file = std::string(c.name) + ".dba";
    RunResult run = runProgramText(file, c.source, {});
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    std::string first = run.err.substr(0, run.err.find('\n'));
    // The message may give the program's whole path, and the scratch folder differs between test
    // processes, so only the text from the last mention of the file name is compared:
    // "folder/syntax.dba:2:9: ..." becomes "syntax.dba:2:9: ...".
    std::string tail = first.size() >= file.size() + 1 ? first.substr(first.rfind(file)) : first;
    EXPECT_EQ(tail, file + ":" + c.diagnostic) << run.err;
}

// Columns count from 1 and point at the faulty part: in "rate = 1 / n" the slash is column 10, and
// "x = (1 +" has 8 characters, so the missing operand is at 9. In power_chain the first ^ is
// column 6 and each "^2" takes two, so column 2004 is the 1000th ^ (6 + 2 * 999). The last
// parameter names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Runner, BadProgramTest,
    testing::Values(
        BadProgram{"syntax", "KWZ_NewtonCreate\nx = (1 +\n", "2:9: expected an expression before the end of the line"},
        BadProgram{"unknown_command", "KWZ_NewtonCreate\nKWZ_NewtonSpin 1\n", "2:1: unknown command 'KWZ_NewtonSpin'"},
        BadProgram{"argument_count", "KWZ_SetVector 1.0\n", "1:1: KWZ_SetVector takes 3, 4 or 5 arguments, not 1"},
        BadProgram{"argument_types", "c = KWZ_NewtonCreateBox(\"big\", 1.0, 1.0)\n",
                   "1:5: no form of KWZ_NewtonCreateBox takes (string, float, float)"},
        BadProgram{"undefined_label", "do\ngosub update\nloop\n", "2:7: label 'update' is not defined"},
        BadProgram{"division_by_zero", "n = 0\nsync\nrate = 1 / n\n", "3:10: Runtime Error 119 - Division by zero"},
        BadProgram{"index_out_of_range", "dim body(3)\nfor i = 1 to 4\nbody(i) = i\nnext i\n",
                   "3:6: Runtime Error 118 - Array does not exist or array subscript out of bounds (index 4 is "
                   "outside array body (0 to 3))"},
        BadProgram{"missing_object", "position object 3, 0, 0, 0\n", "1:1: Runtime Error 7008 - Object does not exist (object 3)"},
        BadProgram{"power_chain", "x = 2\ny = x" + repeated("^2", 50000) + "\n",
                   "2:2004: expression is too long"},
        BadProgram{"many_long_strings", manyLongStrings(), "5:1: strings and arrays would take more than 256 MB"}),
    [](const testing::TestParamInfo<BadProgram>& info) { return std::string(info.param.name); });

// An error box does not end the program: both bad identifiers are reported, the print after the
// first still runs and the exit status stays 0. The failed query itself answers -1, which is the
// printed line.
TEST(RunnerTest, ErrorBoxesArePrintedAndCounted) {
    RunResult run = runProgramText("boxes.dba",
                                   "KWZ_NewtonCreate\nKWZ_NewtonDestroyBody 99\nprint KWZ_BodyGetBuoyancy(0)\n", {});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "-1\n");
    EXPECT_NE(run.err.find("KVQ Newton Wrapper: Rigid Body 99 is not defined!\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("KVQ Newton Wrapper: Rigid Body 0 is not defined!\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.errorBoxes(), 2) << run.err;
}

// KWZ_NewtonUpdate without a step times the step on the frame clock: at
// sync rate 30 every step is 1/30 s, run after run.
TEST(RunnerTest, AnUpdateWithoutAStepRunsOnTheFrameClock) {
    auto program = [](const char* update) {
        return std::string("sync on : sync rate 30\nKWZ_NewtonCreate\nmake object box 1, 1, 1, 1\n"
                           "b = KWZ_NewtonCreateBody(KWZ_NewtonCreateBox(1.0, 1.0, 1.0))\n"
                           "KWZ_BodySetDBProData b, 1\nKWZ_CalculateMIBoxSolid 1.0, 1.0, 1.0, 1.0\n"
                           "KWZ_NewtonBodySetMassMatrix b, 1.0\nKWZ_NewtonBodySetTransformCallback b\n"
                           "KWZ_NewtonBodySetForceAndTorqueCallback b\ndo\n") +
               update + "\nsync\nloop\n";
    };
    RunResult clocked = runProgramText("clocked.dba", program("KWZ_NewtonUpdate"), {"--frames", "40"});
    RunResult again = runProgramText("clocked_again.dba", program("KWZ_NewtonUpdate"), {"--frames", "40"});
    RunResult stepped = runProgramText("stepped.dba", program("KWZ_NewtonUpdate 1.0 / 30.0"), {"--frames", "40"});
    ASSERT_EQ(clocked.exitStatus, 0) << clocked.err;
    // Equal text across two runs shows that the step does not depend on how fast the machine ran.
    EXPECT_EQ(clocked.traceText, again.traceText);
    // The first update comes before the first sync, at time 0: a step of 0.
    // From then on each update steps one frame period, as the explicit one does.
    EXPECT_EQ(clocked.at(40, 1).position[1], stepped.at(39, 1).position[1]);
    // Two bodies that never moved would also be equal above; 39 steps of 1/30 s are 1.3 s of
    // falling, enough to pass -1.
    EXPECT_LT(clocked.at(40, 1).position[1], -1.0f);
}

TEST(RunnerTest, FramesStopALoopAndEveryObjectIsTracedAtEverySync) {
    // The do loop has no exit, so --frames 4 has to end it. x# grows by 0.5 a frame: at frame 3 it
    // is 1.5, which puts object 4 at x = 1.5 and gives object 1 a y angle of 15.
    RunResult run = runProgramText("frames.dba",
                                   "make object cube 1, 1\nmake object sphere 4, 2\nx# = 0\n"
                                   "do\n  x# = x# + 0.5\n  position object 4, x#, 1, 2\n  rotate object 1, 0, x# * 10, 0\n"
                                   "  sync\nloop\n",
                                   {"--frames", "4"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("kwzrun: 4 frames, 0 error boxes"), std::string::npos) << run.err;
    EXPECT_EQ(run.traceText,
              "frame,object,x,y,z,angle_x,angle_y,angle_z\n"
              "1,1,0.0000,0.0000,0.0000,0.0000,5.0000,0.0000\n"
              "1,4,0.5000,1.0000,2.0000,0.0000,0.0000,0.0000\n"
              "2,1,0.0000,0.0000,0.0000,0.0000,10.0000,0.0000\n"
              "2,4,1.0000,1.0000,2.0000,0.0000,0.0000,0.0000\n"
              "3,1,0.0000,0.0000,0.0000,0.0000,15.0000,0.0000\n"
              "3,4,1.5000,1.0000,2.0000,0.0000,0.0000,0.0000\n"
              "4,1,0.0000,0.0000,0.0000,0.0000,20.0000,0.0000\n"
              "4,4,2.0000,1.0000,2.0000,0.0000,0.0000,0.0000\n");
}

TEST(RunnerTest, CommandLineFaultsEndWithStatusOne) {
    // Status 1 keeps a runner that could not start a program apart from status 2, a fault in the
    // program.
    EXPECT_EQ(kwzrun_test::runProgramFile(kwzrun_test::scratchDirectory() + "/no-such-program.dba", {}).exitStatus, 1);
    RunResult badOption = runProgramText("ok.dba", "print 1\n", {"--frames", "zero"});
    EXPECT_EQ(badOption.exitStatus, 1);
    EXPECT_NE(badOption.err.find("--frames needs a whole number"), std::string::npos) << badOption.err;
}

}  // namespace
