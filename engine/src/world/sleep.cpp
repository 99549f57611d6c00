#include "world/sleep.h"

#include "core/handle.h"
#include "world/world.h"

namespace engine {

namespace {
void reportActivation(Body& body, unsigned state) {
    if (body.activationCallback) body.activationCallback(toApi<const NewtonBody>(body.handle), state);
}

bool isFrozen(const Body& body) { return body.asleep && !body.destroyed; }

int findRoot(Array<int>& parents, int i) {
    while (parents[i] != i) {
        parents[i] = parents[parents[i]];
        i = parents[i];
    }
    return i;
}
}  // namespace

void wakeBody(World& world, Body& body) {
    body.restFrames = 0;
    if (!body.asleep) return;
    // Depth-first over touching contacts; callbacks run once the whole
    // island is awake, so they see a consistent world.
    Array<Body*> stack(&world.allocator);
    Array<Body*> woken(&world.allocator);
    body.asleep = false;
    stack.push_back(&body);
    while (!stack.empty()) {
        Body* b = stack.back();
        stack.pop_back();
        woken.push_back(b);
        for (ContactEdge* e = b->contacts; e; e = e->next) {
            Body* other = e->other;
            if (!e->contact->touching || !isFrozen(*other)) continue;
            other->asleep = false;
            other->restFrames = 0;
            stack.push_back(other);
        }
    }
    for (Body* b : woken) reportActivation(*b, 1);
}

void wakeTouching(World& world, Body& body) {
    for (ContactEdge* e = body.contacts; e; e = e->next) {
        if (e->contact->touching && isFrozen(*e->other)) wakeBody(world, *e->other);
    }
}

void freezeBody(World&, Body& body) {
    if (body.asleep || body.isStatic()) return;
    body.asleep = true;
    body.velocity = Vec3{};
    body.omega = Vec3{};
    reportActivation(body, 0);
}

void wakeTouchedByMoving(World& world) {
    for (int i = 0; i < world.contacts.count(); ++i) {
        Contact* c = world.contacts.at(i);
        if (!c->touching) continue;
        Body* a = c->bodyA;
        Body* b = c->bodyB;
        if (isFrozen(*a) && b->isSimulated() && b->restFrames == 0) wakeBody(world, *a);
        if (isFrozen(*b) && a->isSimulated() && a->restFrames == 0) wakeBody(world, *b);
    }
}

void updateSleep(World& world, Array<Body*>& simulated, Array<int>& parents) {
    const int n = simulated.size();
    // parents[0, n): union-find over solver indices - 1; parents[n + root]:
    // 1 when the island of that root has a restless body.
    parents.resize(2 * n);
    for (int k = 0; k < n; ++k) {
        Body& b = *simulated[k];
        parents[k] = k;
        parents[n + k] = 0;
        bool resting = lengthSquared(b.velocity) < b.freezeSpeed2 && lengthSquared(b.omega) < b.freezeOmega2;
        b.restFrames = resting ? b.restFrames + 1 : 0;
    }
    for (int i = 0; i < world.contacts.count(); ++i) {
        const Contact* c = world.contacts.at(i);
        if (!c->touching || c->bodyA->solverIndex == 0 || c->bodyB->solverIndex == 0) continue;
        int ra = findRoot(parents, c->bodyA->solverIndex - 1);
        int rb = findRoot(parents, c->bodyB->solverIndex - 1);
        // The lower index becomes the root, so islands do not depend on the
        // order contacts were made in beyond what the contact list fixes.
        if (ra < rb) {
            parents[rb] = ra;
        } else if (rb < ra) {
            parents[ra] = rb;
        }
    }
    // An island may sleep only if all its bodies may: mark the roots that
    // have a restless body.
    for (int k = 0; k < n; ++k) {
        const Body& b = *simulated[k];
        if (!b.autoFreeze || b.restFrames < b.freezeFrames) parents[n + findRoot(parents, k)] = 1;
    }
    for (int k = 0; k < n; ++k) {
        Body& b = *simulated[k];
        if (!b.destroyed && !parents[n + findRoot(parents, k)]) freezeBody(world, b);
    }
}

}  // namespace engine
