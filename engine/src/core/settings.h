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

// Triangle meshes. A face whose edges e1, e2 have |e1 x e2| at most
// kMinTriangleSine * |e1| |e2| has no usable normal and is dropped. A shared
// edge whose two face normals meet with a cosine of at least kFlatEdgeCosine
// (5 degrees) counts as flat. Hierarchy leaves hold up to kBvhLeafTriangles
// triangles; the surface-area build rates kBvhBins candidate splits per node.
// A mesh holds at most kMaxMeshTriangles triangles, so a triangle index fits
// the 24 bits of a contact feature id.
constexpr float kMinTriangleSine = 1.0e-6f;
// Shared edges are found on a grid of this fraction of the mesh's reach
// (its largest coordinate, at least 1 m): corners closer than about that
// count as one.
constexpr float kWeldFraction = 1.0e-6f;
constexpr float kFlatEdgeCosine = 0.996195f;
constexpr int kBvhLeafTriangles = 4;
constexpr int kBvhBins = 12;
constexpr int kMaxMeshTriangles = (1 << 24) - 1;

// ---- Dynamics --------------------------------------------------------------

// World stepping. An update is split into equal sub-steps no longer than
// 1/minimum frame rate; the rate is kept within [kMinFrameRate, kMaxFrameRate]
// (frames per second). An update longer than kMaxUpdateSeconds (seconds) is
// cut to it, so one absurd time (a first measured frame) cannot run for hours.
constexpr float kDefaultMinimumFrameRate = 60.0f;
constexpr float kMinFrameRate = 60.0f;
constexpr float kMaxFrameRate = 1000.0f;
constexpr float kMaxUpdateSeconds = 1.0f;
// Most sub-steps one update runs. Past them the rest of the update's time is
// dropped, as fixed-step game loops do, so one slow frame cannot make the
// next one slower still. At the default rate this is the whole
// kMaxUpdateSeconds; at higher rates a long update simulates less time.
constexpr int kMaxSubStepsPerUpdate = 60;

// World box (metres) until NewtonSetWorldSize: -kDefaultWorldHalfSize to
// +kDefaultWorldHalfSize on every axis.
constexpr float kDefaultWorldHalfSize = 100.0f;

// Body defaults. Damping in 1/s, applied as v /= 1 + damping * dt, clamped
// to [0, 1]. Freezing: a body may sleep after kDefaultFreezeFrames updates
// (calls of NewtonUpdate, however many sub-steps each runs) with speed^2
// below kDefaultFreezeSpeed2 (m^2/s^2) and angular speed^2 below
// kDefaultFreezeOmega2 (rad^2/s^2).
constexpr float kDefaultLinearDamping = 0.1f;
constexpr float kDefaultAngularDamping = 0.1f;
constexpr float kDefaultFreezeSpeed2 = 0.01f;
constexpr float kDefaultFreezeOmega2 = 0.01f;
constexpr int kDefaultFreezeFrames = 10;
// A body at rest is not accelerating either: its net acceleration over an
// update must take longer than kFreezeAccelerationTime (seconds) to change
// its velocities by the freeze thresholds. A floating box slows at every
// turning point of its bob; at the default threshold (0.1 m/s) it can
// freeze only within 0.1 m/s / (2 s g), half a percent, of its depth.
constexpr float kFreezeAccelerationTime = 2.0f;

// Finite state from finite input. A positive mass is kept within
// [kMinBodyMass, kMaxBodyMass] (kg) and a positive principal inertia within
// [kMinBodyInertia, kMaxBodyInertia] (kg m^2), so every inverse is finite;
// a mass of 0 or less still makes the body static and an inertia of 0 or
// less still leaves that axis without rotation.
constexpr float kMinBodyMass = 1.0e-6f;
constexpr float kMaxBodyMass = 1.0e20f;
constexpr float kMinBodyInertia = 1.0e-9f;
constexpr float kMaxBodyInertia = 1.0e20f;
// Forces and torques (N, N m) longer than kMaxForce are shortened to it, and
// so are impulses (N s); an impulse point farther than kMaxLeverArm (metres)
// from the body is taken at that distance. Velocities are kept below
// kMaxLinearSpeed (m/s) and kMaxAngularSpeed (rad/s). The bounds are far
// beyond any sensible scene and far enough below the float limit that
// nothing computed from them overflows.
constexpr float kMaxForce = 1.0e25f;
constexpr float kMaxLeverArm = 1.0e6f;
constexpr float kMaxLinearSpeed = 1.0e5f;
constexpr float kMaxAngularSpeed = 1.0e4f;
// Liquid viscosities (1/s) are kept within [0, kMaxLiquidViscosity]: drag
// then takes away at most all of the velocity in one sub-step (no longer
// than 1 / kMinFrameRate), never more, and never adds any.
constexpr float kMaxLiquidViscosity = kMinFrameRate;

