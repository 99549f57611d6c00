/*
 * Checks the tree of fattened boxes against a brute force search over the same boxes. The fixture
 * keeps ids and tight boxes in step by index while proxies are created, moved and replaced, and
 * both searches return sorted pairs with the smaller id first, so they compare directly. Other
 * tests pin down when a move changes the fat box and that the allocator gets its blocks back.
 * Scenes come from a seeded generator, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "collision/broadphase.h"
#include "core/settings.h"
#include "test_shapes.h"

namespace engine {
namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Small fixed-seed generator, so the scene is the same on every platform.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed) {}
    // The state wraps modulo 2^32. Its top 24 bits fit a float exactly, and dividing by 2^24 gives
    // a fraction from 0 to just under 1.
    float uniform(float lo, float hi) {
        state_ = state_ * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
    }

private:
    uint32_t state_;
};

// Braced lists are evaluated left to right, so the draws reach x, y and z in a fixed order. Half
// extents of at least 0.2 keep min below max.
Aabb randomBox(Random& random) {
    Vec3 c{random.uniform(-20, 20), random.uniform(-20, 20), random.uniform(-20, 20)};
    Vec3 h{random.uniform(0.2f, 2), random.uniform(0.2f, 2), random.uniform(0.2f, 2)};
    return {c - h, c + h};
}

class BroadPhaseTest : public ::testing::Test {
protected:
    // Pairs as the world finds them: each proxy's fat box queried.
    Pairs treePairs() const {
        Pairs pairs;
        for (int id : ids_) {
            broadphase_.query(broadphase_.fatAabb(id), [&](int other) {
                // Drops the proxy's own hit and the second sighting of a pair: if 3 and 7 overlap,
                // the query of 3 keeps (3, 7) and that of 7 skips 3.
                if (id < other) pairs.emplace_back(id, other);
                return true;
            });
        }
        // The order of hits depends on the shape of the tree.
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }
    // All overlapping fat boxes in (a, b) order.
    Pairs bruteForcePairs() const {
        Pairs pairs;
        for (size_t i = 0; i < ids_.size(); ++i) {
            for (size_t j = 0; j < ids_.size(); ++j) {
                int a = ids_[i], b = ids_[j];
                // Reused ids leave ids_ unsorted, so the loops visit both orders and keep the one
                // with a < b; starting j after i could yield (7, 3).
                if (a >= b) continue;
                if (overlaps(broadphase_.fatAabb(a), broadphase_.fatAabb(b))) pairs.emplace_back(a, b);
            }
        }
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }

    // Declared before broadphase_, which holds its address, so it is built first and destroyed
    // last.
    Allocator allocator_ = test::CountingAllocator::make();
    BroadPhase broadphase_{&allocator_};
    std::vector<int> ids_;
    std::vector<Aabb> boxes_;
};

TEST_F(BroadPhaseTest, PairsMatchBruteForceThroughMovesAndRemovals) {
    Random random(12345u);
    for (int i = 0; i < 400; ++i) {
        boxes_.push_back(randomBox(random));
        ids_.push_back(broadphase_.createProxy(boxes_.back(), &boxes_));
    }
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        for (size_t i = 0; i < ids_.size(); ++i) {
            if (i % 10 == 0) continue;  // some never move
            Vec3 step{random.uniform(-0.3f, 0.3f), random.uniform(-0.3f, 0.3f), random.uniform(-0.3f, 0.3f)};
            if (i % 7 == 0) step *= 20.0f;  // some jump far
            boxes_[i] = {boxes_[i].min + step, boxes_[i].max + step};
            broadphase_.moveProxy(ids_[i], boxes_[i], step);
            ASSERT_TRUE(contains(broadphase_.fatAabb(ids_[i]), boxes_[i]));
        }
        // Replace a few proxies, so freed ids are reused.
        for (int k = 0; k < 5; ++k) {
            // Round 1 picks 37, 48, 59, 70 and 81; the five indices within a round differ.
            size_t victim = static_cast<size_t>(round * 37 + k * 11) % ids_.size();
            broadphase_.destroyProxy(ids_[victim]);
            boxes_[victim] = randomBox(random);
            ids_[victim] = broadphase_.createProxy(boxes_[victim], nullptr);
        }
        Pairs expected = bruteForcePairs();
        // Guards against a scene so sparse that two nearly empty lists would agree.
        ASSERT_GT(expected.size(), 50u);
        EXPECT_EQ(treePairs(), expected);
        EXPECT_EQ(broadphase_.proxyCount(), 400);
        // AVL balance keeps the height logarithmic: about 1.44 log2(n).
        EXPECT_LE(broadphase_.height(), 2 * static_cast<int>(std::log2(400.0)) + 2);
    }
}

TEST_F(BroadPhaseTest, SmallMovesStayInTheFatBox) {
    Aabb box{{0, 0, 0}, {1, 1, 1}};
    int id = broadphase_.createProxy(box, &box);
    EXPECT_EQ(broadphase_.userData(id), &box);
    Vec3 nudge{0.5f * kAabbMargin, 0, 0};
    // Half a margin stays inside the fat box, so moveProxy returns false; three margins leave it
    // and return true.
    EXPECT_FALSE(broadphase_.moveProxy(id, {box.min + nudge, box.max + nudge}));
    Vec3 jump{3.0f * kAabbMargin, 0, 0};
    EXPECT_TRUE(broadphase_.moveProxy(id, {box.min + jump, box.max + jump}));
    // The fat box stretches ahead along the predicted displacement.
    EXPECT_TRUE(broadphase_.moveProxy(id, {box.min + Vec3{5, 0, 0}, box.max + Vec3{5, 0, 0}}, {2, 0, 0}));
    EXPECT_NEAR(broadphase_.fatAabb(id).max.x, 6.0f + kAabbMargin + 2.0f, 1.0e-5f);
    // The trailing side gets the plain margin only, as the displacement stretches just the side
    // ahead.
    EXPECT_NEAR(broadphase_.fatAabb(id).min.x, 5.0f - kAabbMargin, 1.0e-5f);
}

TEST_F(BroadPhaseTest, EveryNodeGoesBackToTheAllocator) {
    using test::CountingAllocator;
    // The counter is static and shared by every allocator, so the test compares with a starting
    // value, not with zero.
    int blocksBefore = CountingAllocator::blocks;
    {
        // The inner scope runs the destructor before the final count.
        BroadPhase local(&allocator_);
        Random random(7u);
        std::vector<int> ids;
        for (int i = 0; i < 100; ++i) ids.push_back(local.createProxy(randomBox(random), nullptr));
        EXPECT_GT(CountingAllocator::blocks, blocksBefore);
        for (int id : ids) local.destroyProxy(id);
        EXPECT_EQ(local.proxyCount(), 0);
        EXPECT_EQ(local.height(), 0);
    }
    EXPECT_EQ(CountingAllocator::blocks, blocksBefore);
}

}  // namespace
}  // namespace engine
