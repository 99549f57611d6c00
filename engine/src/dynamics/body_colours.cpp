#include "dynamics/body_colours.h"

namespace engine {

bool BodyColours::reset(int bodyCount) {
    words_ = (bodyCount + 31) / 32;
    used_.resize(kColours * words_);
    if (used_.size() != kColours * words_) return false;
    for (uint32_t& w : used_) w = 0;
    return true;
}

int BodyColours::take(int a, int b) {
    const uint32_t bitA = 1u << (a % 32), bitB = 1u << (b % 32);
    for (int c = 0; c < kColours; ++c) {
        uint32_t* used = used_.data() + c * words_;
        if (a != 0 && (used[a / 32] & bitA)) continue;
        if (b != 0 && (used[b / 32] & bitB)) continue;
        if (a != 0) used[a / 32] |= bitA;
        if (b != 0) used[b / 32] |= bitB;
        return c;
    }
    return -1;
}

void sortByBucket(const int* bucketOf, int n, int buckets, int* start, int* order) {
    for (int b = 0; b <= buckets; ++b) start[b] = 0;
    for (int i = 0; i < n; ++i) {
        if (bucketOf[i] >= 0) ++start[bucketOf[i] + 1];
    }
    for (int b = 0; b < buckets; ++b) start[b + 1] += start[b];
    // Filled from the front of each bucket; start[b] runs up to where
    // bucket b ends, and is put back after.
    for (int i = 0; i < n; ++i) {
        if (bucketOf[i] >= 0) order[start[bucketOf[i]]++] = i;
    }
    for (int b = buckets; b > 0; --b) start[b] = start[b - 1];
    start[0] = 0;
}

}  // namespace engine
