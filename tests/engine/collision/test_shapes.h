// Shared helpers of the collision tests: an allocator that counts what is
// outstanding, placements from axis-angle rotations, and owned shapes.
#pragma once

#include <cmath>
#include <cstdlib>

#include "collision/shape.h"
#include "core/math.h"
#include "core/memory.h"

namespace engine::test {

struct CountingAllocator {
    static inline int blocks = 0;
    static inline long long bytes = 0;
    static void* allocate(int size) {
        ++blocks;
        bytes += size;
        return std::malloc(static_cast<size_t>(size));
    }
    static void release(void* p, int size) {
        --blocks;
        bytes -= size;
        std::free(p);
    }
    static Allocator make() { return Allocator{&allocate, &release}; }
};

inline Mat33 rotation(Vec3 axis, float angle) {
    Vec3 a = normalize(axis) * std::sin(0.5f * angle);
    return toMatrix(Quat{a.x, a.y, a.z, std::cos(0.5f * angle)});
}
inline Transform place(Vec3 position, Mat33 r = Mat33{}) { return Transform{r, position}; }

// Releases its shape at scope end.
class ShapeRef {
public:
    ShapeRef(Allocator* allocator, Shape* shape) : allocator_(allocator), shape_(shape) {}
    ~ShapeRef() {
        if (shape_) releaseShape(allocator_, shape_);
    }
    ShapeRef(const ShapeRef&) = delete;
    ShapeRef& operator=(const ShapeRef&) = delete;
    Shape* get() const { return shape_; }
    Shape* operator->() const { return shape_; }

private:
    Allocator* allocator_;
    Shape* shape_;
};

}  // namespace engine::test
