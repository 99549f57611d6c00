#include "world/world.h"

#include "core/settings.h"
#include "ragdoll/ragdoll.h"
#include "world/joints.h"
#include "world/sleep.h"

namespace engine {

namespace {
// Live worlds by slot. Slots are taken round-robin, so a dead world handle
// meets a new world in its slot only after kMaxWorlds creations, and then
// with another generation.
World* gWorlds[kMaxWorlds] = {};
uint32_t gGenerations[kMaxWorlds] = {};
int gNextSlot = 0;
}  // namespace

World::World(const Allocator& allocator_, int slot_, uint32_t handle_)
    : allocator(allocator_),
      slot(slot_),
      handle(handle_),
      bodyHandles(&allocator, HandleKind::Body, slot_),
      collisionHandles(&allocator, HandleKind::Collision, slot_),
      jointHandles(&allocator, HandleKind::Joint, slot_),
      ragDollHandles(&allocator, HandleKind::RagDoll, slot_),
      boneHandles(&allocator, HandleKind::Bone, slot_),
      bodyPool(&allocator),
      collisionPool(&allocator),
      jointPool(&allocator),
      bodies(&allocator),
      pendingRemoval(&allocator),
      liveCollisions(&allocator),
      joints(&allocator),
      pendingJointRemoval(&allocator),
      ragDolls(&allocator),
      broadPhase(&allocator),
      contacts(&allocator),
      materials(&allocator),
      solver(&allocator),
      step(&allocator),
      wakeStack(&allocator),
      woken(&allocator),
      jointWalk(&allocator),
      minimumFrameRate(kDefaultMinimumFrameRate) {
    Vec3 half{kDefaultWorldHalfSize, kDefaultWorldHalfSize, kDefaultWorldHalfSize};
    worldBox = {-half, half};
}

World::~World() {
    freeAllJoints(*this);
    contacts.destroyAll();
    for (Body* body : bodies) bodyPool.destroy(body);
}

World* createWorld(void* (*allocate)(int size), void (*release)(void* block, int size)) {
    int slot = -1;
    for (int i = 0; i < kMaxWorlds; ++i) {
        int candidate = (gNextSlot + i) % kMaxWorlds;
        if (!gWorlds[candidate]) {
            slot = candidate;
            break;
        }
    }
    if (slot < 0) return nullptr;
    Allocator allocator;
    allocator.allocate = allocate;
    allocator.release = release;
    uint32_t generation = (gGenerations[slot] + 1) & 0x1FFFFFFu;
    World* world = allocator.create<World>(allocator, slot, makeWorldHandle(slot, generation));
    if (!world) return nullptr;
    gGenerations[slot] = generation;
    gWorlds[slot] = world;
    gNextSlot = (slot + 1) % kMaxWorlds;
    return world;
}

void destroyWorld(World* world) {
    // Destructor callbacks may still ask about their bodies, so the world
    // stays resolvable until every body is gone.
    world->dying = true;
    // Joints end first and quietly: their owners are ending with the world.
    freeAllJoints(*world);
    // Rag dolls end with the world: their bones' bodies become plain bodies
    // that go with all the others.
    freeRagDolls(*world);
    destroyAllBodies(*world);
    gWorlds[world->slot] = nullptr;
    Allocator allocator = world->allocator;
    // Shapes still held by the caller die with the world.
    for (CollisionEntry* entry : world->liveCollisions) {
        releaseShape(&world->allocator, entry->shape);
        world->collisionPool.destroy(entry);
    }
    world->liveCollisions.clear();
    allocator.destroy(world);
}

World* findWorld(uint32_t handle) {
    if (handleKind(handle) != HandleKind::World) return nullptr;
    World* world = gWorlds[handleWorldSlot(handle)];
    return world && world->handle == handle ? world : nullptr;
}

World* worldOfSlot(int slot) { return slot >= 0 && slot < kMaxWorlds ? gWorlds[slot] : nullptr; }

CollisionEntry* createCollisionEntry(World& world, Shape* shape) {
    CollisionEntry* entry = world.collisionPool.create();
    if (!entry) return nullptr;
    entry->shape = shape;
    entry->apiReferences = 1;
    entry->handle = world.collisionHandles.add(entry);
    int index = world.liveCollisions.size();
    world.liveCollisions.push_back(entry);
    if (!entry->handle || world.liveCollisions.size() != index + 1) {
        world.collisionHandles.remove(entry->handle);
        if (world.liveCollisions.size() == index + 1) world.liveCollisions.pop_back();
        world.collisionPool.destroy(entry);
        return nullptr;
    }
    entry->listIndex = index;
    return entry;
}

namespace {
void dropCollisionIfUnused(World& world, CollisionEntry& entry) {
    if (entry.apiReferences > 0 || entry.bodyReferences > 0) return;
    world.collisionHandles.remove(entry.handle);
    int index = entry.listIndex;
    world.liveCollisions.removeSwap(index);
    if (index < world.liveCollisions.size()) world.liveCollisions[index]->listIndex = index;
    releaseShape(&world.allocator, entry.shape);
    world.collisionPool.destroy(&entry);
}

void detachCollision(World& world, Body& body) {
    CollisionEntry* old = world.collisionHandles.resolve(body.collisionHandle);
    body.shape = nullptr;
    body.collisionHandle = 0;
    if (old) {
        --old->bodyReferences;
        dropCollisionIfUnused(world, *old);
    }
}

void attachCollision(World& world, Body& body, CollisionEntry& collision) {
    ++collision.bodyReferences;
    detachCollision(world, body);
    body.shape = collision.shape;
    body.collisionHandle = collision.handle;
}
}  // namespace

void releaseCollisionApiReference(World& world, CollisionEntry& entry) {
    if (entry.apiReferences > 0) --entry.apiReferences;
    dropCollisionIfUnused(world, entry);
}

Body* createBody(World& world, CollisionEntry& collision) {
    Body* body = world.bodyPool.create();
    if (!body) return nullptr;
    body->world = &world;
    body->handle = world.bodyHandles.add(body);
    body->arrayIndex = world.bodies.size();
    world.bodies.push_back(body);
    if (!body->handle || world.bodies.size() != body->arrayIndex + 1) {
        world.bodyHandles.remove(body->handle);
        if (world.bodies.size() == body->arrayIndex + 1) world.bodies.pop_back();
        world.bodyPool.destroy(body);
        return nullptr;
    }
    body->serial = world.nextBodySerial++;
    attachCollision(world, *body, collision);
    body->aabb = computeAabb(body->shape, body->transform());
    body->proxyId = world.broadPhase.createProxy(body->aabb, body);
    if (body->proxyId < 0) {
        // No proxy, no contacts: the body is not made at all.
        body->shape = nullptr;
        body->collisionHandle = 0;
        --collision.bodyReferences;
        world.bodyHandles.remove(body->handle);
        world.bodies.pop_back();
        world.bodyPool.destroy(body);
        return nullptr;
    }
    body->proxyMoved = true;
    return body;
}

namespace {
void freeBody(World& world, Body& body) {
    world.contacts.destroyContactsOf(body);
    if (body.proxyId >= 0) world.broadPhase.destroyProxy(body.proxyId);
    detachCollision(world, body);
    int index = body.arrayIndex;
    world.bodies.removeSwap(index);
    if (index < world.bodies.size()) world.bodies[index]->arrayIndex = index;
    world.bodyPool.destroy(&body);
}
}  // namespace

void destroyBody(World& world, Body& body) {
    if (body.destroyed) return;
    body.destroyed = true;
    // Its joints end first, while its handle still resolves for their destructors.
    destroyJointsOf(world, body);
    // Bodies resting on this one must not stay asleep in mid-air.
    wakeTouching(world, body);
    if (body.destructor) body.destructor(toApi<const NewtonBody>(body.handle));
    world.bodyHandles.remove(body.handle);
    if (world.deferRemovals > 0) {
        // Should the list not grow, the body stays marked destroyed and is
        // freed with the world.
        world.pendingRemoval.push_back(&body);
        return;
    }
    freeBody(world, body);
}

void destroyAllBodies(World& world) {
    // Destructor callbacks may destroy other bodies: the array must stay
    // intact while it is walked.
    ++world.deferRemovals;
    for (int i = 0; i < world.bodies.size(); ++i) {
        if (!world.bodies[i]->bone) destroyBody(world, *world.bodies[i]);
    }
    --world.deferRemovals;
    if (world.deferRemovals == 0) flushRemovals(world);
}

void flushRemovals(World& world) {
    freePendingJoints(world);
    for (Body* body : world.pendingRemoval) freeBody(world, *body);
    world.pendingRemoval.clear();
}

void setBodyCollision(World& world, Body& body, CollisionEntry& collision) {
    attachCollision(world, body, collision);
    if (collision.shape->type == ShapeType::Tree && !body.isStatic()) setBodyMass(world, body, 0.0f, Vec3{});
    refreshBodyBounds(world, body);
    wakeTouching(world, body);
    wakeBody(world, body);
}

void refreshBodiesUsing(World& world, const CollisionEntry& collision) {
    for (Body* body : world.bodies) {
        if (body->shape != collision.shape || body->destroyed) continue;
        refreshBodyBounds(world, *body);
        wakeTouching(world, *body);
    }
}

void setBodyMass(World& world, Body& body, float mass, const Vec3& inertia) {
    // Woken first: a frozen body turned static stops being frozen and
    // reports it (static bodies never sleep).
    wakeBody(world, body);
    bool wasStatic = body.isStatic();
    // A tree is static geometry: its body keeps mass 0.
    if (body.shape->type == ShapeType::Tree) mass = 0.0f;
    setBodyMassMatrix(body, mass, inertia);
    if (wasStatic != body.isStatic()) {
        body.proxyMoved = true;
        body.restFrames = 0;
        // No update visits a contact of two static bodies: it ends here.
        if (body.isStatic()) world.contacts.endStaticContactsOf(body, !world.stepping && !world.dying);
    }
}

void setBodyPlacement(World& world, Body& body, const Transform& transform) {
    setBodyTransform(body, transform);
    refreshBodyBounds(world, body);
    if (body.outOfWorld && overlaps(body.aabb, world.worldBox)) body.outOfWorld = false;
    wakeTouching(world, body);
    wakeBody(world, body);
}

void refreshBodyBounds(World& world, Body& body) {
    body.aabb = computeAabb(body.shape, body.transform());
    if (world.broadPhase.moveProxy(body.proxyId, body.aabb)) body.proxyMoved = true;
}

void setWorldSize(World& world, const Vec3& minPoint, const Vec3& maxPoint) {
    world.worldBox = {minVec(minPoint, maxPoint), maxVec(minPoint, maxPoint)};
}

void setMinimumFrameRate(World& world, float rate) {
    if (!(rate >= kMinFrameRate)) rate = kMinFrameRate;
    if (rate > kMaxFrameRate) rate = kMaxFrameRate;
    world.minimumFrameRate = rate;
}

}  // namespace engine
