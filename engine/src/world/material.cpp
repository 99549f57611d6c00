/*
 * Stores the settings of each pair of material groups in a growing triangle and clamps what the
 * setters write. The constructor creates group 0 and destroyAllGroups keeps it, so resolve has a
 * pair to fall back on, while find returns null for an unknown id.
 */
#include "world/material.h"

#include "core/settings.h"

namespace engine {

namespace {
// NaN fails every comparison, so it lands on the lower bound.
float clampFinite(float value, float low, float high) {
    if (!(value >= low)) return low;
    if (!(value <= high)) return high;
    return value;
}
}  // namespace

MaterialPair::MaterialPair()
    : staticFriction(kDefaultStaticFriction),
      kineticFriction(kDefaultKineticFriction),
      elasticity(kDefaultElasticity),
      softness(kDefaultSoftness) {}

MaterialTable::MaterialTable(Allocator* allocator) : pairs_(allocator) { createGroup(); }

int MaterialTable::createGroup() {
    int group = groupCount_;
    // The new group's own pair is the last of its row: group 2 ends at index 5, so 6 pairs are
    // needed.
    int needed = indexOf(group, group) + 1;
    pairs_.resize(needed);
    if (pairs_.size() != needed) return -1;
    // Counted only once its row exists, so a failed resize leaves no group id without pairs.
    ++groupCount_;
    return group;
}

void MaterialTable::destroyAllGroups() {
    pairs_.resize(1);
    groupCount_ = 1;
}

MaterialPair* MaterialTable::find(int group0, int group1) {
    if (group0 < 0 || group1 < 0 || group0 >= groupCount_ || group1 >= groupCount_) return nullptr;
    return &pairs_[indexOf(group0, group1)];
}

const MaterialPair& MaterialTable::resolve(int group0, int group1) const {
    if (group0 < 0 || group0 >= groupCount_) group0 = 0;
    if (group1 < 0 || group1 >= groupCount_) group1 = 0;
    return pairs_[indexOf(group0, group1)];
}

void MaterialTable::setFriction(MaterialPair& pair, float staticFriction, float kineticFriction) {
    // The negated test also catches NaN; the kinetic value is then ignored and the pair has no
    // friction.
    if (!(staticFriction >= kMinFriction)) {
        pair.staticFriction = 0.0f;
        pair.kineticFriction = 0.0f;
        return;
    }
    pair.kineticFriction = clampFinite(kineticFriction, kMinFriction, kMaxFriction);
    // Kinetic friction is set first because it is the lower bound here: static never ends up below
    // kinetic.
    pair.staticFriction = clampFinite(staticFriction, pair.kineticFriction, kMaxFriction);
}

void MaterialTable::setElasticity(MaterialPair& pair, float elasticity) {
    pair.elasticity = clampFinite(elasticity, kMinElasticity, kMaxElasticity);
}

void MaterialTable::setSoftness(MaterialPair& pair, float softness) {
    pair.softness = clampFinite(softness, kMinSoftness, kMaxSoftness);
}

}  // namespace engine
