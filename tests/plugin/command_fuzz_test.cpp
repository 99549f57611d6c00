// Random command sequences, as a careless BASIC program would send them:
// whatever the order and the arguments, no engine handle that died may reach
// the engine (the harness turns every contract violation into a failure)
// and nothing may crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/objects.h"
#include "plugin_harness.h"

using namespace kwz_test;

namespace {

// A small deterministic generator, so a failing sequence can be replayed.
struct Random {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

uint32_t argumentFor(char letter, Random& random) {
    // Identifiers, modes and states near the ones a program makes.
    static const int integers[] = {-1, 0, 1, 1, 2, 2, 3, 4, 5, 4096};
    static const float floats[] = {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f, 1.0f / 60.0f, 10.0f};
    // File names: none (an empty string comes as a null pointer), one that
    // cannot be made, and one file that saves and loads overwrite in turn.
    static const std::string names[] = {"", "/nonexistent/folder/tree.bin",
                                        ::testing::TempDir() + "command_fuzz_tree.bin"};
    if (letter == 'L') return static_cast<uint32_t>(integers[random.below(10)]);
    if (letter == 'S') {
        int pick = random.below(4);
        return pick == 0 ? 0u : kwz_rows::wordOf(names[pick - 1].c_str());
    }
    return bitsOf(floats[random.below(7)]);
}

}  // namespace

TEST(CommandFuzz, RandomSequencesNeverReachTheEngineWithADeadHandle) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        Plugin kwz;
        hostMakeObjectBox(1, 1, 1, 1);
        hostMakeObjectBox(2, 1, 1, 1);
        Random random{seed * 2654435761u};
        kwz.call("KWZ_NewtonCreate");
        kwz.call("KWZ_NewtonCreateBox", 1.0f, 1.0f, 1.0f);
        kwz.call("KWZ_NewtonCreateSphere", 0.5f);
        const std::vector<Row>& rows = kwz.rows();
        for (int call = 0; call < 5000; ++call) {
            const Row& row = rows[random.below(static_cast<int>(rows.size()))];
            // Keep the world alive most of the time so that bodies pile up.
            if (row.name == "KWZ_NewtonDestroy" && random.below(8) != 0) continue;
            uint32_t words[8] = {};
            for (size_t i = 0; i < row.letters.size(); ++i) words[i] = argumentFor(row.letters[i], random);
            kwz_native::NativePlugin::invoke(row.function, words, static_cast<int>(row.letters.size()));
            if (random.below(4) == 0) kwz.call("KWZ_NewtonCreateBody", 1 + random.below(3));
        }
        kwz.call("KWZ_NewtonCreate");
        kwz.call("KWZ_NewtonDestroy");
    }
}
