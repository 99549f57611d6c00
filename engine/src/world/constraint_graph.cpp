/*
 * Keeps each joint threaded into its bodies' edge lists and reads those lists to decide whether
 * two bodies may collide. A pair is tested for a direct filtering joint first, and the wider walk
 * runs only if one of the two asks for it.
 */
#include "world/constraint_graph.h"

#include "core/edge_list.h"
#include "world/world.h"

namespace engine {

namespace {
bool filters(const JointEdge* e) { return !e->joint->destroyed && e->joint->collisionState == 0; }

// Breadth-first over the filtering joints from a, looking for b.
bool reachesThroughJoints(World& world, const Body& a, const Body& b) {
    // The queue is the world's scratch array and doubles as the visited list: head moves on but
    // nothing is taken out, so a loop of joints ends.
    Array<const Body*>& queue = world.jointWalk;
    queue.clear();
    queue.push_back(&a);
    for (int head = 0; head < queue.size(); ++head) {
        for (const JointEdge* e = queue[head]->joints; e; e = e->next) {
            const Body* other = e->other;
            // A joint to the world has no other body, so two bodies both pinned to the world are
            // not linked through it.
            if (!other || !filters(e)) continue;
            if (other == &b) return true;
            bool seen = false;
            for (const Body* q : queue) seen = seen || q == other;
            if (!seen) queue.push_back(other);
        }
    }
    return false;
}
}  // namespace

void linkJoint(Joint& joint) {
    joint.childEdge.joint = &joint;
    joint.childEdge.other = joint.parent;
    pushEdge(joint.child->joints, &joint.childEdge);
    if (joint.parent) {
        joint.parentEdge.joint = &joint;
        joint.parentEdge.other = joint.child;
        pushEdge(joint.parent->joints, &joint.parentEdge);
    }
}

void unlinkJoint(Joint& joint) {
    removeEdge(joint.child->joints, &joint.childEdge);
    if (joint.parent) removeEdge(joint.parent->joints, &joint.parentEdge);
}

bool jointsAllowCollision(World& world, const Body& a, const Body& b) {
    if (!a.joints || !b.joints) return true;
    for (const JointEdge* e = a.joints; e; e = e->next) {
        if (e->other == &b && filters(e)) return false;
    }
    // One body's flag is enough: with a-m and m-b filtering, a's flag alone rules out a against b.
    if (!a.jointRecursiveCollision && !b.jointRecursiveCollision) return true;
    return !reachesThroughJoints(world, a, b);
}

}  // namespace engine
