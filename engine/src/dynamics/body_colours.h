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

    explicit BodyColours(Allocator* allocator) : used_(allocator), latest_(allocator) {}

    // Every colour free again for bodies [0, bodyCount); false when memory
    // ran out.
    bool reset(int bodyCount);
    // The colour a constraint between bodies a and b takes, -1 when none is
    // free.
    int take(int a, int b);
    // As take, but the colour is the first free one after the colours
    // already taken on either moving body, where there is one: solved
    // colour by colour, constraints that share a body then keep the order
    // in which they were taken, and Gauss-Seidel gives the result of
    // solving them one by one in that order. Past the last colour, the
    // first free one.
    int takeInOrder(int a, int b);

private:
    Array<uint32_t> used_;  // per colour: a bit per body
    int words_ = 0;         // per colour
    Array<int> latest_;     // per body: the last colour taken on it, -1 none
};

// Lays the items [0, n) out by bucket (bucketOf[i] in [0, buckets), or -1
// for none), keeping their order within a bucket: order holds the items,
// bucket b from start[b] to start[b + 1]. start has buckets + 1 entries.
void sortByBucket(const int* bucketOf, int n, int buckets, int* start, int* order);

}  // namespace engine
