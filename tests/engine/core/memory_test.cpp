/*
 * Runs the engine's Array and Allocator against an allocator that keeps accounts, so that leaks,
 * wrong sizes and needless allocations show up as numbers. Each test plugs the Ledger functions
 * into an Allocator and compares the counters with what the array reports. The counters are static
 * and shared by all tests, so a test that changes the budget must restore it, and allocation
 * counts are taken as differences.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/memory.h"

namespace engine {
namespace {

struct Ledger {
    static inline int blocks = 0;
    static inline int allocations = 0;
    static inline long long bytes = 0;
    // Taken down by each allocation and given back by each release; a request above what is left
    // gets null.
    static inline int budget = 1 << 30;  // bytes the next allocations may take
    static void* allocate(int size) {
        if (size > budget) return nullptr;
        budget -= size;
        ++allocations;
        ++blocks;
        bytes += size;
        return std::malloc(static_cast<size_t>(size));
    }
    // The size must be the one the block was allocated with, or the byte count would not return to
    // zero.
    static void release(void* p, int size) {
        budget += size;
        --blocks;
        bytes -= size;
        std::free(p);
    }
};

// Counts live instances, to show construction and destruction pair up.
struct Tracked {
    static inline int live = 0;
    int value = 0;
    Tracked() { ++live; }
    explicit Tracked(int v) : value(v) { ++live; }
    Tracked(const Tracked& o) : value(o.value) { ++live; }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --live; }
};

TEST(MemoryTest, ArrayGrowsThroughTheAllocatorAndGivesAllBack) {
    Allocator allocator{&Ledger::allocate, &Ledger::release};
    {
        Array<Tracked> items(&allocator);
        // Each temporary is destroyed after it is copied in, so only the stored elements remain in
        // the live count.
        for (int i = 0; i < 100; ++i) items.push_back(Tracked(i));
        EXPECT_EQ(items.size(), 100);
        EXPECT_EQ(Tracked::live, 100);
        // Growing has released every smaller block, leaving just the current one.
        EXPECT_EQ(Ledger::blocks, 1);
        EXPECT_EQ(Ledger::bytes, items.capacity() * static_cast<long long>(sizeof(Tracked)));

        items.removeSwap(3);  // the last element fills the hole
        EXPECT_EQ(items[3].value, 99);
        EXPECT_EQ(items.size(), 99);
        // The swap moved 99 into slot 3 and left 98 at the end, so this removes 98 and leaves 97
        // last.
        items.pop_back();
        EXPECT_EQ(items.back().value, 97);
        items.resize(120);
        EXPECT_EQ(items[119].value, 0);
        EXPECT_EQ(Tracked::live, 120);

        Array<Tracked> moved(std::move(items));
        EXPECT_TRUE(items.empty());
        EXPECT_EQ(moved.size(), 120);
        int sum = 0;
        for (const Tracked& t : moved) sum += t.value;
        // The values 0 to 99 add up to 4950; 3 and 98 were removed and the elements added by
        // resize are zero, which gives 4849.
        EXPECT_EQ(sum, 99 * 100 / 2 - 3 - 98);
        moved.clear();
        EXPECT_EQ(Tracked::live, 0);
    }
    EXPECT_EQ(Ledger::blocks, 0);
    EXPECT_EQ(Ledger::bytes, 0);

    int* number = allocator.create<int>(42);
    EXPECT_EQ(*number, 42);
    allocator.destroy(number);
    EXPECT_EQ(Ledger::blocks, 0);
}

TEST(MemoryTest, FailedGrowthKeepsTheContents) {
    Allocator allocator{&Ledger::allocate, &Ledger::release};
    Array<int> numbers(&allocator);
    numbers.reserve(8);
    for (int i = 0; i < 8; ++i) numbers.push_back(i);
    Ledger::budget = 0;
    numbers.push_back(8);  // needs a larger block: dropped
    numbers.resize(100);
    // Both the push and the resize are refused whole: the size stays at 8 and no old element is
    // lost.
    EXPECT_EQ(numbers.size(), 8);
    EXPECT_EQ(numbers[7], 7);
    EXPECT_EQ(allocator.create<double>(1.0), nullptr);
    // The budget outlives this test, and the tests after it need to allocate.
    Ledger::budget = 1 << 30;
}

TEST(MemoryTest, GrowingByStepsReallocatesLogarithmically) {
    Allocator allocator{&Ledger::allocate, &Ledger::release};
    Array<int> numbers(&allocator);
    int before = Ledger::allocations;
    for (int n = 1; n <= 1000; ++n) numbers.resize(n);
    EXPECT_EQ(numbers.size(), 1000);
    // Capacities 1, 2, 4 and so on up to 1024 make 11 blocks, where growing to the exact size
    // would take 1000.
    EXPECT_LE(Ledger::allocations - before, 11) << "doubling: at most log2(1000) + 1 blocks";
}

TEST(MemoryTest, SizesBeyondTheIntRangeAreRefused) {
    Allocator allocator{&Ledger::allocate, &Ledger::release};
    Array<double> numbers(&allocator);
    int before = Ledger::allocations;
    // 8 * (2^29 + 1) bytes wraps to 8 in an int.
    numbers.resize((1 << 29) + 1);
    EXPECT_EQ(numbers.size(), 0);
    // The wrapped size of 8 bytes would have been granted, leaving a tiny block for a huge array,
    // so the refusal has to come before the allocator is called.
    EXPECT_EQ(Ledger::allocations, before) << "nothing asked of the allocator";
    numbers.reserve(0x7fffffff);
    EXPECT_EQ(Ledger::allocations, before);
}

}  // namespace
}  // namespace engine