// Solver: each world sub-step is solved in kSolverSubSteps solver
// sub-steps of one biased pass and kRelaxIterations unbiased passes.
constexpr int kSolverSubSteps = 8;
constexpr int kRelaxIterations = 2;
// Passes of the restitution solve after the sub-steps.
constexpr int kRestitutionIterations = 4;

// Penetration left uncorrected (metres): resting contacts keep touching
// from step to step. Small, because a stack of n boxes sinks by n times it.
constexpr float kLinearSlop = 0.0002f;
// Fastest push-out of penetration (m/s), so deep overlaps part over several
// steps instead of exploding.
constexpr float kMaxPushSpeed = 3.0f;
// Contact rows are rigid: they hold a resting load without giving, so a
// stack does not sink under its own weight. Penetration beyond the slop
// decays at kContactCorrectionRate (1/s) times softness / default softness
// (at the default, a time constant of 0.1 s); the relax passes keep the
// push-out from turning into a bounce.
constexpr float kContactCorrectionRate = 10.0f;

// Joint rows are rigid (they hold a load without giving) and rebuilt from
// the bodies' placement at every solver sub-step; the rows that hold a joint
// together remove their error by moving the bodies (see solver.h). Limit
// rows, which may only push, correct what they overshoot at
// kJointCorrectionRate (1/s); the relax passes take that speed out again.
constexpr float kJointCorrectionRate = 20.0f;
// Rag-doll joints are also closed at the position level after each
// sub-step's solve: passes over a figure's joints, and the gap (metres)
// and the angle past a limit (radians, half a degree) left to the solver.
constexpr int kRagDollProjectionPasses = 10;
constexpr float kRagDollProjectionSlop = 1.0e-4f;
constexpr float kRagDollProjectionAngularSlop = 0.0087f;
// A rag-doll joint resists turning with a friction torque of its child's
// mass times its length times this (m/s^2): a dangling limb loses about
// 8 kRagDollJointFriction / g radians of swing per period instead of
// rocking for half a minute, and comes to rest within
// 2 kRagDollJointFriction / g radians of hanging straight.
constexpr float kRagDollJointFriction = 0.5f;

// Contacts closing slower than this (m/s) do not bounce, so resting bodies
// do not hop on their own weight.
constexpr float kRestitutionThreshold = 0.5f;
// Below this slip speed (m/s) at a contact the static friction coefficient
// holds, above it the kinetic one.
constexpr float kStaticSlipSpeed = 0.05f;
// A contact point counts as touching (and reaches the contact callbacks)
// when its gap is below kTouchingGap (metres) or closes within the sub-step.
constexpr float kTouchingGap = 0.001f;
// Most times one sub-step's sweep collides a fast pair at (see
// collideAhead): past it the times are spread evenly over the sweep.
constexpr int kMaxSweepSamples = 32;
// A contact point whose feature id is new takes the warm-start impulse of the
// last sub-step's nearest point within this distance (metres).
constexpr float kWarmStartDistance = 0.05f;
// Most contact points kept for one pair of bodies (compounds give several
// per child pair).
constexpr int kMaxPairPoints = 16;
// Points a compound gathers from its children before reducing them to the
// pair's capacity; at least twice kMaxPairPoints.
constexpr int kCompoundScratchPoints = 64;

// Material pair defaults and the clamps of the setters: friction in
// [kMinFriction, kMaxFriction] with static raised to at least kinetic; a
// static coefficient below kMinFriction turns friction off for the pair;
// elasticity in [kMinElasticity, kMaxElasticity]; softness in
// [kMinSoftness, kMaxSoftness].
constexpr float kDefaultStaticFriction = 0.9f;
constexpr float kDefaultKineticFriction = 0.5f;
constexpr float kDefaultElasticity = 0.4f;
constexpr float kDefaultSoftness = 0.1f;
constexpr float kMinFriction = 0.01f;
constexpr float kMaxFriction = 2.0f;
constexpr float kMinElasticity = 0.01f;
constexpr float kMaxElasticity = 2.0f;
constexpr float kMinSoftness = 0.01f;
constexpr float kMaxSoftness = 1.0f;

// What NewtonBodyRayIntersect returns when nothing is hit (any value above 1
// means no hit).
constexpr float kRayNoHit = 1.2f;

}  // namespace engine
