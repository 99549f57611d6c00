// The flat API of collision shapes, tree collisions included.
#include "newton_api.h"

#include "api/api_handles.h"
#include "collision/mesh_serialize.h"
#include "collision/shape.h"

using namespace engine;
using namespace engine::api;

namespace {
Transform offsetOrIdentity(const float* offsetMatrix) {
    // The offset is optional: null selects the default Transform, so callers of the create
    // functions may leave the matrix out.
    return offsetMatrix ? fromApiMatrix(offsetMatrix) : Transform{};
}

// Takes over the shape: on success the new entry holds it, on failure it is released here, so
// callers must not free it afterwards. A null shape from a failed create passes through as a null
// handle, with no report from this function.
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

// A live tree collision of an idle world, found through its handle alone.
CollisionEntry* resolveTree(const NewtonCollision* handle, const char* function, World** world) {
    CollisionEntry* entry = resolve<CollisionEntry>(handle, function);
    if (!entry) return nullptr;
    // The type must be checked before callers touch shape->mesh, which they use without a test of
    // their own.
    if (entry->shape->type != ShapeType::Tree) {
        reportViolation(function, "not a tree collision");
        return nullptr;
    }
    // The API call brings no world handle, so the owner is taken from the slot inside the
    // collision's handle. It needs no null test: resolve has just found the entry through that
    // same slot.
    World* owner = worldOfSlot(handleWorldSlot(fromApi(handle)));
    // The same rule as resolveIdleWorld, applied to the owner. *world is set only after it passes,
    // so callers may use it only when the returned entry is not null.
    if (owner->stepping || owner->dying) {
        reportViolation(function, owner->stepping ? "not allowed inside NewtonUpdate" : "not allowed inside NewtonDestroy");
        return nullptr;
    }
    *world = owner;
    return entry;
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
    // An empty list may come with a null pointer: count 0 with null children passes, count 2 with
    // null children is refused.
    if (count < 0 || (count > 0 && !children)) {
        reportViolation(__func__, "bad child list");
        return nullptr;
    }
    // Every child must be a live collision of this world.
    Array<Shape*> shapes(&world->allocator);
    for (int i = 0; i < count; ++i) {
        CollisionEntry* child = resolve<CollisionEntry>(children[i], __func__, world);
        // One bad child refuses the whole compound. resolve has already reported it, and the array
        // frees itself on return.
        if (!child) return nullptr;
        shapes.push_back(child->shape);
    }
    // The push_back calls are not checked one by one; a failed one shows up here as a short array,
    // such as 2 shapes for a count of 3. Without this test createCompound would be told to read
    // past the end.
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
    // A handle can still resolve when its API references are used up, so being live does not prove
    // there is one left to release. The extra release stops here, before the count is touched.
    if (entry->apiReferences == 0) {
        reportViolation(__func__, "released more often than created");
        return;
    }
    releaseCollisionApiReference(*world, *entry);
}


// The callback parameter is unnamed because it is not used; faces arrive through the calls below,
// in the order BeginBuild, AddFace, EndBuild.
NewtonCollision* NewtonCreateTreeCollision(const NewtonWorld* handle, NewtonTreeCollisionCallback) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return nullptr;
    return registerShape(world, createTree(&world->allocator), __func__);
}

void NewtonTreeCollisionBeginBuild(const NewtonCollision* tree) {
    World* world = nullptr;
    CollisionEntry* entry = resolveTree(tree, __func__, &world);
    if (!entry) return;
    beginMeshBuild(entry->shape->mesh);
    // Bodies may already hold this tree, so they are refreshed as soon as the build begins, and
    // again by NewtonTreeCollisionEndBuild.
    refreshBodiesUsing(*world, *entry);
}

void NewtonTreeCollisionAddFace(const NewtonCollision* tree, int vertexCount, const float* vertexPtr, int strideInBytes,
                                int faceAttribute) {
    World* world = nullptr;
    CollisionEntry* entry = resolveTree(tree, __func__, &world);
    if (!entry) return;
    // built marks a finished mesh, so faces are taken only while it is clear. A late face is
    // reported as rejected input and the mesh stays as it was.
    if (entry->shape->mesh->built) {
        reportRejectedInput(__func__, "a face outside a build");
        return;
    }
    // The pointer is demanded only when there are vertices to read; a count of 0 goes on to
    // addMeshFace without this check.
    if (vertexCount > 0 && !present(__func__, vertexPtr)) return;
    if (!addMeshFace(entry->shape->mesh, vertexCount, vertexPtr, strideInBytes, faceAttribute)) {
        reportViolation(__func__, "out of memory");
    }
}

void NewtonTreeCollisionEndBuild(const NewtonCollision* tree, int optimize) {
    World* world = nullptr;
    CollisionEntry* entry = resolveTree(tree, __func__, &world);
    if (!entry) return;
    if (entry->shape->mesh->built) {
        reportRejectedInput(__func__, "no build begun");
        return;
    }
    if (!endMeshBuild(entry->shape->mesh, optimize)) reportViolation(__func__, "out of memory");
    // Runs after a failed build too, so that the bodies follow whatever state the mesh was left
    // in.
    refreshBodiesUsing(*world, *entry);
}

void NewtonTreeCollisionSerialize(const NewtonCollision* tree, NewtonSerialize serializeFunction, void* serializeHandle) {
    World* world = nullptr;
    CollisionEntry* entry = resolveTree(tree, __func__, &world);
    if (!entry) return;
    if (!serializeFunction) {
        reportViolation(__func__, "null serialize function");
        return;
    }
    // Only a finished mesh is written; between BeginBuild and EndBuild the serialize function is
    // never called.
    if (!entry->shape->mesh->built) {
        reportRejectedInput(__func__, "tree still building");
        return;
    }
    if (!writeMesh(*entry->shape->mesh, serializeFunction, serializeHandle)) reportViolation(__func__, "out of memory");
}

NewtonCollision* NewtonCreateTreeCollisionFromSerialization(const NewtonWorld* handle, NewtonTreeCollisionCallback,
                                                            NewtonDeserialize deserializeFunction,
                                                            void* serializeHandle) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return nullptr;
    // Tested before the tree is created, so this refusal has nothing to release.
    if (!deserializeFunction) {
        reportViolation(__func__, "null deserialize function");
        return nullptr;
    }
    Shape* shape = createTree(&world->allocator);
    if (!shape) {
        reportViolation(__func__, "out of memory");
        return nullptr;
    }
    if (!readMesh(shape->mesh, deserializeFunction, serializeHandle)) {
        // The shape has no entry yet, so nothing else would free it. The caller gets null, with no
        // report made here; after a good read, registerShape takes the shape over.
        releaseShape(&world->allocator, shape);
        return nullptr;
    }
    return registerShape(world, shape, __func__);
}

}  // extern "C"
