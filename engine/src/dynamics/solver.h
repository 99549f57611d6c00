// Sequential impulses with accumulated clamping and warm starting (Catto,
// "Iterative Dynamics with Temporal Coherence"), over a flat list of rows.
// Solver body 0 is the shared immovable body: static and sleeping bodies map
// to it. Penetration is removed by a separate pass on pseudo velocities
// (split impulse), so position correction adds no kinetic energy and a
// resting stack does not push itself apart.
#pragma once

#include "core/memory.h"
#include "dynamics/solver_row.h"

namespace engine {

struct Body;

struct SolverBody {
    Vec3 velocity;
    Vec3 omega;
    Vec3 pseudoVelocity;
    Vec3 pseudoOmega;
    float invMass = 0.0f;
    Mat33 invInertia = Mat33::zero();
};

class Solver {
public:
    explicit Solver(Allocator* allocator);

    // Starts a sub-step: only the immovable body 0 remains.
    void reset();
    // Returns the solver index of a simulated body.
    int addBody(const Body& body);
    // Takes the Jacobian, bounds, targets and warm-start impulse of the row;
    // computes its effective mass. Returns the row index (-1 when memory ran
    // out or the row is degenerate).
    int addRow(const SolverRow& row);
    // For rows given as an acceleration (joints, user callbacks): the
    // wanted J v after the step is the present J v plus acceleration * dt,
    // and the force bounds become impulse bounds.
    void setRowFromDescriptor(SolverRow& row, const RowDescriptor& d, float dt) const;
    float rowVelocity(const SolverRow& row) const;

    void solve(int velocityIterations, int positionIterations);

    SolverBody& body(int i) { return bodies_[i]; }
    SolverRow& row(int i) { return rows_[i]; }
    const SolverRow& row(int i) const { return rows_[i]; }
    int rowCount() const { return rows_.size(); }

private:
    void applyImpulse(const SolverRow& row, float impulse);
    void applyPseudoImpulse(const SolverRow& row, float impulse);

    Array<SolverBody> bodies_;
    Array<SolverRow> rows_;
};

}  // namespace engine
