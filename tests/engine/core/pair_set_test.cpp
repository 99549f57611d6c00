/*
 * Checks PairSet, a hash set of unordered id pairs, in two ways. The first test applies the same
 * random inserts and erases to a std::set and compares the two; the second lets the allocator
 * refuse to grow the table and checks that the stored pairs survive.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>

#include "core/pair_set.h"

namespace engine {
namespace {

TEST(PairSet, MatchesAnOrderedSetThroughInsertsAndErasesOfCollidingRuns) {
    // Few ids, many operations: long probe runs that wrap around the table,
    // and erases in their middle, whose later entries must stay reachable.
    Allocator allocator;
    PairSet set(&allocator);
    std::set<std::pair<uint32_t, uint32_t>> expected;
    // A fixed seed repeats the same operations on every run. The low 8 bits are shifted out
    // because they repeat quickly in this kind of generator.
    uint32_t seed = 12345;
    auto random = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int op = 0; op < 20000; ++op) {
        uint32_t a = random(60), b = random(60);
        if (a == b) continue;
        // The reference stores the smaller id first, while the set is given the ids in either
        // order and must treat both as one pair.
        auto key = std::make_pair(a < b ? a : b, a < b ? b : a);
        if (random(3) == 0) {
            set.erase(b, a);
            expected.erase(key);
        } else {
            // Inserting a pair that is already there also returns true.
            ASSERT_TRUE(set.insert(a, b));
            expected.insert(key);
        }
        ASSERT_EQ(set.size(), static_cast<int>(expected.size()));
        // Comparing all 1770 pairs is slow, so it is done only on some operations; the size is
        // checked on each one that is not skipped.
        if (op % 97 != 0) continue;
        for (uint32_t x = 0; x < 60; ++x) {
            for (uint32_t y = x + 1; y < 60; ++y) {
                ASSERT_EQ(set.contains(y, x), expected.count({x, y}) == 1) << x << ", " << y << " at " << op;
            }
        }
    }
}

TEST(PairSet, ARefusedGrowthKeepsThePairsItHas) {
    // Static, so the lambda can use it without a capture and still convert to a plain function
    // pointer.
    static int budget;
    Allocator allocator;
    allocator.allocate = [](int size) -> void* {
        if (size > budget) return nullptr;
        budget -= size;
        return std::malloc(static_cast<size_t>(size));
    };
    allocator.release = [](void* p, int) { std::free(p); };
    budget = 64 * 8;  // the first table only
    PairSet set(&allocator);
    int kept = 0;
    // Inserts 33 to 40 need a larger table, are refused and return false.
    for (uint32_t i = 1; i <= 40; ++i) kept += set.insert(0, i) ? 1 : 0;
    EXPECT_EQ(kept, 32) << "half of the first table";
    for (uint32_t i = 1; i <= 40; ++i) EXPECT_EQ(set.contains(i, 0), i <= 32) << i;
}

}  // namespace
}  // namespace engine
