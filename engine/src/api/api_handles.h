// What every file of the flat API shares: reading and writing vectors,
// refusing missing pointers and non-finite values, and turning an API handle
// into the engine object it names. A null, dead or foreign handle never gets
// past resolve: it is reported to the violation hook and the call ignored.
#pragma once

#include <cstdint>

#include "core/handle.h"
#include "core/math.h"
#include "core/violation.h"
#include "newton_api.h"
#include "ragdoll/ragdoll.h"
#include "world/world.h"

namespace engine::api {

inline Vec3 readVec3(const float* v) { return {v[0], v[1], v[2]}; }
inline void writeVec3(float* out, const Vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Every pointer argument must be there; the caller gets a violation if not.
template <class... P>
bool present(const char* function, const P*... pointers) {
    bool all = ((pointers != nullptr) && ...);
    if (!all) reportViolation(function, "null pointer argument");
    return all;
}

// NaN or infinity in a body's state spreads to everything it touches:
// such values are refused whole and reported as rejected input.
bool finite(const char* function, const float* values, int count);
// The rotation rows and the translation of a row-vector matrix; the fourth
// column is not read.
bool finiteMatrix(const char* function, const float* m);

// The objects a world names by handle, with the words its violations use.
template <class T>
struct HandleTraits;
template <>
struct HandleTraits<Body> {
    static constexpr HandleKind kind = HandleKind::Body;
    static constexpr const char* noun = "body";
    static HandleTable<Body>& table(World& w) { return w.bodyHandles; }
};
template <>
struct HandleTraits<CollisionEntry> {
    static constexpr HandleKind kind = HandleKind::Collision;
    static constexpr const char* noun = "collision";
    static HandleTable<CollisionEntry>& table(World& w) { return w.collisionHandles; }
};
template <>
struct HandleTraits<Joint> {
    static constexpr HandleKind kind = HandleKind::Joint;
    static constexpr const char* noun = "joint";
    static HandleTable<Joint>& table(World& w) { return w.jointHandles; }
};
template <>
struct HandleTraits<RagDoll> {
    static constexpr HandleKind kind = HandleKind::RagDoll;
    static constexpr const char* noun = "rag doll";
    static HandleTable<RagDoll>& table(World& w) { return w.ragDollHandles; }
};
template <>
struct HandleTraits<Bone> {
    static constexpr HandleKind kind = HandleKind::Bone;
    static constexpr const char* noun = "bone";
    static HandleTable<Bone>& table(World& w) { return w.boneHandles; }
};

// Reports the refusal of handle h (null, foreign kind, dead) for an object
// called noun.
void reportBadHandle(const char* function, uint32_t h, HandleKind kind, const char* noun);

// The live object the handle names, or null (reported). With world given,
// an object of another world is refused too.
template <class T, class ApiType>
T* resolve(const ApiType* handle, const char* function, World* world = nullptr) {
    using Traits = HandleTraits<T>;
    uint32_t h = fromApi(handle);
    World* owner = h && handleKind(h) == Traits::kind ? worldOfSlot(handleWorldSlot(h)) : nullptr;
    T* object = owner ? Traits::table(*owner).resolve(h) : nullptr;
    if (!object) {
        reportBadHandle(function, h, Traits::kind, Traits::noun);
        return nullptr;
    }
    if (world && owner != world) {
        reportViolation(function, "foreign handle: object of another world");
        return nullptr;
    }
    return object;
}

World* resolveWorld(const NewtonWorld* handle, const char* function);
// A world that may run a step or die now: not from inside its own update
// or destruction.
World* resolveIdleWorld(const NewtonWorld* handle, const char* function);

}  // namespace engine::api
