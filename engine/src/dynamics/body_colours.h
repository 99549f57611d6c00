// Greedy graph colouring of constraints by the two bodies each joins (as
// Box2D v3 colours its constraint graph): a constraint takes the first
// colour in which neither of its moving bodies is used yet, so the
// constraints of one colour share no moving body and can be solved side by
// side. Body 0, the shared immovable body, fits every colour.
#pragma once

#include <cstdint>

#include "core/memory.h"

namespace engine {

class BodyColours {
public:
    // Colours tried before a constraint is left to the scalar pass.
    static constexpr int kColours = 16;

    explicit BodyColours(Allocator* allocator) : used_(allocator) {}

    // Every colour free again for bodies [0, bodyCount); false when memory
    // ran out.
    bool reset(int bodyCount);
    // The colour a constraint between bodies a and b takes, -1 when none is
    // free.
    int take(int a, int b);

private:
    Array<uint32_t> used_;  // per colour: a bit per body
    int words_ = 0;         // per colour
};

// Lays the items [0, n) out by bucket (bucketOf[i] in [0, buckets), or -1
// for none), keeping their order within a bucket: order holds the items,
// bucket b from start[b] to start[b + 1]. start has buckets + 1 entries.
void sortByBucket(const int* bucketOf, int n, int buckets, int* start, int* order);

}  // namespace engine
