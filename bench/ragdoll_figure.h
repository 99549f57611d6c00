// The rag-doll figure of the tests and benchmarks: 11 box bones, lying on
// its back. Each bone's frame has its origin at the joint to its parent and
// its length along +x; a child's placement is relative to its parent's
// frame, as the engine's NewtonRagDollAddBone takes it. In the root's
// frame the figure's head is along +x, its left side along +z and its
// front along +y. Lengths in metres, masses in kilograms, angles in degrees
// (Euler angles applied x, then y, then z).
#pragma once

namespace figure {

struct BoneLayout {
    const char* name;
    int parent;            // index of the parent bone; -1 for the root
    float ax, ay, az;      // rotation relative to the parent
    float x, y, z;         // origin in the parent's frame
    float length, height, depth;
    float mass;
    float cone, twist;     // limits of the joint to the parent
};

constexpr int kBoneCount = 11;

// Arms turn their +x towards the root's +z (left) or -z (right); legs
// turn theirs to -x, away from the head.
constexpr BoneLayout kBones[kBoneCount] = {
    {"pelvis", -1, 0, 0, 0, 0, 0, 0, 0.30f, 0.20f, 0.30f, 10.0f, 0, 0},
    {"spine", 0, 0, 0, 0, 0.30f, 0, 0, 0.40f, 0.20f, 0.30f, 15.0f, 30, 20},
    {"head", 1, 0, 0, 0, 0.40f, 0, 0, 0.25f, 0.20f, 0.20f, 5.0f, 40, 40},
    {"upper arm left", 1, 0, -90, 0, 0.35f, 0, 0.20f, 0.30f, 0.10f, 0.10f, 3.0f, 80, 40},
    {"lower arm left", 3, 0, 0, 0, 0.30f, 0, 0, 0.30f, 0.10f, 0.10f, 2.0f, 60, 20},
    {"upper arm right", 1, 0, 90, 0, 0.35f, 0, -0.20f, 0.30f, 0.10f, 0.10f, 3.0f, 80, 40},
    {"lower arm right", 5, 0, 0, 0, 0.30f, 0, 0, 0.30f, 0.10f, 0.10f, 2.0f, 60, 20},
    {"thigh left", 0, 0, 0, 180, 0, 0, 0.10f, 0.45f, 0.15f, 0.15f, 8.0f, 60, 20},
    {"shin left", 7, 0, 0, 0, 0.45f, 0, 0, 0.45f, 0.12f, 0.12f, 5.0f, 60, 10},
    {"thigh right", 0, 0, 0, 180, 0, 0, -0.10f, 0.45f, 0.15f, 0.15f, 8.0f, 60, 20},
    {"shin right", 9, 0, 0, 0, 0.45f, 0, 0, 0.45f, 0.12f, 0.12f, 5.0f, 60, 10},
};

// The pile: figures dropped one above the other, each turned a further
// 90 degrees about the vertical, the lowest 0.5 m above the ground's top
// at y = 0.
constexpr int kPileFigures = 20;
constexpr float kPileFirstHeight = 0.5f;
constexpr float kPileSpacing = 0.35f;
constexpr float kPileTurnDegrees = 90.0f;

}  // namespace figure
