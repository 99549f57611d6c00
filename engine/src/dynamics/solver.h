// Sequential impulses over a flat list of rows, sub-stepped with soft
// constraints (Catto, "Solver2D" and Box2D v3's soft step): each step is cut
// into sub-steps that integrate forces, warm start, solve once with the
// position bias, move the bodies and solve once more without it (relax).
// Small sub-steps and per-sub-step warm starting make tall stacks converge
// where one step of many iterations does not. Bodies no row acts on take
// one symplectic Euler step instead: forces that depend on the position
// (buoyancy, springs) are then integrated without gaining energy, which a
// force held over sub-steps would. Solver body 0 is the shared immovable
// body: static and sleeping bodies map to it.
//
// Joint rows differ in three ways: they are rebuilt from the bodies'
// placement after each sub-step's positions (setRowRefresh); the rows
// holding one point or one axis are solved together through their
// effective-mass matrix (addBlock); and their position error is removed by
// moving the bodies (projected rows), so a chain of joints neither
// stretches nor gains speed from its correction.
#pragma once

#include "core/memory.h"
#include "dynamics/contact_batches.h"
#include "dynamics/joint_batches.h"
#include "dynamics/solver_row.h"

namespace engine {

struct Body;

// What the rows read and write, kept small and together.
struct SolverBody {
    Vec3 velocity;
    Vec3 omega;
    Vec3 deltaPosition;  // displacement since the start of the step
    Vec3 deltaRotation;  // rotation vector since the start of the step
    float invMass = 0.0f;
    bool constrained = false;  // some row acts on it
};

// What only the sub-step integration needs.
struct SolverBodyMotion {
    Vec3 linearAcceleration;   // forces / mass
    Vec3 angularAcceleration;  // I^-1 torque
    float linearDampingRate = 0.0f;
    Vec3 angularDampingRate;   // body axes
    Mat33 rotation;            // for the damping axes
    Mat33 invInertia = Mat33::zero();
};

struct SolverSettings {
    int subSteps;
    int relaxIterations;
    // Passes of the restitution solve: the points of one face hit together
    // and share the bounce only once the pass has gone round a few times.
    int restitutionIterations;
    float maxPushSpeed;           // m/s: fastest penetration recovery
    float restitutionThreshold;   // m/s
};

class Solver;
// Rebuilds rows from the bodies' placements in the solve (see refreshRow).
using RowRefresh = void (*)(void* context, Solver& solver);

class Solver {
public:
    explicit Solver(Allocator* allocator);

    // Starts a step: only the immovable body 0 remains.
    void reset();
    // Returns the solver index of a simulated body; its force and torque
    // accumulators and damping are integrated in the sub-steps.
    int addBody(const Body& body);
    // Takes the Jacobian and settings of the row and computes its effective
    // mass. Returns the row index (-1 when memory ran out or the row moves
    // nothing).
    int addRow(const SolverRow& row);
    // For rows given as an acceleration (joints, user callbacks): J v grows
    // by acceleration * dt over the step, and the force bounds become
    // impulse bounds per sub-step.
    void setRowFromDescriptor(SolverRow& row, const RowDescriptor& d, float dt, int subSteps) const;
    float rowVelocity(const SolverRow& row) const;
    // Called after every solver sub-step's positions, before the
    // projection; null for none.
    void setRowRefresh(RowRefresh refresh, void* context) {
        refresh_ = refresh;
        refreshContext_ = context;
    }
    // Takes a rebuilt Jacobian for row i, and its position error measured
    // now (kept as the error at the start of the step, as the solve reads it).
    void refreshRow(int i, const SolverRow& geometry);
    // refreshRow for the three rows from first that hold a point along the
    // world axes: the arms from each body's centre to its pivot, and the
    // separation of the pivots (B's less A's) measured now.
    void refreshPointRows(int first, const Vec3& armA, const Vec3& armB, const Vec3& separation);
    // Rows [first, first + size) (2 or 3, bilateral, one pair of bodies,
    // one softness) are solved together through their 3x3 effective mass:
    // a point held by three rows is then exact in one pass however the
    // inertia couples its axes. Returns the block index, -1 when they stay
    // single rows.
    int addBlock(int first, int size);
    // After refreshRow of a block's rows: takes the block's effective mass
    // again if its bodies have turned far since it was last taken.
    void refreshBlock(int block);

    // Rows [first, first + normals) are a contact's normal rows (unilateral,
    // speculative), the frictions rows after them its friction rows
    // bounded by their summed impulse: the contact may be solved in a
    // batch (contact_batches.h).
    void addContactGroup(int first, int normals, int frictions) { batches_.addGroup(first, normals, frictions); }
    // The batches' width, 4 or 8 (where ContactBatches::widestLanes allows),
    // from the next solve; the lane width changes no result.
    void setContactLanes(int lanes) { batches_.setLanes(lanes); }
    int contactLanes() const { return batches_.lanes(); }
    // Rows [first, first + count) are one joint's, between one pair of
    // bodies: its blocks first, then its single rows. The joint may be
    // solved in a batch of four (joint_batches.h).
    void addJointGroup(int first, int count) { jointBatches_.addGroup(first, count); }

    void solve(float dt, const SolverSettings& settings);

    const SolverBody& body(int i) const { return bodies_[i]; }
    int bodyCount() const { return bodies_.size(); }
    SolverRow& row(int i) { return rows_[i]; }
    const SolverRow& row(int i) const { return rows_[i]; }
    int rowCount() const { return rows_.size(); }

private:
    // Only the constrained bodies move in the sub-steps.
    void integrateVelocities(float h, bool constrained);
    void integratePositions(float h, bool constrained);
    // The rows the scalar passes visit: spans [begin, end) of rows that are
    // not batched, taken after the batches are built; and how many of them
    // are projected.
    void findScalarSpans();
    void warmStart();
    void warmStartRows(int first, int end);
    void solveRows(float invH, float maxPushSpeed, bool useBias, bool skipProjected);
    void solveRowSpan(int first, int end, float invH, float maxPushSpeed, bool useBias, bool skipProjected);
    void applyRestitution(float threshold);
    void applyImpulse(const SolverRow& row, float impulse);
    // Fills the row's angular masses; returns J M^-1 J^T.
    float computeRowMass(SolverRow& row) const;
    bool computeBlockMass(RowBlock& block) const;
    void solveBlock(const RowBlock& block, float invH, float maxPushSpeed, bool useBias);
    // Moves the bodies of the projected rows so that their linearized
    // position errors vanish.
    void projectPositions();
    void applyDisplacement(const SolverRow& row, float amount);
    float rowError(const SolverRow& row) const;

    Array<SolverBody> bodies_;
    Array<SolverBodyMotion> motions_;
    Array<SolverRow> rows_;
    Array<RowBlock> blocks_;
    ContactBatches batches_;
    JointBatches jointBatches_;
    Array<int> scalarSpans_;
    bool spansComplete_ = false;
    int projectedRows_ = 0;
    int scalarProjectedRows_ = 0;  // projected rows left to the scalar pass
    RowRefresh refresh_ = nullptr;
    void* refreshContext_ = nullptr;
};

}  // namespace engine
