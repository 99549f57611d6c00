// The constraint graph: a body's edges are its contacts and its joints. It
// decides what wakes whom, which bodies form one island (they freeze and
// wake together), and which pairs of bodies may collide.
#pragma once

#include "dynamics/body.h"
#include "joints/joint.h"
#include "world/contact.h"

namespace engine {

struct World;

// Visits every body linked to this one: through a touching contact or a
// joint (a joint to the world links to nothing). visit(Body& other).
// The joint half of it: the bodies a live joint links to this one.
template <class Visit>
void forEachJointedBody(Body& body, Visit&& visit) {
    for (JointEdge* e = body.joints; e; e = e->next) {
        if (e->other && !e->joint->destroyed) visit(*e->other);
    }
}

template <class Visit>
void forEachLinkedBody(Body& body, Visit&& visit) {
    for (ContactEdge* e = body.contacts; e; e = e->next) {
        if (e->contact->touching) visit(*e->other);
    }
    forEachJointedBody(body, visit);
}

void linkJoint(Joint& joint);
void unlinkJoint(Joint& joint);

// Whether the joints let a and b collide: not when a joint of collision
// state 0 joins them, nor when either has joint-recursive collision set and
// reaches the other through a chain of such joints (a rag doll's bones).
bool jointsAllowCollision(World& world, const Body& a, const Body& b);

}  // namespace engine
