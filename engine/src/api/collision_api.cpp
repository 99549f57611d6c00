// The flat API of collision shapes.
#include "newton_api.h"

#include "api/api_handles.h"
#include "collision/shape.h"

using namespace engine;
using namespace engine::api;

namespace {
Transform offsetOrIdentity(const float* offsetMatrix) {
    return offsetMatrix ? fromApiMatrix(offsetMatrix) : Transform{};
}

NewtonCollision* registerShape(World* world, Shape* shape, const char* function) {
    if (!shape) return nullptr;
    CollisionEntry* entry = createCollisionEntry(*world, shape);
    if (!entry) {
        releaseShape(&world->allocator, shape);
        reportViolation(function, "out of memory");
        return nullptr;
    }
    return toApi<NewtonCollision>(entry->handle);
}

}  // namespace

extern "C" {

NewtonCollision* NewtonCreateSphere(const NewtonWorld* handle, float radius, const float* offsetMatrix) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return nullptr;
    return registerShape(world, createSphere(&world->allocator, radius, offsetOrIdentity(offsetMatrix)), __func__);
}

NewtonCollision* NewtonCreateBox(const NewtonWorld* handle, float dx, float dy, float dz, const float* offsetMatrix) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return nullptr;
    return registerShape(world, createBox(&world->allocator, Vec3{dx, dy, dz}, offsetOrIdentity(offsetMatrix)),
                         __func__);
}

NewtonCollision* NewtonCreateCompoundCollision(const NewtonWorld* handle, int count, NewtonCollision* const* children) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return nullptr;
    if (count < 0 || (count > 0 && !children)) {
        reportViolation(__func__, "bad child list");
        return nullptr;
    }
    // Every child must be a live collision of this world.
    Array<Shape*> shapes(&world->allocator);
    for (int i = 0; i < count; ++i) {
        CollisionEntry* child = resolve<CollisionEntry>(children[i], __func__, world);
        if (!child) return nullptr;
        shapes.push_back(child->shape);
    }
    if (shapes.size() != count) {
        reportViolation(__func__, "out of memory");
        return nullptr;
    }
    return registerShape(world, createCompound(&world->allocator, shapes.data(), count), __func__);
}

void NewtonReleaseCollision(const NewtonWorld* handle, const NewtonCollision* collision) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    CollisionEntry* entry = resolve<CollisionEntry>(collision, __func__, world);
    if (!entry) return;
    if (entry->apiReferences == 0) {
        reportViolation(__func__, "released more often than created");
        return;
    }
    releaseCollisionApiReference(*world, *entry);
}

}  // extern "C"
