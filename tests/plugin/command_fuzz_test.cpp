// Command sequences as a careless BASIC program would send them, run with
// the fuzzer's oracles (command_sequence.h): whatever the order and the
// arguments, no dead engine handle reaches the engine, no body state turns
// non-finite, no world outlives its destruction and nothing crashes. The
// committed corpus is replayed here; the fuzzer mutates it in CI.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "command_sequence.h"

namespace {

// Only a command stuck for this long counts here: the fuzzer's run sets
// the tighter bound.
constexpr double kStallSeconds = 60.0;

// The sequences save files under the names they pass as strings, relative
// to the current directory: this build's scratch folder here.
class CommandFuzz : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
        mkdir(KWZ_PLUGIN_SCRATCH_DIR, 0755);
        ASSERT_EQ(chdir(KWZ_PLUGIN_SCRATCH_DIR), 0);
    }
    void TearDown() override { EXPECT_EQ(chdir(previous_), 0); }

private:
    char previous_[4096] = {};
};

TEST_F(CommandFuzz, EveryCorpusSequenceKeepsTheOracles) {
    std::vector<std::vector<uint8_t>> corpus = kwz_fuzz::readCorpus(KWZ_FUZZ_CORPUS);
    ASSERT_GE(corpus.size(), 8u);
    kwz_fuzz::SequenceRunner runner(KWZ_PLUGIN_PATH, kStallSeconds);
    for (size_t i = 0; i < corpus.size(); ++i) {
        kwz_fuzz::Outcome outcome = runner.run(corpus[i].data(), corpus[i].size());
        EXPECT_TRUE(outcome.ok) << "corpus input " << i << ": " << outcome.failure;
        EXPECT_GT(outcome.commands, 3) << "corpus input " << i;
    }
}

// Long random byte strings from a fixed generator, so a failure replays.
TEST_F(CommandFuzz, RandomSequencesKeepTheOracles) {
    kwz_fuzz::SequenceRunner runner(KWZ_PLUGIN_PATH, kStallSeconds);
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        uint32_t state = seed * 2654435761u;
        std::vector<uint8_t> input(12000);
        for (uint8_t& byte : input) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = static_cast<uint8_t>(state >> 24);
        }
        kwz_fuzz::Outcome outcome = runner.run(input.data(), input.size());
        EXPECT_TRUE(outcome.ok) << "seed " << seed << ": " << outcome.failure;
        EXPECT_GT(outcome.commands, 2000) << "seed " << seed;
    }
}

}  // namespace
