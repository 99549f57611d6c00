#include "collision/broadphase.h"

#include <algorithm>

#include "core/settings.h"

namespace engine {

BroadPhase::BroadPhase(Allocator* allocator) : nodes_(allocator), stack_(allocator) {}

int BroadPhase::allocateNode() {
    if (freeList_ < 0) {
        int index = nodes_.size();
        nodes_.push_back(Node{});
        if (nodes_.size() == index) return -1;
        return index;
    }
    int index = freeList_;
    freeList_ = nodes_[index].parent;
    nodes_[index] = Node{};
    return index;
}

void BroadPhase::freeNode(int id) {
    nodes_[id].height = -1;
    nodes_[id].userData = nullptr;
    nodes_[id].parent = freeList_;
    freeList_ = id;
}

int BroadPhase::createProxy(const Aabb& aabb, void* userData) {
    // The leaf and the parent that insertLeaf needs are both taken up front,
    // so a failing allocator leaves the tree as it was.
    int leaf = allocateNode();
    if (leaf < 0) return -1;
    int spare = allocateNode();
    if (spare < 0) {
        freeNode(leaf);
        return -1;
    }
    freeNode(spare);
    Node& node = nodes_[leaf];
    node.aabb = expand(aabb, kAabbMargin);
    node.userData = userData;
    node.height = 0;
    insertLeaf(leaf);
    ++proxyCount_;
    return leaf;
}

void BroadPhase::destroyProxy(int id) {
    removeLeaf(id);
    freeNode(id);
    --proxyCount_;
}

bool BroadPhase::moveProxy(int id, const Aabb& aabb, const Vec3& displacement) {
    const Aabb& current = nodes_[id].aabb;
    // The box now and where the displacement takes it: the pairs it meets
    // on the way must be known before it moves.
    Aabb swept = aabb;
    for (int i = 0; i < 3; ++i) {
        if (displacement[i] < 0.0f) {
            swept.min[i] += displacement[i];
        } else {
            swept.max[i] += displacement[i];
        }
    }
    // A box that still holds the sweep and is not grossly larger than
    // needed stays.
    if (contains(current, swept) && contains(expand(swept, 4.0f * kAabbMargin), current)) return false;
    Aabb fat = expand(swept, kAabbMargin);
    removeLeaf(id);
    nodes_[id].aabb = fat;
    insertLeaf(id);
    return true;
}

void BroadPhase::insertLeaf(int leaf) {
    if (root_ < 0) {
        root_ = leaf;
        nodes_[leaf].parent = -1;
        return;
    }

    // Descend towards the sibling that grows the tree's total area least:
    // stopping here costs a new parent of the combined area; going on costs
    // what the child grows plus the enlargement of every ancestor above it.
    Aabb leafBox = nodes_[leaf].aabb;
    int index = root_;
    while (nodes_[index].child1 >= 0) {
        const Node& node = nodes_[index];
        float area = halfArea(node.aabb);
        float combinedArea = halfArea(merge(node.aabb, leafBox));
        float stopCost = 2.0f * combinedArea;
        float inheritedCost = 2.0f * (combinedArea - area);
        auto descendCost = [&](int child) {
            const Node& c = nodes_[child];
            float grown = halfArea(merge(c.aabb, leafBox));
            return (c.child1 < 0 ? grown : grown - halfArea(c.aabb)) + inheritedCost;
        };
        float cost1 = descendCost(node.child1);
        float cost2 = descendCost(node.child2);
        if (stopCost < cost1 && stopCost < cost2) break;
        index = cost1 < cost2 ? node.child1 : node.child2;
    }

    int sibling = index;
    int newParent = allocateNode();  // cannot fail: createProxy kept a node free
    Node& parent = nodes_[newParent];
    int oldParent = nodes_[sibling].parent;
    parent.parent = oldParent;
    parent.aabb = merge(leafBox, nodes_[sibling].aabb);
    parent.height = nodes_[sibling].height + 1;
    parent.child1 = sibling;
    parent.child2 = leaf;
    nodes_[sibling].parent = newParent;
    nodes_[leaf].parent = newParent;
    if (oldParent < 0) {
        root_ = newParent;
    } else if (nodes_[oldParent].child1 == sibling) {
        nodes_[oldParent].child1 = newParent;
    } else {
        nodes_[oldParent].child2 = newParent;
    }
    refitUpwards(newParent);
}

void BroadPhase::removeLeaf(int leaf) {
    if (leaf == root_) {
        root_ = -1;
        return;
    }
    int parent = nodes_[leaf].parent;
    int grandParent = nodes_[parent].parent;
    int sibling = nodes_[parent].child1 == leaf ? nodes_[parent].child2 : nodes_[parent].child1;
    if (grandParent < 0) {
        root_ = sibling;
        nodes_[sibling].parent = -1;
        freeNode(parent);
        return;
    }
    if (nodes_[grandParent].child1 == parent) {
        nodes_[grandParent].child1 = sibling;
    } else {
        nodes_[grandParent].child2 = sibling;
    }
    nodes_[sibling].parent = grandParent;
    freeNode(parent);
    refitUpwards(grandParent);
}

void BroadPhase::refitUpwards(int index) {
    while (index >= 0) {
        index = balance(index);
        Node& node = nodes_[index];
        const Node& c1 = nodes_[node.child1];
        const Node& c2 = nodes_[node.child2];
        node.height = 1 + std::max(c1.height, c2.height);
        node.aabb = merge(c1.aabb, c2.aabb);
        index = node.parent;
    }
}

// If one child of a is two levels taller than the other, lifts the taller
// child into a's place (an AVL rotation) and returns the index now there.
int BroadPhase::balance(int a) {
    Node& nodeA = nodes_[a];
    if (nodeA.child1 < 0 || nodeA.height < 2) return a;
    int b = nodeA.child1;
    int c = nodeA.child2;
    int skew = nodes_[c].height - nodes_[b].height;
    if (skew >= -1 && skew <= 1) return a;

    // `up` rises above a; `keep` is a's other child. Of up's two children
    // the taller stays with up, the shorter moves under a in up's place.
    int up = skew > 1 ? c : b;
    int keep = skew > 1 ? b : c;
    Node& nodeUp = nodes_[up];
    int f = nodeUp.child1;
    int g = nodeUp.child2;
    int tall = nodes_[f].height > nodes_[g].height ? f : g;
    int shortChild = tall == f ? g : f;

    nodeUp.parent = nodeA.parent;
    if (nodeUp.parent < 0) {
        root_ = up;
    } else if (nodes_[nodeUp.parent].child1 == a) {
        nodes_[nodeUp.parent].child1 = up;
    } else {
        nodes_[nodeUp.parent].child2 = up;
    }
    nodeUp.child1 = a;
    nodeUp.child2 = tall;
    nodeA.parent = up;
    nodeA.child1 = keep;
    nodeA.child2 = shortChild;
    nodes_[shortChild].parent = a;

    nodeA.aabb = merge(nodes_[keep].aabb, nodes_[shortChild].aabb);
    nodeA.height = 1 + std::max(nodes_[keep].height, nodes_[shortChild].height);
    nodeUp.aabb = merge(nodeA.aabb, nodes_[tall].aabb);
    nodeUp.height = 1 + std::max(nodeA.height, nodes_[tall].height);
    return up;
}

}  // namespace engine
