// The rag-doll pile of ragdoll_figure.h on a 40 x 1 x 40 ground box, run on
// our engine and on Bullet (boxes joined by cone-twist constraints with
// the same limits), dt 1/60, gravity -20, friction 0.5, no restitution.
#pragma once

#include "ragdoll_figure.h"
#include "scenes.h"

namespace bench {

constexpr int kRagDollSteps = 600;
// Steps 1 to this: the pile still falling and landing, every bone awake.
constexpr int kRagDollLandingSteps = 120;

struct RagDollPileResult {
    double meanStepMs = 0.0;
    double landingStepMs = 0.0;  // mean of steps 1 to kRagDollLandingSteps
    double maxStepMs = 0.0;
    // Largest distance, over the run, between a child bone's origin and the
    // point of its parent where it is joined, over the child's length.
    float maxSeparation = 0.0f;
    float maxBoneSpeed = 0.0f;  // m/s, over every bone and step
    float speedAtEnd = 0.0f;    // m/s, the fastest bone after the last step
    int awakeBones = 0;
};

RagDollPileResult runKwzRagDollPile();
RagDollPileResult runBulletRagDollPile();

}  // namespace bench
