// The solver rows of one sub-step: every joint that acts on a simulated body
// (its user callback runs here), then every active contact. Joint rows are
// rebuilt from the solver's placements at each solver sub-step.
#pragma once

namespace engine {

struct World;
struct StepContext;

void addConstraintRows(World& world, StepContext& step);
// Keeps the solved impulses for the next warm start and the force queries.
void storeConstraintImpulses(World& world, StepContext& step);

}  // namespace engine
