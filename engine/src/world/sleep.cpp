#include "world/sleep.h"

#include "core/handle.h"
#include "core/settings.h"
#include "world/constraint_graph.h"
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
    // island is awake, so they see a consistent world. A callback may wake
    // another island: its reports go after this one's, which stay in place.
    Array<Body*>& stack = world.wakeStack;
    Array<Body*>& woken = world.woken;
    const int first = woken.size();
    body.asleep = false;
    stack.clear();
    stack.push_back(&body);
    while (!stack.empty()) {
        Body* b = stack.back();
        stack.pop_back();
        woken.push_back(b);
        // Woken in the middle of a sub-step, after the forces: the body
        // joins the solver as it lay, without this sub-step's forces.
        b->force = Vec3{};
        b->torque = Vec3{};
        b->stepVelocity = b->velocity;
        b->stepOmega = b->omega;
        forEachLinkedBody(*b, [&](Body& other) {
            if (!isFrozen(other)) return;
            other.asleep = false;
            other.restFrames = 0;
            stack.push_back(&other);
        });
    }
    const int end = woken.size();
    for (int i = first; i < end; ++i) reportActivation(*woken[i], 1);
    woken.resize(first);
}

void wakeTouching(World& world, Body& body) {
    forEachLinkedBody(body, [&](Body& other) {
        if (isFrozen(other)) wakeBody(world, other);
    });
}

void freezeBody(World&, Body& body) {
    if (body.asleep || body.isStatic()) return;
    body.asleep = true;
    body.velocity = Vec3{};
    body.omega = Vec3{};
    reportActivation(body, 0);
}

namespace {
bool isMoving(const Body& body) { return body.isSimulated() && body.restFrames == 0; }

// Whether a moving body touches a frozen one, through a contact of the
// last narrowphase or a joint; in an awake pile none does, and the walk
// over every body's contacts is saved. A list that memory cut short may
// lack such a contact: then the walk is made.
bool touchesFrozen(World& world) {
    ContactManager& contacts = world.contacts;
    if (!contacts.activeListComplete()) return true;
    for (int i = 0; i < contacts.withPointsCount(); ++i) {
        const Contact& c = *contacts.withPoints(i);
        if (!c.touching) continue;
        if ((isFrozen(*c.bodyA) && isMoving(*c.bodyB)) || (isFrozen(*c.bodyB) && isMoving(*c.bodyA))) return true;
    }
    for (Body* body : world.bodies) {
        if (!body->joints || !isMoving(*body)) continue;
        bool found = false;
        forEachJointedBody(*body, [&](Body& other) { found = found || isFrozen(other); });
        if (found) return true;
    }
    return false;
}
}  // namespace

void wakeTouchedByMoving(World& world) {
    if (!touchesFrozen(world)) return;
    for (int i = 0; i < world.bodies.size(); ++i) {
        Body& moving = *world.bodies[i];
        if (!isMoving(moving)) continue;
        forEachLinkedBody(moving, [&](Body& other) {
            if (isFrozen(other)) wakeBody(world, other);
        });
    }
}

namespace {
bool slowerThanFreeze(const Body& b, const Vec3& v, const Vec3& w) {
    return lengthSquared(v) < b.freezeSpeed2 && lengthSquared(w) < b.freezeOmega2;
}
}  // namespace

void beginRestCount(World& world) {
    for (Body* b : world.bodies) {
        b->restlessInUpdate = false;
        b->heldInUpdate = false;
        b->updateStartVelocity = b->velocity;
        b->updateStartOmega = b->omega;
    }
}

void checkRest(World& world, Array<Body*>& simulated, float dt) {
    // The solver moves bodies out of overlaps with velocities it removes
    // again, so the displacement, not the final velocity, tells rest.
    float invDt = 1.0f / dt;
    for (Body* b : simulated) {
        const SolverBody& s = world.solver.body(b->solverIndex);
        if (s.constrained) b->heldInUpdate = true;
        if (!slowerThanFreeze(*b, b->velocity, b->omega) ||
            !slowerThanFreeze(*b, s.deltaPosition * invDt, s.deltaRotation * invDt)) {
            b->restlessInUpdate = true;
        }
    }
}

