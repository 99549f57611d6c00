// The world: owner of every body, shape, contact and material of one
// simulation, all allocated through the two callbacks it was created with.
#pragma once

#include <cstdint>

#include "collision/aabb.h"
#include "collision/broadphase.h"
#include "collision/shape.h"
#include "core/handle.h"
#include "core/memory.h"
#include "core/pool.h"
#include "dynamics/body.h"
#include "dynamics/solver.h"
#include "joints/joint.h"
#include "world/contact_manager.h"
#include "world/material.h"
#include "world/step_context.h"

struct NewtonBody;

namespace engine {

struct RagDoll;
struct Bone;

using LeaveWorldCallback = void (*)(const NewtonBody*);

// A shape as the API sees it. The entry holds one reference on the shape
// for as long as the caller (apiReferences) or a body (bodyReferences) uses
// it; a compound's hold on its children does not keep their entries alive.
struct CollisionEntry {
    Shape* shape = nullptr;
    uint32_t handle = 0;
    int apiReferences = 0;
    int bodyReferences = 0;
    int listIndex = -1;  // in world->liveCollisions
};

// A world's objects live in pools and are named by handles; the lists keep
// creation order (but for removals), which fixes the order of every loop.

// What the contact callbacks and the queries inside them refer to.
struct ContactCallbackScope {
    enum class Phase { None, Begin, Process, End };
    Phase phase = Phase::None;
    Contact* contact = nullptr;
    int point = -1;  // index into the contact's points during Process
    uint32_t materialHandle = 0;
    uint32_t contactHandle = 0;
    uint32_t serial = 0;  // changes per pair, so old material handles die
};

struct World {
    explicit World(const Allocator& allocator, int slot, uint32_t handle);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Allocator allocator;
    int slot;
    uint32_t handle;

    HandleTable<Body> bodyHandles;
    HandleTable<CollisionEntry> collisionHandles;
    HandleTable<Joint> jointHandles;
    HandleTable<RagDoll> ragDollHandles;
    HandleTable<Bone> boneHandles;
    Pool<Body> bodyPool;
    Pool<CollisionEntry> collisionPool;
    Pool<Joint> jointPool;
    Array<Body*> bodies;          // in creation order, except for removals
    Array<Body*> pendingRemoval;  // destroyed while removals were deferred
    Array<CollisionEntry*> liveCollisions;
    Array<Joint*> joints;               // in creation order, except for removals
    Array<Joint*> pendingJointRemoval;  // destroyed while removals were deferred
    Array<RagDoll*> ragDolls;
    uint32_t nextBodySerial = 1;

    BroadPhase broadPhase;
    ContactManager contacts;
    MaterialTable materials;
    Solver solver;
    StepContext step;
    Array<Body*> wakeStack;  // scratch of wakeBody: the island still to visit
    Array<Body*> woken;      // of wakeBody: bodies whose waking is still to report
    Array<const Body*> jointWalk;  // scratch of the pair filter: bodies reached through joints

    Aabb worldBox;
    float minimumFrameRate;
    LeaveWorldCallback leaveWorld = nullptr;

    bool stepping = false;   // inside NewtonUpdate
    bool dying = false;      // inside NewtonDestroy: destructor callbacks run
    int deferRemovals = 0;   // > 0: destroyed bodies are freed by flushRemovals
    Body* forceBody = nullptr;  // the body whose force callback is running
    ContactCallbackScope callbackScope;
};

// Null when no world slot is free or memory ran out.
World* createWorld(void* (*allocate)(int size), void (*release)(void* block, int size));
// Runs every body's destructor callback, then frees everything.
void destroyWorld(World* world);
// Null for an unknown, dead or foreign handle.
World* findWorld(uint32_t handle);
World* worldOfSlot(int slot);

CollisionEntry* createCollisionEntry(World& world, Shape* shape);
void releaseCollisionApiReference(World& world, CollisionEntry& entry);

// A static body (mass 0) at the identity, holding a reference on the shape.
Body* createBody(World& world, CollisionEntry& collision);
// Destroys the body's joints (their destructor callbacks first), runs its
// destructor callback, kills the handle and frees the body (later,
// while removals are deferred: loops over bodies and contacts stay valid).
void destroyBody(World& world, Body& body);
// Every body but the rag-doll bones' bodies, which go with their figures.
void destroyAllBodies(World& world);
// Frees the bodies destroyed while removals were deferred.
void flushRemovals(World& world);

void setBodyCollision(World& world, Body& body, CollisionEntry& collision);
// After a tree's faces change: the bounds of every body holding it, and the
// bodies near them woken.
void refreshBodiesUsing(World& world, const CollisionEntry& collision);
void setBodyMass(World& world, Body& body, float mass, const Vec3& inertia);
void setBodyPlacement(World& world, Body& body, const Transform& transform);
// The body's shape changed place: new box, new proxy position, pairs looked for.
void refreshBodyBounds(World& world, Body& body);

void setWorldSize(World& world, const Vec3& minPoint, const Vec3& maxPoint);
void setMinimumFrameRate(World& world, float rate);

}  // namespace engine
