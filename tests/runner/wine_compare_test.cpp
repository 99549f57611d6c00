// The Windows runner under Wine and the native runner print the same
// output and write the same trace, byte for byte, for every example.
#include <gtest/gtest.h>

#include "runner_process.h"

namespace {

struct Example {
    const char* file;
    int frames;
};

class SameAsNativeTest : public testing::TestWithParam<Example> {};

TEST_P(SameAsNativeTest, TraceAndOutputMatch) {
    std::string path = kwzrun_test::examplePath(GetParam().file);
    std::vector<std::string> args = {"--frames", std::to_string(GetParam().frames)};
    kwzrun_test::RunResult windows = kwzrun_test::runProgramFile(path, args);
    kwzrun_test::RunResult native = kwzrun_test::runProgramFile(path, args, {KWZRUN_NATIVE});
    ASSERT_EQ(windows.exitStatus, 0) << windows.err;
    ASSERT_EQ(native.exitStatus, 0) << native.err;
    EXPECT_FALSE(native.traceText.empty());
    EXPECT_TRUE(windows.traceText == native.traceText) << "the traces differ";
    EXPECT_EQ(windows.out, native.out);
    EXPECT_FALSE(native.results.empty());
    EXPECT_EQ(windows.results, native.results);
    EXPECT_EQ(windows.err, native.err);
}

INSTANTIATE_TEST_SUITE_P(Examples, SameAsNativeTest,
                         testing::Values(Example{"falling_boxes.dba", 301}, Example{"force_modes.dba", 121},
                                         Example{"floating_boxes.dba", 3601}, Example{"material_groups.dba", 121},
                                         Example{"contact_report.dba", 121}, Example{"ragdoll_stairs.dba", 361},
                                         Example{"joints.dba", 301}),
                         [](const testing::TestParamInfo<Example>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// Twenty tilted boxes tumbling against each other: any difference in a bit of
// a step, such as a C library's own rounding of sin or cos, grows into a
// different pile within a few frames.
TEST(SameAsNativeTest, ChaoticPileIsTheSameBitForBit) {
    std::string path = std::string(KWZRUN_PROGRAMS_DIR) + "/chaotic_pile.dba";
    std::vector<std::string> args = {"--frames", "300"};
    kwzrun_test::RunResult windows = kwzrun_test::runProgramFile(path, args);
    kwzrun_test::RunResult native = kwzrun_test::runProgramFile(path, args, {KWZRUN_NATIVE});
    ASSERT_EQ(windows.exitStatus, 0) << windows.err;
    ASSERT_EQ(native.exitStatus, 0) << native.err;
    ASSERT_EQ(native.trace.size(), 300u * 21u);
    EXPECT_TRUE(windows.traceText == native.traceText) << "the piles differ";
}

}  // namespace
