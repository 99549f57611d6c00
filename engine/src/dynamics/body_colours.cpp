#include "dynamics/body_colours.h"

namespace engine {

bool BodyColours::reset(int bodyCount) {
    words_ = (bodyCount + 31) / 32;
    used_.resize(kColours * words_);
    latest_.resize(bodyCount);
    if (used_.size() != kColours * words_ || latest_.size() != bodyCount) return false;
    for (uint32_t& w : used_) w = 0;
    for (int& c : latest_) c = -1;
    return true;
}

namespace {
// The first colour from first on in which neither moving body is used
// yet, taken for both; -1 when there is none.
int takeFrom(uint32_t* usedColours, int words, int first, int a, int b) {
    const uint32_t bitA = 1u << (a % 32), bitB = 1u << (b % 32);
    for (int c = first; c < BodyColours::kColours; ++c) {
        uint32_t* used = usedColours + c * words;
        if (a != 0 && (used[a / 32] & bitA)) continue;
        if (b != 0 && (used[b / 32] & bitB)) continue;
        if (a != 0) used[a / 32] |= bitA;
        if (b != 0) used[b / 32] |= bitB;
        return c;
    }
    return -1;
}
}  // namespace

int BodyColours::take(int a, int b) { return takeFrom(used_.data(), words_, 0, a, b); }

int BodyColours::takeInOrder(int a, int b) {
    int after = a != 0 ? latest_[a] : -1;
    if (b != 0 && latest_[b] > after) after = latest_[b];
    int c = takeFrom(used_.data(), words_, after + 1, a, b);
    if (c < 0) c = takeFrom(used_.data(), words_, 0, a, b);
    if (c < 0) return -1;
    if (a != 0) latest_[a] = c;
    if (b != 0) latest_[b] = c;
    return c;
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
