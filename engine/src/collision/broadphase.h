// Dynamic AABB tree over the bodies of a world. Leaves hold fattened boxes so
// that small motions need no tree update; inserts descend by the surface-area
// cost of the enlarged parents and the tree is kept balanced by AVL rotations
// on the way back up. Proxy ids are leaf node indices and are reused after
// destroyProxy.
//
// The overlapping pairs persist between queries. Two proxies whose fat boxes
// have not changed still overlap as before, so a query only re-examines the
// proxies created, destroyed or re-inserted since the last one: a resting
// pile costs next to nothing.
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

    // Static proxies never pair with static proxies. Returns -1 when the
    // allocator fails.
    int createProxy(const Aabb& aabb, void* userData, bool isStatic = false);
    void destroyProxy(int id);
    // Re-inserts the proxy when aabb has left its fat box (returns true then),
    // fattening by kAabbMargin and stretching the box along the predicted
    // displacement of the next step.
    bool moveProxy(int id, const Aabb& aabb, const Vec3& displacement = Vec3{});
    void setStatic(int id, bool isStatic);

    void* userData(int id) const { return nodes_[id].userData; }
    bool isStatic(int id) const { return nodes_[id].isStatic; }
    const Aabb& fatAabb(int id) const { return nodes_[id].aabb; }
    int proxyCount() const { return proxyCount_; }
    // 0 for an empty tree or a single leaf.
    int height() const { return root_ < 0 ? 0 : nodes_[root_].height; }

    // callback(id) for every proxy whose fat box overlaps aabb; returning
    // false stops the query.
    template <class F>
    void query(const Aabb& aabb, F&& callback) const;

    // callback(idA, idB) once for every pair of proxies whose fat boxes
    // overlap, idA < idB, in increasing (idA, idB) order.
    template <class F>
    void queryPairs(F&& callback);
    int pairCount() const { return pairs_.size(); }

private:
    struct Node {
        Aabb aabb;
        void* userData = nullptr;
        int parent = -1;  // next free node while on the free list
        int child1 = -1;  // -1 for a leaf
        int child2 = -1;
        int height = -1;  // 0 for a leaf, -1 while free
        bool isStatic = false;
        bool moved = false;  // listed in moved_: its pairs are stale
    };
    struct ProxyPair {
        int a, b;  // a < b
    };

    int allocateNode();
    void freeNode(int id);
    void insertLeaf(int leaf);
    void removeLeaf(int leaf);
    int balance(int a);
    void refitUpwards(int index);
    void markMoved(int id);
    void updatePairs();

    Allocator* allocator_;
    Array<Node> nodes_;
    mutable Array<int> stack_;
    Array<int> moved_;
    Array<ProxyPair> pairs_;     // sorted by (a, b)
    Array<ProxyPair> found_;     // scratch of updatePairs
    Array<ProxyPair> merged_;    // scratch of updatePairs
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

template <class F>
void BroadPhase::queryPairs(F&& callback) {
    updatePairs();
    for (const ProxyPair& pair : pairs_) callback(pair.a, pair.b);
}

}  // namespace engine
