// Material groups and the table of their pair settings. Group 0 is the
// default group; new groups count up from 1. Pairs are symmetric and kept in
// a triangle (pair (i, j), i <= j, at j * (j + 1) / 2 + i), so adding a group
// appends its row and moves nothing. Unknown group ids act as the default
// group, so a body whose group was dropped by destroyAll still collides.
#pragma once

#include "core/memory.h"

struct NewtonMaterial;
struct NewtonBody;
struct NewtonContact;

namespace engine {

using ContactBeginCallback = int (*)(const NewtonMaterial*, const NewtonBody*, const NewtonBody*);
using ContactProcessCallback = int (*)(const NewtonMaterial*, const NewtonContact*);
using ContactEndCallback = void (*)(const NewtonMaterial*);

struct MaterialPair {
    bool collidable = true;
    float staticFriction;
    float kineticFriction;
    float elasticity;
    float softness;
    void* userData = nullptr;
    ContactBeginCallback begin = nullptr;
    ContactProcessCallback process = nullptr;
    ContactEndCallback end = nullptr;

    MaterialPair();
    bool hasCallbacks() const { return begin || process || end; }
};

class MaterialTable {
public:
    explicit MaterialTable(Allocator* allocator);

    int defaultGroup() const { return 0; }
    // -1 when memory ran out.
    int createGroup();
    void destroyAllGroups();

    // Null for an unknown group.
    MaterialPair* find(int group0, int group1);
    // The pair that applies to two bodies' groups (unknown ids: the default).
    const MaterialPair& resolve(int group0, int group1) const;

    // The setters clamp as settings.h describes.
    static void setFriction(MaterialPair& pair, float staticFriction, float kineticFriction);
    static void setElasticity(MaterialPair& pair, float elasticity);
    static void setSoftness(MaterialPair& pair, float softness);

private:
    static int indexOf(int i, int j) { return i <= j ? j * (j + 1) / 2 + i : i * (i + 1) / 2 + j; }

    Array<MaterialPair> pairs_;
    int groupCount_ = 0;
};

}  // namespace engine
