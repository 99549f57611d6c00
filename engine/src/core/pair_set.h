// A set of unordered pairs of distinct 32-bit ids (the serials of two
// bodies): open addressing with linear probing, at most half full, and
// deletion by shifting the run back, so there are no tombstones and a
// lookup is one or two probes however many pairs come and go.
#pragma once

#include <cstdint>
#include <utility>

#include "core/memory.h"

namespace engine {

class PairSet {
public:
    explicit PairSet(Allocator* allocator) : allocator_(allocator), slots_(allocator) {}

    bool contains(uint32_t a, uint32_t b) const {
        if (slots_.empty()) return false;
        const uint64_t k = key(a, b);
        for (int i = home(k);; i = next(i)) {
            if (slots_[i] == k) return true;
            if (slots_[i] == kEmpty) return false;
        }
    }
    // False when the set could not grow; the pair is then not in it.
    bool insert(uint32_t a, uint32_t b) {
        if (2 * (count_ + 1) > slots_.size() && !grow()) return false;
        const uint64_t k = key(a, b);
        int i = home(k);
        while (slots_[i] != kEmpty) {
            if (slots_[i] == k) return true;
            i = next(i);
        }
        slots_[i] = k;
        ++count_;
        return true;
    }
    void erase(uint32_t a, uint32_t b) {
        if (slots_.empty()) return;
        const uint64_t k = key(a, b);
        int hole = home(k);
        while (slots_[hole] != k) {
            if (slots_[hole] == kEmpty) return;
            hole = next(hole);
        }
        // Every later entry of the run that may sit in the hole moves back.
        for (int i = next(hole); slots_[i] != kEmpty; i = next(i)) {
            int h = home(slots_[i]);
            bool reachable = hole <= i ? (h <= hole || h > i) : (h <= hole && h > i);
            if (!reachable) continue;
            slots_[hole] = slots_[i];
            hole = i;
        }
        slots_[hole] = kEmpty;
        --count_;
    }
    void clear() {
        for (uint64_t& s : slots_) s = kEmpty;
        count_ = 0;
    }
    int size() const { return count_; }

private:
    // Distinct ids never give 0: the larger one is at least 1.
    static constexpr uint64_t kEmpty = 0;
    static uint64_t key(uint32_t a, uint32_t b) {
        return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
    }
    // Fibonacci hashing: the high bits of the product are well mixed.
    static int home(uint64_t k, int size) {
        return static_cast<int>(((k * 0x9E3779B97F4A7C15ull) >> 32) & static_cast<uint64_t>(size - 1));
    }
    int home(uint64_t k) const { return home(k, slots_.size()); }
    int next(int i) const { return (i + 1) & (slots_.size() - 1); }
    bool grow() {
        const int capacity = slots_.empty() ? 64 : 2 * slots_.size();
        Array<uint64_t> bigger(allocator_);
        bigger.resize(capacity);
        if (bigger.size() != capacity) return false;
        for (uint64_t k : slots_) {
            if (k == kEmpty) continue;
            int i = home(k, capacity);
            while (bigger[i] != kEmpty) i = (i + 1) & (capacity - 1);
            bigger[i] = k;
        }
        slots_ = std::move(bigger);
        return true;
    }

    Allocator* allocator_;
    Array<uint64_t> slots_;
    int count_ = 0;
};

}  // namespace engine
