#include "world/contact_manager.h"

#include <cmath>
#include <utility>

#include "collision/narrowphase.h"
#include "core/edge_list.h"
#include "core/settings.h"
#include "world/constraint_graph.h"
#include "world/world.h"

namespace engine {

namespace {

constexpr int kPrefetchAhead = 8;

// The point of the last sub-step that continues p: the one with the same
// feature id, else the nearest within kWarmStartDistance. Where two features
// meet exactly (equal boxes stacked edge to edge) the clipper may name the
// same corner by either feature from step to step; position still holds.
// Each old point carries over once (taken), or a corner reported twice
// would be pushed twice as hard.
const ContactPointState* matchPoint(const ContactPointState* old, int count, const ContactPoint& p, uint32_t* taken) {
    int nearest = -1;
    float best = kWarmStartDistance * kWarmStartDistance;
    for (int m = 0; m < count; ++m) {
        if (*taken & (1u << m)) continue;
        if (old[m].featureId == p.featureId) {
            nearest = m;
            break;
        }
        float d = lengthSquared(old[m].position - p.position);
        if (d < best) {
            best = d;
            nearest = m;
        }
    }
    if (nearest < 0) return nullptr;
    *taken |= 1u << nearest;
    return old + nearest;
}

// How b moves relative to a through the sub-step (translation only), and
// the part [t0, t1] of it in which b's box, moved by t * ahead, overlaps a's
// box grown by the contact margin.
struct Sweep {
    Vec3 ahead;
    float reach;  // length of ahead
    float t0, t1;
};

// False when the bodies close by no more than the contact margin in the
// sub-step, or their boxes never meet on the way.
bool findSweep(const Body& a, const Body& b, float dt, Sweep& s) {
    s.ahead = (b.velocity - a.velocity) * dt;
    // Most pairs barely move against each other: the square rules them out
    // without the root (the bound lies below the margin's rounded square).
    const float reach2 = lengthSquared(s.ahead);
    if (!(reach2 > 0.99f * kContactMargin * kContactMargin)) return false;
    s.reach = std::sqrt(reach2);
    if (!(s.reach > kContactMargin)) return false;
    s.t0 = 0.0f;
    s.t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        float low = a.aabb.min[i] - kContactMargin - b.aabb.max[i];  // b's offset where they start to overlap
        float high = a.aabb.max[i] + kContactMargin - b.aabb.min[i];
        if (s.ahead[i] == 0.0f) {
            if (low > 0.0f || high < 0.0f) return false;
            continue;
        }
        float enter = low / s.ahead[i];
        float leave = high / s.ahead[i];
        if (enter > leave) std::swap(enter, leave);
        s.t0 = std::fmax(s.t0, enter);
        s.t1 = std::fmin(s.t1, leave);
        if (s.t0 > s.t1) return false;
    }
    return true;
}

// Speculative points for bodies that close faster than the contact margin
// per sub-step. The shapes are collided where B will be relative to A
// (translation only) at times through the part of the sub-step in which
// their boxes meet, no farther apart than the thinner shape's half
// thickness, so a fast body cannot step over a thin one. The first time
// that gives points the motion closes is where they meet, and its normal is
// that of the face first hit, not of the far one. Each point is carried
// back to now, its gap grown by the approach: the solver then lets the
// bodies close that gap and no more, so a fast body lands on the surface
// instead of deep in it or through it.
int collideAhead(const Body& a, const Body& b, const Sweep& sweep, ContactPoint* out) {
    const Vec3 ahead = sweep.ahead;
    const float t1 = sweep.t1;
    float stride = std::fmin(shapeThickness(a.shape), shapeThickness(b.shape)) / sweep.reach;
    stride = std::fmax(stride, (t1 - sweep.t0) / static_cast<float>(kMaxSweepSamples));
    const Transform from = b.transform();
    for (float t = sweep.t0 + stride;; t += stride) {
        if (t > t1) t = t1;
        Transform moved = from;
        moved.position += ahead * t;
        int n = collide(a.shape, a.transform(), b.shape, moved, out, kMaxPairPoints);
        int kept = 0;
        for (int k = 0; k < n; ++k) {
            ContactPoint p = out[k];
            // Only points the motion closes; what it opens is no contact now.
            if (dot(ahead, p.normal) >= 0.0f) continue;
            // The point stays where the surfaces will meet.
            p.depth += dot(ahead, p.normal) * t;
            out[kept++] = p;
        }
        if (kept > 0 || t >= t1) return kept;
    }
}

bool canCollide(World& world, const Body* a, const Body* b) {
    if (a == b || a->destroyed || b->destroyed) return false;
    if (a->isStatic() && b->isStatic()) return false;
    return jointsAllowCollision(world, *a, *b);
}

}  // namespace

