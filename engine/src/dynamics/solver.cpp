#include "dynamics/solver.h"

#include "dynamics/body.h"

namespace engine {

namespace {
// Rows whose J M^-1 J^T is below this act on nothing that can move.
constexpr float kMinRowMass = 1.0e-12f;

float clampImpulse(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }
}  // namespace

Solver::Solver(Allocator* allocator) : bodies_(allocator), rows_(allocator) {}

void Solver::reset() {
    bodies_.clear();
    rows_.clear();
    bodies_.push_back(SolverBody{});
}

int Solver::addBody(const Body& body) {
    SolverBody b;
    b.velocity = body.velocity;
    b.omega = body.omega;
    b.invMass = body.invMass;
    b.invInertia = body.invInertiaWorld;
    int index = bodies_.size();
    bodies_.push_back(b);
    return bodies_.size() == index + 1 ? index : 0;
}

int Solver::addRow(const SolverRow& source) {
    SolverRow row = source;
    const SolverBody& a = bodies_[row.bodyA];
    const SolverBody& b = bodies_[row.bodyB];
    row.angularMassA = a.invInertia * row.angularA;
    row.angularMassB = b.invInertia * row.angularB;
    float k = a.invMass * dot(row.linearA, row.linearA) + dot(row.angularA, row.angularMassA) +
              b.invMass * dot(row.linearB, row.linearB) + dot(row.angularB, row.angularMassB);
    if (!(k > kMinRowMass)) return -1;
    row.effectiveMass = 1.0f / k;
    int index = rows_.size();
    rows_.push_back(row);
    return rows_.size() == index + 1 ? index : -1;
}

float Solver::rowVelocity(const SolverRow& row) const {
    const SolverBody& a = bodies_[row.bodyA];
    const SolverBody& b = bodies_[row.bodyB];
    return dot(row.linearA, a.velocity) + dot(row.angularA, a.omega) + dot(row.linearB, b.velocity) +
           dot(row.angularB, b.omega);
}

void Solver::setRowFromDescriptor(SolverRow& row, const RowDescriptor& d, float dt) const {
    row.velocityTarget = rowVelocity(row) + d.acceleration * dt;
    row.lower = d.minFriction <= -kUnbounded ? -kUnbounded : d.minFriction * dt;
    row.upper = d.maxFriction >= kUnbounded ? kUnbounded : d.maxFriction * dt;
    row.normalRow = -1;
}

void Solver::applyImpulse(const SolverRow& row, float impulse) {
    SolverBody& a = bodies_[row.bodyA];
    SolverBody& b = bodies_[row.bodyB];
    a.velocity += row.linearA * (a.invMass * impulse);
    a.omega += row.angularMassA * impulse;
    b.velocity += row.linearB * (b.invMass * impulse);
    b.omega += row.angularMassB * impulse;
}

void Solver::applyPseudoImpulse(const SolverRow& row, float impulse) {
    SolverBody& a = bodies_[row.bodyA];
    SolverBody& b = bodies_[row.bodyB];
    a.pseudoVelocity += row.linearA * (a.invMass * impulse);
    a.pseudoOmega += row.angularMassA * impulse;
    b.pseudoVelocity += row.linearB * (b.invMass * impulse);
    b.pseudoOmega += row.angularMassB * impulse;
}

void Solver::solve(int velocityIterations, int positionIterations) {
    const int n = rows_.size();
    SolverRow* rows = rows_.data();
    for (int i = 0; i < n; ++i) {
        if (rows[i].impulse != 0.0f) applyImpulse(rows[i], rows[i].impulse);
    }
    // Body 0 has zero inverse mass and inertia, so impulses never move it.
    for (int it = 0; it < velocityIterations; ++it) {
        for (int i = 0; i < n; ++i) {
            SolverRow& row = rows[i];
            float low = row.lower, high = row.upper;
            if (row.normalRow >= 0) {
                high = row.frictionCoefficient * rows[row.normalRow].impulse;
                low = -high;
            }
            float delta = row.effectiveMass * (row.velocityTarget - rowVelocity(row));
            float total = clampImpulse(row.impulse + delta, low, high);
            delta = total - row.impulse;
            if (delta == 0.0f) continue;
            row.impulse = total;
            applyImpulse(row, delta);
        }
    }

    for (int it = 0; it < positionIterations; ++it) {
        for (int i = 0; i < n; ++i) {
            SolverRow& row = rows[i];
            if (!row.split) continue;
            const SolverBody& a = bodies_[row.bodyA];
            const SolverBody& b = bodies_[row.bodyB];
            float jv = dot(row.linearA, a.pseudoVelocity) + dot(row.angularA, a.pseudoOmega) +
                       dot(row.linearB, b.pseudoVelocity) + dot(row.angularB, b.pseudoOmega);
            float total = clampImpulse(row.positionImpulse + row.effectiveMass * (row.positionTarget - jv),
                                       row.lower, row.upper);
            float delta = total - row.positionImpulse;
            if (delta == 0.0f) continue;
            row.positionImpulse = total;
            applyPseudoImpulse(row, delta);
        }
    }
}

}  // namespace engine