namespace {
// At rest over the update just run (see the header): the per-sub-step
// marks, the net acceleration of a free body, and the change since the
// rest began.
bool restsInUpdate(Body& b, float updateTime) {
    if (b.restlessInUpdate) return false;
    if (!b.heldInUpdate) {
        const Vec3 dv = b.velocity - b.updateStartVelocity;
        const Vec3 dw = b.omega - b.updateStartOmega;
        const float perRestTime = kFreezeAccelerationTime / updateTime;
        if (!slowerThanFreeze(b, dv * perRestTime, dw * perRestTime)) return false;
    }
    if (b.restFrames == 0) {
        b.restStartVelocity = b.updateStartVelocity;
        b.restStartOmega = b.updateStartOmega;
        b.restTime = updateTime;
        return true;
    }
    b.restTime += updateTime;
    return slowerThanFreeze(b, b.velocity - b.restStartVelocity, b.omega - b.restStartOmega);
}

// A held body's net acceleration is read over its whole rest instead, as
// the speed it gained since the rest began: the solver leaves a heap of
// jointed bodies a few mrad/s of noise per update, which reads as a large
// acceleration over one update and ever smaller over a longer rest, while a
// steady acceleration (a box starting to slide) reads the same over any
// time. A body that is slowing down is coming to rest, as a landed box
// settling is.
bool gainsFreezeSpeed(float before, float after, float perRestTime, float threshold2) {
    const float gain = (after - before) * perRestTime;
    return gain > 0.0f && gain * gain >= threshold2;
}

bool mayFreeze(const Body& b) {
    if (!b.autoFreeze || b.restFrames < b.freezeFrames) return false;
    if (!b.heldInUpdate) return true;
    const float perRestTime = kFreezeAccelerationTime / b.restTime;
    return !gainsFreezeSpeed(length(b.restStartVelocity), length(b.velocity), perRestTime, b.freezeSpeed2) &&
           !gainsFreezeSpeed(length(b.restStartOmega), length(b.omega), perRestTime, b.freezeOmega2);
}
}  // namespace

void updateSleep(World& world, Array<Body*>& simulated, Array<int>& parents, float updateTime) {
    const int n = simulated.size();
    // parents[0, n): union-find over the simulated bodies; parents[n + root]:
    // 1 when the island of that root has a restless body.
    parents.resize(2 * n);
    for (Body* b : world.bodies) b->island = -1;
    for (int k = 0; k < n; ++k) {
        Body& b = *simulated[k];
        b.island = k;
        parents[k] = k;
        parents[n + k] = 0;
        b.restFrames = restsInUpdate(b, updateTime) ? b.restFrames + 1 : 0;
    }
    auto join = [&](int a, int b) {
        int ra = findRoot(parents, a);
        int rb = findRoot(parents, b);
        // The lower index becomes the root, so islands follow the body
        // order only, whatever order the links come in.
        if (ra < rb) {
            parents[rb] = ra;
        } else if (rb < ra) {
            parents[ra] = rb;
        }
    };
    // The touching contacts, each once from the awake contacts with points
    // (most contacts of a pile are fat boxes that overlap, not touching
    // shapes), then the joints.
    ContactManager& contacts = world.contacts;
    contacts.collectActive(world);
    for (int i = 0; i < contacts.withPointsCount(); ++i) {
        const Contact& c = *contacts.withPoints(i);
        if (c.touching && c.bodyA->island >= 0 && c.bodyB->island >= 0) join(c.bodyA->island, c.bodyB->island);
    }
    for (int k = 0; k < n; ++k) {
        forEachJointedBody(*simulated[k], [&](Body& other) {
            if (other.island >= 0) join(k, other.island);
        });
    }
    // An island may sleep only if all its bodies may: mark the roots that
    // have a restless body.
    for (int k = 0; k < n; ++k) {
        const Body& b = *simulated[k];
        if (!mayFreeze(b)) parents[n + findRoot(parents, k)] = 1;
    }
    for (int k = 0; k < n; ++k) {
        Body& b = *simulated[k];
        if (!b.destroyed && !parents[n + findRoot(parents, k)]) freezeBody(world, b);
    }
}

}  // namespace engine
