// Dynamic AABB tree over the bodies of a world. Leaves hold fattened boxes so
// that small motions need no tree update; inserts descend by the surface-area
// cost of the enlarged parents and the tree is kept balanced by AVL rotations
// on the way back up. Proxy ids are leaf node indices and are reused after
// destroyProxy. The world looks for new pairs by querying the fat boxes of
// the proxies that were re-inserted, so a resting pile costs next to nothing.
#pragma once

#include "collision/aabb.h"
#include "core/math.h"
#include "core/memory.h"

namespace engine {

class BroadPhase {
public:
    explicit BroadPhase(Allocator* allocator);
    BroadPhase(const BroadPhase&) = delete;
    BroadPhase& operator=(const BroadPhase&) = delete;

    // Returns -1 when the allocator fails.
    int createProxy(const Aabb& aabb, void* userData);
    void destroyProxy(int id);
    // Re-inserts the proxy when aabb has left its fat box (returns true then),
    // fattening by kAabbMargin and stretching the box along the predicted
    // displacement of the next step.
    bool moveProxy(int id, const Aabb& aabb, const Vec3& displacement = Vec3{});

    void* userData(int id) const { return nodes_[id].userData; }
    const Aabb& fatAabb(int id) const { return nodes_[id].aabb; }
    int proxyCount() const { return proxyCount_; }
    // 0 for an empty tree or a single leaf.
    int height() const { return root_ < 0 ? 0 : nodes_[root_].height; }

    // callback(id) for every proxy whose fat box overlaps aabb; returning
    // false stops the query.
    template <class F>
    void query(const Aabb& aabb, F&& callback) const;

private:
    struct Node {
        Aabb aabb;
        void* userData = nullptr;
        int parent = -1;  // next free node while on the free list
        int child1 = -1;  // -1 for a leaf
        int child2 = -1;
        int height = -1;  // 0 for a leaf, -1 while free
    };

    int allocateNode();
    void freeNode(int id);
    void insertLeaf(int leaf);
    void removeLeaf(int leaf);
    int balance(int a);
    void refitUpwards(int index);

    Array<Node> nodes_;
    mutable Array<int> stack_;
    int root_ = -1;
    int freeList_ = -1;
    int proxyCount_ = 0;
};

template <class F>
void BroadPhase::query(const Aabb& aabb, F&& callback) const {
    if (root_ < 0) return;
    stack_.clear();
    stack_.push_back(root_);
    while (!stack_.empty()) {
        int index = stack_.back();
        stack_.pop_back();
        const Node& node = nodes_[index];
        if (!overlaps(node.aabb, aabb)) continue;
        if (node.child1 < 0) {
            if (!callback(index)) return;
        } else {
            stack_.push_back(node.child1);
            stack_.push_back(node.child2);
        }
    }
}

}  // namespace engine
