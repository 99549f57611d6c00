// Tunables of the engine core, in one place. Lengths in metres (world units).
#pragma once

namespace engine {

// ---- Collision -------------------------------------------------------------

// Contacts are reported while the surfaces are up to this far apart (depth
// down to -kContactMargin), so the solver sees a contact one step before the
// bodies touch and resting stacks do not flicker between touching and apart.
constexpr float kContactMargin = 0.02f;

// Broadphase boxes are grown by this much on every side, so a body that moves
// a little does not touch the tree each step.
constexpr float kAabbMargin = 0.1f;

// Radii and half sizes are clamped to [kMinShapeExtent, kMaxShapeExtent];
// zero, negative and NaN sizes become kMinShapeExtent, so no shape is
// degenerate and no query divides by zero.
constexpr float kMinShapeExtent = 0.0005f;
constexpr float kMaxShapeExtent = 1.0e5f;

// Most points collide() keeps for one pair of convex shapes; a compound pair
// can yield more, up to the caller's capacity.
constexpr int kMaxConvexContacts = 4;

// Box-box: B's face axis is chosen over A's, and an edge axis over both face
// axes, only when it separates the boxes more by this much. The bias keeps
// resting boxes on the same, stable face contact from step to step.
constexpr float kAxisPreferenceTolerance = 0.005f;

}  // namespace engine