ContactManager::ContactManager(Allocator* allocator)
    : pool_(allocator),
      smallBlocks_(allocator),
      largeBlocks_(allocator),
      contacts_(allocator),
      active_(allocator),
      withPoints_(allocator),
      activeBodies_(allocator),
      bodies_(allocator),
      pairs_(allocator) {}

ContactManager::~ContactManager() { destroyAll(); }

Contact* ContactManager::create(Body* a, Body* b) {
    if (b->serial < a->serial) std::swap(a, b);
    if (!pairs_.insert(a->serial, b->serial)) return nullptr;
    Contact* c = pool_.create();
    if (!c) {
        pairs_.erase(a->serial, b->serial);
        return nullptr;
    }
    c->bodyA = a;
    c->bodyB = b;
    c->edgeA.other = b;
    c->edgeA.contact = c;
    c->edgeB.other = a;
    c->edgeB.contact = c;
    pushEdge(a->contacts, &c->edgeA);
    pushEdge(b->contacts, &c->edgeB);
    activeValid_ = false;
    c->index = contacts_.size();
    contacts_.push_back(c);
    if (contacts_.size() != c->index + 1) {
        removeEdge(a->contacts, &c->edgeA);
        removeEdge(b->contacts, &c->edgeB);
        pairs_.erase(a->serial, b->serial);
        pool_.destroy(c);
        return nullptr;
    }
    return c;
}

void ContactManager::destroy(Contact* c) {
    activeValid_ = false;
    releasePoints(*c);
    pairs_.erase(c->bodyA->serial, c->bodyB->serial);
    removeEdge(c->bodyA->contacts, &c->edgeA);
    removeEdge(c->bodyB->contacts, &c->edgeB);
    int index = c->index;
    contacts_.removeSwap(index);
    if (index < contacts_.size()) contacts_[index]->index = index;
    pool_.destroy(c);
}

void ContactManager::destroyContactsOf(Body& body) {
    while (body.contacts) destroy(body.contacts->contact);
}

void ContactManager::endStaticContactsOf(Body& body, bool destroyNow) {
    ContactEdge* e = body.contacts;
    while (e) {
        ContactEdge* next = e->next;
        if (e->other->isStatic()) {
            e->contact->touching = false;
            if (destroyNow) destroy(e->contact);
        }
        e = next;
    }
}

void ContactManager::destroyAll() {
    while (!contacts_.empty()) destroy(contacts_.back());
    active_.clear();
    withPoints_.clear();
}

bool ContactManager::reservePoints(Contact& c, int count) {
    if (count <= c.pointCapacity) return true;
    releasePoints(c);
    if (count <= kMaxConvexContacts) {
        SmallBlock* block = smallBlocks_.create();
        if (!block) return false;
        c.points = block->points;
        c.pointCapacity = kMaxConvexContacts;
    } else {
        LargeBlock* block = largeBlocks_.create();
        if (!block) return false;
        c.points = block->points;
        c.pointCapacity = kMaxPairPoints;
    }
    return true;
}

void ContactManager::releasePoints(Contact& c) {
    // The points array is the first member of its block.
    if (c.pointCapacity == kMaxConvexContacts) smallBlocks_.destroy(reinterpret_cast<SmallBlock*>(c.points));
    if (c.pointCapacity == kMaxPairPoints) largeBlocks_.destroy(reinterpret_cast<LargeBlock*>(c.points));
    c.points = nullptr;
    c.pointCapacity = 0;
    c.pointCount = 0;
}

void ContactManager::collectActive(World& world) {
    // The list follows from the simulated bodies (in world order) and their
    // contact lists alone: while neither changed, the last one stands.
    bodies_.clear();
    int simulated = 0;
    for (Body* body : world.bodies) {
        if (!body->isSimulated()) continue;
        bodies_.push_back(body);
        ++simulated;
    }
    bool same = activeValid_ && bodies_.size() == simulated && bodies_.size() == activeBodies_.size();
    for (int i = 0; same && i < simulated; ++i) same = bodies_[i] == activeBodies_[i];
    if (same) return;
    std::swap(bodies_, activeBodies_);
    active_.clear();
    withPoints_.clear();
    ++stamp_;
    int listed = 0;
    for (Body* body : activeBodies_) {
        for (ContactEdge* e = body->contacts; e; e = e->next) {
            Contact* c = e->contact;
            if (c->activeStamp == stamp_) continue;
            c->activeStamp = stamp_;
            active_.push_back(c);
            ++listed;
            if (c->pointCount > 0) listWithPoints(*c);
        }
    }
    // A list cut short by memory is made again next time.
    activeValid_ = activeBodies_.size() == simulated && active_.size() == listed;
}

