#include "world/contact_manager.h"

#include <utility>

#include "collision/narrowphase.h"
#include "core/settings.h"
#include "world/world.h"

namespace engine {

namespace {

void linkEdge(Body* body, ContactEdge* edge) {
    edge->prev = nullptr;
    edge->next = body->contacts;
    if (body->contacts) body->contacts->prev = edge;
    body->contacts = edge;
}

void unlinkEdge(Body* body, ContactEdge* edge) {
    if (edge->prev) edge->prev->next = edge->next;
    if (edge->next) edge->next->prev = edge->prev;
    if (body->contacts == edge) body->contacts = edge->next;
}

bool contactExists(const Body* a, const Body* b) {
    for (const ContactEdge* e = a->contacts; e; e = e->next) {
        if (e->other == b) return true;
    }
    return false;
}

bool canCollide(const Body* a, const Body* b) {
    if (a == b || a->destroyed || b->destroyed) return false;
    return !(a->isStatic() && b->isStatic());
}

}  // namespace

ContactManager::ContactManager(Allocator* allocator)
    : allocator_(allocator), pool_(allocator), contacts_(allocator), points_(allocator), previous_(allocator) {}

ContactManager::~ContactManager() { destroyAll(); }

Contact* ContactManager::create(Body* a, Body* b) {
    if (b->serial < a->serial) std::swap(a, b);
    Contact* c = pool_.create();
    if (!c) return nullptr;
    c->bodyA = a;
    c->bodyB = b;
    c->edgeA.other = b;
    c->edgeA.contact = c;
    c->edgeB.other = a;
    c->edgeB.contact = c;
    linkEdge(a, &c->edgeA);
    linkEdge(b, &c->edgeB);
    c->index = contacts_.size();
    contacts_.push_back(c);
    if (contacts_.size() != c->index + 1) {
        unlinkEdge(a, &c->edgeA);
        unlinkEdge(b, &c->edgeB);
        pool_.destroy(c);
        return nullptr;
    }
    return c;
}

void ContactManager::destroy(Contact* c) {
    unlinkEdge(c->bodyA, &c->edgeA);
    unlinkEdge(c->bodyB, &c->edgeB);
    int index = c->index;
    contacts_.removeSwap(index);
    if (index < contacts_.size()) contacts_[index]->index = index;
    pool_.destroy(c);
}

void ContactManager::destroyContactsOf(Body& body) {
    while (body.contacts) destroy(body.contacts->contact);
}

void ContactManager::destroyAll() {
    while (!contacts_.empty()) destroy(contacts_.back());
    points_.clear();
    previous_.clear();
}

void ContactManager::findNewPairs(World& world) {
    BroadPhase& bp = world.broadPhase;
    for (Body* body : world.bodies) {
        if (!body->proxyMoved) continue;
        body->proxyMoved = false;
        if (body->proxyId < 0 || body->destroyed) continue;
        bp.query(bp.fatAabb(body->proxyId), [&](int id) {
            Body* other = static_cast<Body*>(bp.userData(id));
            if (canCollide(body, other) && !contactExists(body, other)) create(body, other);
            return true;
        });
    }
}

void ContactManager::update(World& world, float dt) {
    std::swap(points_, previous_);
    points_.clear();
    BroadPhase& bp = world.broadPhase;
    int i = 0;
    while (i < contacts_.size()) {
        Contact& c = *contacts_[i];
        Body* a = c.bodyA;
        Body* b = c.bodyB;
        if (!a->isSimulated() && !b->isSimulated()) {
            // Both at rest: keep the points and impulses as they are.
            int start = points_.size();
            for (int k = 0; k < c.pointCount; ++k) points_.push_back(previous_[c.pointStart + k]);
            c.pointStart = start;
            c.pointCount = points_.size() - start;
            ++i;
            continue;
        }
        if (!overlaps(bp.fatAabb(a->proxyId), bp.fatAabb(b->proxyId))) {
            destroy(&c);
            continue;
        }
        collidePair(world, c, dt);
        ++i;
    }
}

void ContactManager::collidePair(World& world, Contact& c, float dt) {
    Body* a = c.bodyA;
    Body* b = c.bodyB;
    int oldStart = c.pointStart;
    int oldCount = c.pointCount;
    c.pointStart = points_.size();
    c.pointCount = 0;
    c.touching = false;
    const MaterialPair& pair = world.materials.resolve(a->materialGroup, b->materialGroup);
    if (!pair.collidable || a->outOfWorld || b->outOfWorld) return;
    c.staticFriction = pair.staticFriction;
    c.kineticFriction = pair.kineticFriction;
    c.elasticity = pair.elasticity;
    c.softness = pair.softness;

    ContactPoint found[kMaxPairPoints];
    int n = collide(a->collision->shape, a->transform(), b->collision->shape, b->transform(), found, kMaxPairPoints);
    for (int k = 0; k < n; ++k) {
        const ContactPoint& p = found[k];
        ContactPointState s;
        s.position = p.position;
        s.normal = p.normal;
        s.depth = p.depth;
        s.featureId = p.featureId;
        orthonormalBasis(p.normal, s.tangent0, s.tangent1);
        Vec3 relative = pointVelocity(*a, p.position) - pointVelocity(*b, p.position);
        s.normalSpeed = dot(relative, p.normal);
        s.tangentSpeed0 = dot(relative, s.tangent0);
        s.tangentSpeed1 = dot(relative, s.tangent1);
        for (int m = 0; m < oldCount; ++m) {
            const ContactPointState& old = previous_[oldStart + m];
            if (old.featureId != p.featureId) continue;
            s.normalImpulse = old.normalImpulse;
            // The tangent basis follows the normal; carry the friction
            // impulse over as a world vector.
            Vec3 friction = old.tangent0 * old.tangentImpulse0 + old.tangent1 * old.tangentImpulse1;
            s.tangentImpulse0 = dot(friction, s.tangent0);
            s.tangentImpulse1 = dot(friction, s.tangent1);
            break;
        }
        if (s.depth > -kTouchingGap || s.normalSpeed * dt >= -s.depth) c.touching = true;
        points_.push_back(s);
    }
    c.pointCount = points_.size() - c.pointStart;
}

void ContactManager::removePoint(Contact& c, int i) {
    ContactPointState* p = points(c);
    for (int k = i + 1; k < c.pointCount; ++k) p[k - 1] = p[k];
    --c.pointCount;
}

}  // namespace engine