void ContactManager::listWithPoints(Contact& c) {
    int listed = withPoints_.size();
    withPoints_.push_back(&c);
    // Out of memory the points are dropped, as when they find no block.
    if (withPoints_.size() == listed) {
        releasePoints(c);
        c.touching = false;
    }
}

void ContactManager::findNewPairs(World& world) {
    BroadPhase& bp = world.broadPhase;
    for (Body* body : world.bodies) {
        if (!body->proxyMoved) continue;
        body->proxyMoved = false;
        if (body->proxyId < 0 || body->destroyed) continue;
        bp.query(bp.fatAabb(body->proxyId), [&](int id) {
            Body* other = static_cast<Body*>(bp.userData(id));
            // A moved proxy still to come finds this one itself.
            if (other->proxyMoved && !other->destroyed && other->proxyId >= 0) return true;
            if (canCollide(world, body, other) && !pairs_.contains(body->serial, other->serial)) create(body, other);
            return true;
        });
    }
}

void ContactManager::update(World& world, float dt) {
    collectActive(world);
    const bool valid = activeValid_;
    BroadPhase& bp = world.broadPhase;
    withPoints_.clear();
    int kept = 0;
    for (int i = 0; i < active_.size(); ++i) {
        // Contacts lie all over their pool, and most take only a few reads:
        // the loop waits on memory unless the next ones are asked for early.
        if (i + kPrefetchAhead < active_.size()) __builtin_prefetch(active_[i + kPrefetchAhead]);
        Contact* c = active_[i];
        // A joint made or changed since may have ruled the pair out.
        if (!overlaps(bp.fatAabb(c->bodyA->proxyId), bp.fatAabb(c->bodyB->proxyId)) ||
            !jointsAllowCollision(world, *c->bodyA, *c->bodyB)) {
            destroy(c);
            continue;
        }
        collidePair(world, *c, dt);
        if (c->pointCount > 0) listWithPoints(*c);
        active_[kept++] = c;
    }
    active_.resize(kept);
    // Without the ended contacts the list is the one collectActive would
    // make now.
    activeValid_ = valid;
}

void ContactManager::collidePair(World& world, Contact& c, float dt) {
    Body* a = c.bodyA;
    Body* b = c.bodyB;
    c.touching = false;
    // Fat boxes overlap long before the shapes can touch; the tight boxes
    // and the motion rule most such pairs out before the narrowphase proper.
    const bool near = overlaps(expand(a->aabb, kContactMargin), b->aabb);
    Sweep sweep{};
    bool swept = false;
    if (!near) {
        if (!findSweep(*a, *b, dt, sweep)) {
            releasePoints(c);
            return;
        }
        swept = true;
    }
    const MaterialPair& pair = world.materials.resolve(a->materialGroup, b->materialGroup);
    if (!pair.collidable || a->outOfWorld || b->outOfWorld) {
        releasePoints(c);
        return;
    }
    c.staticFriction = pair.staticFriction;
    c.kineticFriction = pair.kineticFriction;
    c.elasticity = pair.elasticity;
    c.softness = pair.softness;

    ContactPoint* found = found_;
    int n = near ? collide(a->shape, a->transform(), b->shape, b->transform(), found, kMaxPairPoints) : 0;
    if (n == 0 && (swept || findSweep(*a, *b, dt, sweep))) n = collideAhead(*a, *b, sweep, found);
    // The old points key the warm start, so the new ones are built aside.
    ContactPointState* fresh = fresh_;
    uint32_t taken = 0;
    for (int k = 0; k < n; ++k) {
        const ContactPoint& p = found[k];
        ContactPointState& s = fresh[k];
        s.position = p.position;
        s.normal = p.normal;
        s.depth = p.depth;
        s.featureId = p.featureId;
        orthonormalBasis(p.normal, s.tangent0, s.tangent1);
        Vec3 relative = pointVelocity(*a, p.position) - pointVelocity(*b, p.position);
        s.normalSpeed = dot(relative, p.normal);
        s.tangentSpeed0 = dot(relative, s.tangent0);
        s.tangentSpeed1 = dot(relative, s.tangent1);
        const ContactPointState* old = matchPoint(c.points, c.pointCount, p, &taken);
        s.normalImpulse = old ? old->normalImpulse : 0.0f;
        if (s.depth > -kTouchingGap || s.normalSpeed * dt >= -s.depth) c.touching = true;
    }
    if (n == 0 || !reservePoints(c, n)) {
        releasePoints(c);
        c.touching = false;
        return;
    }
    for (int k = 0; k < n; ++k) c.points[k] = fresh[k];
    c.pointCount = n;
}

void ContactManager::removePoint(Contact& c, int i) {
    ContactPointState* p = c.points;
    for (int k = i + 1; k < c.pointCount; ++k) p[k - 1] = p[k];
    --c.pointCount;
}

}  // namespace engine
