/*
 * Solves constraint rows between pairs of bodies by sequential impulses over sub-steps. Bodies go
 * in first, then rows, then blocks over rows already added; solve() divides the rows between the
 * joint batches, batches_ and a scalar pass over the rest. A sub-step integrates velocities,
 * applies the stored impulses, solves with bias, moves the bodies, rebuilds and projects the joint
 * rows, then solves again without bias. The passes communicate through the shared bodies_ array,
 * whose velocities and accumulated displacements they change in place. reset() has to run before
 * the first addBody, since it puts the immovable body at index 0.
 */
#include "dynamics/solver.h"

#include <cmath>

#include "dynamics/body.h"

namespace engine {

namespace {
// Rows whose J M^-1 J^T is below this act on nothing that can move; rows
// whose J M^-1 J^T is not finite (a lever arm near the float limit, a body
// placed absurdly far from its joint) are left out too, since any push
// along them would make the bodies they join non-finite.
constexpr float kMinRowMass = 1.0e-12f;

// A NaN fails the first comparison and an infinity the second, so the callers' 1 / k is finite and
// positive for an accepted row.
bool isUsableRowMass(float k) { return k > kMinRowMass && std::isfinite(k); }
constexpr float kTwoPi = 6.2831853f;
// A block's effective mass is taken again once a body of it has turned
// kBlockTurn (radians) divided by the spread of the mass matrix's diagonal
// since: its rows turn with the bodies, and the mass of other axes would
// overshoot, the more so the more the axes differ (a small ball held far
// from its centre turns its arm almost for free).
constexpr float kBlockTurn = 0.1f;

float clampImpulse(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

// One linear axis serves both bodies, with the minus sign for a applied here, while angularA and
// angularB carry their own signs. Impulses must match: linear is subtracted from a, but both
// angular parts are added.
inline float velocityAlong(const SolverRow& row, const SolverBody& a, const SolverBody& b) {
    return dot(row.linear, b.velocity - a.velocity) + dot(row.angularA, a.omega) + dot(row.angularB, b.omega);
}

// The defaults describe a rigid row: no bias, the full effective mass and no decay of the stored
// impulse.
struct RowBias {
    float bias = 0.0f;
    float massScale = 1.0f;
    float impulseScale = 0.0f;
};

// The bias and softness of a row at the present displacement.
inline RowBias rowBias(const SolverRow& row, const SolverBody& a, const SolverBody& b, float invH, float maxPushSpeed,
                       bool useBias) {
    RowBias r;
    // Projected rows correct their error by moving the bodies instead.
    if (!row.hasPositionError || row.projected) return r;
    // positionError leaves out what the bodies have moved so far in the step, so adding the
    // displacement along the row's axes gives the present error to first order, without new
    // geometry.
    float c = row.positionError + dot(row.linear, b.deltaPosition - a.deltaPosition) +
              dot(row.angularA, a.deltaRotation) + dot(row.angularB, b.deltaRotation);
    // Errors within the slop are left alone: the row is then a plain
    // rigid velocity constraint. Unilateral rows only push out.
    float error = 0.0f;
    // With allowedError 0.005, c = 0.02 leaves an error of 0.015, c = -0.02 leaves -0.015, and c =
    // 0.003 leaves none.
    if (c > row.allowedError) {
        error = c - row.allowedError;
    } else if (c < -row.allowedError) {
        error = c + row.allowedError;
    }
    // An open gap may close, but no faster than it is used up in one sub-step: c = 0.01 with invH
    // = 200 gives a bias of 2, so a row that only pushes stays idle until the approach speed
    // exceeds 2. This ignores useBias and the slop, so it also holds in the relax passes.
    if (row.speculative && c > 0.0f) {
        r.bias = c * invH;
    } else if (useBias && error != 0.0f) {
        float bias = row.softness.biasRate * error;
        // The clamp bounds the correction speed, so that a deep error is worked off over several
        // sub-steps instead of throwing the bodies apart.
        r.bias = bias < -maxPushSpeed ? -maxPushSpeed : (bias > maxPushSpeed ? maxPushSpeed : bias);
        r.massScale = row.softness.massScale;
        r.impulseScale = row.softness.impulseScale;
    }
    return r;
}

// Moves the two bodies along count rows by amounts[k] each: impulses on the
// velocities, or displacements on the placement (linear, angular members).
template <Vec3 SolverBody::*linear, Vec3 SolverBody::*angular>
inline void pushBodies(const SolverRow* rows, int count, const Vec3& amounts, SolverBody& a, SolverBody& b) {
    Vec3 push, turnA, turnB;
    for (int k = 0; k < count; ++k) {
        push += rows[k].linear * amounts[k];
        turnA += rows[k].angularMassA * amounts[k];
        turnB += rows[k].angularMassB * amounts[k];
    }
    // The angular sums already contain the inverse inertia, through angularMassA and angularMassB;
    // only the linear sum still needs the inverse masses. One sum for several rows is valid
    // because they join the same two bodies.
    a.*linear -= push * a.invMass;
    a.*angular += turnA;
    b.*linear += push * b.invMass;
    b.*angular += turnB;
}
}  // namespace

Softness makeSoftness(float hertz, float dampingRatio, float correctionRate, float h) {
    if (hertz <= 0.0f) return Softness{correctionRate, 1.0f, 0.0f};
    float omega = kTwoPi * hertz;
    float a1 = 2.0f * dampingRatio + h * omega;
    float a2 = h * omega * a1;
    float a3 = 1.0f / (1.0f + a2);
    return Softness{omega / a1, a2 * a3, a3};
}

Solver::Solver(Allocator* allocator)
    : bodies_(allocator),
      motions_(allocator),
      rows_(allocator),
      blocks_(allocator),
      batches_(allocator),
      jointBatches_(allocator),
      scalarSpans_(allocator) {}

void Solver::reset() {
    bodies_.clear();
    motions_.clear();
    rows_.clear();
    blocks_.clear();
    batches_.clear();
    jointBatches_.clear();
    projectedRows_ = 0;
    refresh_ = nullptr;
    refreshContext_ = nullptr;
    // Index 0 is the immovable body in both arrays. addBody also returns 0 when memory runs out,
    // so a row built with that index still refers to an existing body.
    bodies_.push_back(SolverBody{});
    motions_.push_back(SolverBodyMotion{});
}

int Solver::addBody(const Body& body) {
    SolverBody b;
    b.velocity = body.stepVelocity;
    b.omega = body.stepOmega;
    b.invMass = body.invMass;
    SolverBodyMotion m;
    m.linearAcceleration = linearAcceleration(body);
    m.angularAcceleration = angularAcceleration(body);
    m.linearDampingRate = body.linearDamping;
    m.angularDampingRate = body.angularDamping;
    m.rotation = body.rotation;
    m.invInertia = body.invInertiaWorld;
    int index = bodies_.size();
    bodies_.push_back(b);
    motions_.push_back(m);
    // An append that ran out of memory is seen by the size not having grown.
    if (bodies_.size() != index + 1 || motions_.size() != index + 1) {
        if (bodies_.size() == index + 1) bodies_.pop_back();
        return 0;
    }
    return index;
}

// Besides returning J M^-1 J^T, this stores the inverse inertia times the angular axes in the row,
// which the impulse and block mass code reads later. The linear axis need not have unit length, as
// its square is included. With inverse masses 0.5 and 0.25, a unit axis and no angular part, the
// result is 0.75.
float Solver::computeRowMass(SolverRow& row) const {
    row.angularMassA = motions_[row.bodyA].invInertia * row.angularA;
    row.angularMassB = motions_[row.bodyB].invInertia * row.angularB;
    return (bodies_[row.bodyA].invMass + bodies_[row.bodyB].invMass) * dot(row.linear, row.linear) +
           dot(row.angularA, row.angularMassA) + dot(row.angularB, row.angularMassB);
}

// Returns the row's index, or -1 when the row can move nothing or memory runs out. Its bodies must
// have been added before, because their masses are read here.
int Solver::addRow(const SolverRow& source) {
    SolverRow row = source;
    float k = computeRowMass(row);
    if (!isUsableRowMass(k)) return -1;
    row.effectiveMass = 1.0f / k;
    // The largest impulse is counted afresh for this step, while row.impulse keeps the source's
    // value for the warm start.
    row.maxImpulse = 0.0f;
    if (row.projected) ++projectedRows_;
    int index = rows_.size();
    rows_.push_back(row);
    return rows_.size() == index + 1 ? index : -1;
}

// Builds the block's matrix J M^-1 J^T, whose off-diagonal terms let the rows be solved together
// rather than one after another. The rows' angularMassA and angularMassB must be current. On false
// the block has already been written to, so callers have to discard it.
bool Solver::computeBlockMass(RowBlock& block) const {
    const SolverRow* rows = rows_.data() + block.first;
    const float invMass = bodies_[rows[0].bodyA].invMass + bodies_[rows[0].bodyB].invMass;
    Mat33 k;  // unused dimensions stay the identity
    for (int i = 0; i < block.size; ++i) {
        for (int j = 0; j < block.size; ++j) {
            k.column(j)[i] = invMass * dot(rows[i].linear, rows[j].linear) + dot(rows[i].angularA, rows[j].angularMassA) +
                             dot(rows[i].angularB, rows[j].angularMassB);
        }
    }
    block.inverseMass = inverse(k);
    float largest = 0.0f, smallest = kUnbounded;
    for (int i = 0; i < block.size; ++i) {
        largest = std::fmax(largest, k.column(i)[i]);
        smallest = std::fmin(smallest, k.column(i)[i]);
    }
    // A diagonal of 2, 2 and 0.5 gives 0.1 * 0.5 / 2 = 0.025 radians, an even one the full 0.1. A
    // limit of zero makes refreshBlock take the mass again at each call.
    block.turnLimit = smallest > 0.0f ? kBlockTurn * smallest / largest : 0.0f;
    return determinant(block.inverseMass) != 0.0f;
}

int Solver::addBlock(int first, int size) {
    // A negative first also catches the -1 of an addRow that failed.
    if (size < 2 || size > 3 || first < 0 || first + size > rows_.size()) return -1;
    for (int k = 1; k < size; ++k) {
        const SolverRow& row = rows_[first + k];
        // The passes take bodies, softness and the projected flag for the block as a whole, mostly
        // from its first row, so rows that differ in them cannot share one.
        if (row.bodyA != rows_[first].bodyA || row.bodyB != rows_[first].bodyB) return -1;
        if (row.hertz != rows_[first].hertz || row.projected != rows_[first].projected) return -1;
    }
    RowBlock block{first, size, Mat33::zero(), bodies_[rows_[first].bodyA].deltaRotation,
                   bodies_[rows_[first].bodyB].deltaRotation, 0.0f};
    if (!computeBlockMass(block)) return -1;
    int index = blocks_.size();
    blocks_.push_back(block);
    if (blocks_.size() != index + 1) return -1;
    // The rows learn of their block only once it is stored, so a refused block leaves them as they
    // were.
    for (int k = 0; k < size; ++k) rows_[first + k].block = index;
    return index;
}

// Call this after the block's rows have their new axes, since the mass is computed from them.
void Solver::refreshBlock(int index) {
    RowBlock& block = blocks_[index];
    const SolverRow& row = rows_[block.first];
    const Vec3& turnA = bodies_[row.bodyA].deltaRotation;
    const Vec3& turnB = bodies_[row.bodyB].deltaRotation;
    const float limit2 = block.turnLimit * block.turnLimit;
    // The old mass is kept only while both bodies have turned less than the limit since it was
    // taken. The strict comparison also fails for a limit of zero, which forces a new mass.
    if (lengthSquared(turnA - block.turnA) < limit2 && lengthSquared(turnB - block.turnB) < limit2) {
        return;
    }
    // Work on a copy: if the turned matrix has no usable inverse, the block keeps its last mass
    // along with the rotations it belongs to, and the next call tries again.
    RowBlock turned = block;
    if (!computeBlockMass(turned)) return;
    turned.turnA = turnA;
    turned.turnB = turnB;
    block = turned;
}

// Rebuilds three consecutive rows that hold a point along the x, y and z axes. Neither the linear
// axes nor effectiveMass are touched, so the rows must already have those axes and be solved
// through a block, whose mass refreshBlock updates.
void Solver::refreshPointRows(int first, const Vec3& armA, const Vec3& armB, const Vec3& separation) {
    const int bodyA = rows_[first].bodyA, bodyB = rows_[first].bodyB;
    const SolverBody& a = bodies_[bodyA];
    const SolverBody& b = bodies_[bodyB];
    const Mat33& inertiaA = motions_[bodyA].invInertia;
    const Mat33& inertiaB = motions_[bodyB].invInertia;
    // Along axis e: angularA = -armA x e, angularB = armB x e, the columns
    // of -[armA]x and [armB]x.
    const Mat33 crossA = skew(armA);
    const Mat33 crossB = skew(armB);
    const Vec3 apart = b.deltaPosition - a.deltaPosition;
    for (int k = 0; k < 3; ++k) {
        SolverRow& row = rows_[first + k];
        row.angularA = -crossA.column(k);
        row.angularB = crossB.column(k);
        row.angularMassA = inertiaA * row.angularA;
        row.angularMassB = inertiaB * row.angularB;
        // The displacement so far is taken out because rowError and rowBias add it back. With no
        // rotation, separation 0.02 and apart 0.05 store -0.03, and rowError returns -0.03 + 0.05
        // = 0.02.
        row.positionError = separation[k] - apart[k] - dot(row.angularA, a.deltaRotation) -
                            dot(row.angularB, b.deltaRotation);
    }
}

// Takes only the axes and the position error from geometry; bodies, impulse, limits and softness
// stay those of the stored row. The new masses are held in locals until the row is accepted, so a
// rejected one keeps a consistent set of old values.
void Solver::refreshRow(int i, const SolverRow& geometry) {
    SolverRow& row = rows_[i];
    const SolverBody& a = bodies_[row.bodyA];
    const SolverBody& b = bodies_[row.bodyB];
    Vec3 massA = motions_[row.bodyA].invInertia * geometry.angularA;
    Vec3 massB = motions_[row.bodyB].invInertia * geometry.angularB;
    // A block's rows are solved through the block's mass.
    if (row.block < 0) {
        float k = (a.invMass + b.invMass) * dot(geometry.linear, geometry.linear) + dot(geometry.angularA, massA) +
                  dot(geometry.angularB, massB);
        // A row turned to where it moves nothing keeps its last axes.
        if (!isUsableRowMass(k)) return;
        row.effectiveMass = 1.0f / k;
    }
    row.linear = geometry.linear;
    row.angularA = geometry.angularA;
    row.angularB = geometry.angularB;
    row.angularMassA = massA;
    row.angularMassB = massB;
    if (row.hasPositionError) {
        // Measured along the new axes, as rowError will do, so that the sum of both gives
        // geometry's error at the present placement.
        float travelled = dot(row.linear, b.deltaPosition - a.deltaPosition) + dot(row.angularA, a.deltaRotation) +
                          dot(row.angularB, b.deltaRotation);
        row.positionError = geometry.positionError - travelled;
    }
}

float Solver::rowVelocity(const SolverRow& row) const {
    return velocityAlong(row, bodies_[row.bodyA], bodies_[row.bodyB]);
}

// Must run while the bodies still have their velocities from before the solve, as the target is
// the present relative speed plus the change wanted over the whole step. subSteps must be positive
// and match the count solve() uses.
void Solver::setRowFromDescriptor(SolverRow& row, const RowDescriptor& d, float dt, int subSteps) const {
    float h = dt / static_cast<float>(subSteps);
    row.velocityTarget = rowVelocity(row) + d.acceleration * dt;
    // Limits are forces, and the stored impulse is applied again in each sub-step, so they are
    // scaled by h and not dt. With dt = 0.02 and 4 sub-steps, a limit of 100 becomes 0.5 per
    // sub-step, or 2 over the step. Unbounded limits are passed on unscaled.
    row.lower = d.minFriction <= -kUnbounded ? -kUnbounded : d.minFriction * h;
    row.upper = d.maxFriction >= kUnbounded ? kUnbounded : d.maxFriction * h;
    row.normalCount = 0;
    row.hasPositionError = false;
}

// A positive impulse pushes b along the linear axis and a against it, raising the row's relative
// velocity by the impulse times J M^-1 J^T.
void Solver::applyImpulse(const SolverRow& row, float impulse) {
    SolverBody& a = bodies_[row.bodyA];
    SolverBody& b = bodies_[row.bodyB];
    a.velocity -= row.linear * (a.invMass * impulse);
    a.omega += row.angularMassA * impulse;
    b.velocity += row.linear * (b.invMass * impulse);
    b.omega += row.angularMassB * impulse;
}

void Solver::integrateVelocities(float h, bool constrained) {
    // Body 0 is immovable and has nothing to integrate.
    for (int i = 1; i < bodies_.size(); ++i) {
        SolverBody& b = bodies_[i];
        // Callers choose the group: bodies with rows move by sub-steps, the others by one step of
        // dt.
        if (b.constrained != constrained) continue;
        const SolverBodyMotion& m = motions_[i];
        integrateForces(b.velocity, b.omega, m.linearAcceleration, m.angularAcceleration, m.linearDampingRate,
                        m.angularDampingRate, m.rotation, h);
    }
}

void Solver::integratePositions(float h, bool constrained) {
    for (int i = 1; i < bodies_.size(); ++i) {
        SolverBody& b = bodies_[i];
        if (b.constrained != constrained) continue;
        // Uses the velocities just solved, so the bodies move the way the constraints allow.
        // Rotation is summed as a small rotation vector, which the rows' angular axes can be
        // applied to directly.
        b.deltaPosition += b.velocity * h;
        b.deltaRotation += b.omega * h;
    }
}

// Lists the runs of unbatched rows as begin and end pairs. If rows 0, 3 and 4 of six are batched,
// the list is 1, 3, 5, 6. The joint batches must be built first, as that is what marks their rows.
void Solver::findScalarSpans() {
    scalarSpans_.clear();
    const int n = rows_.size();
    int expected = 0;
    scalarProjectedRows_ = 0;
    for (const SolverRow& row : rows_) scalarProjectedRows_ += row.projected && !row.batched ? 1 : 0;
    for (int i = 0; i < n;) {
        while (i < n && rows_[i].batched) ++i;
        const int begin = i;
        while (i < n && !rows_[i].batched) ++i;
        if (begin == i) continue;
        scalarSpans_.push_back(begin);
        scalarSpans_.push_back(i);
        expected += 2;
    }
    // Short of memory every row is visited; batched ones are passed over.
    spansComplete_ = scalarSpans_.size() == expected;
}

void Solver::warmStart() {
    jointBatches_.warmStart(bodies_.data());
    // With an incomplete list the count of 2 gives one turn of the loop, over the whole range of
    // rows.
    const int spans = spansComplete_ ? scalarSpans_.size() : 2;
    for (int s = 0; s < spans; s += 2) {
        warmStartRows(spansComplete_ ? scalarSpans_[s] : 0, spansComplete_ ? scalarSpans_[s + 1] : rows_.size());
    }
    batches_.warmStart(bodies_.data());
}

void Solver::warmStartRows(int first, int end) {
    for (int i = first; i < end; ++i) {
        const SolverRow& row = rows_[i];
        if (row.batched) continue;
        if (row.block >= 0) {
            // A block's rows share their bodies: one push for all of them.
            const RowBlock& block = blocks_[row.block];
            Vec3 impulses;
            for (int k = 0; k < block.size; ++k) impulses[k] = rows_[block.first + k].impulse;
            // &row is used as the array of the block's rows, so the walk has to meet a block at
            // its first row.
            pushBodies<&SolverBody::velocity, &SolverBody::omega>(&row, block.size, impulses, bodies_[row.bodyA], bodies_[row.bodyB]);
            // The loop's own increment adds the last step: a block of three at row 4 continues at
            // row 7.
            i += block.size - 1;
            continue;
        }
        if (row.impulse != 0.0f) applyImpulse(row, row.impulse);
    }
}

// Solves the block's rows at once for the impulses that cancel their combined velocity error. The
// impulses are not clamped, so lower and upper have no effect on rows in a block.
void Solver::solveBlock(const RowBlock& block, float invH, float maxPushSpeed, bool useBias) {
    SolverRow* rows = rows_.data() + block.first;
    SolverBody& a = bodies_[rows[0].bodyA];
    SolverBody& b = bodies_[rows[0].bodyB];
    Vec3 rhs, accumulated;
    float massScale = 1.0f, impulseScale = 0.0f;
    const Vec3 relative = b.velocity - a.velocity;
    for (int k = 0; k < block.size; ++k) {
        const SolverRow& row = rows[k];
        rhs[k] = dot(row.linear, relative) + dot(row.angularA, a.omega) + dot(row.angularB, b.omega) -
                 row.velocityTarget;
        accumulated[k] = row.impulse;
        if (row.projected) continue;
        RowBias r = rowBias(row, a, b, invH, maxPushSpeed, useBias);
        rhs[k] += r.bias;
        // The rows of a block share their softness.
        if (r.massScale != 1.0f) {
            massScale = r.massScale;
            impulseScale = r.impulseScale;
        }
    }
    // The second term gives back part of the impulse already stored, which is what makes a soft
    // block yield like a spring. For a rigid block it is zero.
    Vec3 delta = block.inverseMass * rhs * -massScale - accumulated * impulseScale;
    for (int k = 0; k < block.size; ++k) rows[k].impulse += delta[k];
    pushBodies<&SolverBody::velocity, &SolverBody::omega>(rows, block.size, delta, a, b);
}

float Solver::rowError(const SolverRow& row) const {
    const SolverBody& a = bodies_[row.bodyA];
    const SolverBody& b = bodies_[row.bodyB];
    return row.positionError + dot(row.linear, b.deltaPosition - a.deltaPosition) +
           dot(row.angularA, a.deltaRotation) + dot(row.angularB, b.deltaRotation);
}

void Solver::applyDisplacement(const SolverRow& row, float amount) {
    Vec3 amounts{amount, 0.0f, 0.0f};
    pushBodies<&SolverBody::deltaPosition, &SolverBody::deltaRotation>(&row, 1, amounts, bodies_[row.bodyA], bodies_[row.bodyB]);
}

// Corrects position errors by moving the bodies directly; velocities are left alone, so the
// correction adds no speed. Each block or row sees the displacements left by those before it, and
// neither slop nor a speed limit applies.
void Solver::projectPositions() {
    if (projectedRows_ == 0) return;
    jointBatches_.project(bodies_.data());
    if (scalarProjectedRows_ == 0) return;
    const int n = rows_.size();
    for (int i = 0; i < n; ++i) {
        const SolverRow& row = rows_[i];
        if (!row.projected || row.batched) continue;
        if (row.block >= 0) {
            const RowBlock& block = blocks_[row.block];
            const SolverRow* blockRows = rows_.data() + block.first;
            SolverBody& a = bodies_[row.bodyA];
            SolverBody& b = bodies_[row.bodyB];
            const Vec3 apart = b.deltaPosition - a.deltaPosition;
            Vec3 error;
            for (int k = 0; k < block.size; ++k) {
                const SolverRow& r = blockRows[k];
                error[k] = r.positionError + dot(r.linear, apart) + dot(r.angularA, a.deltaRotation) +
                           dot(r.angularB, b.deltaRotation);
            }
            Vec3 amount = block.inverseMass * error * -1.0f;
            pushBodies<&SolverBody::deltaPosition, &SolverBody::deltaRotation>(blockRows, block.size, amount, a, b);
            i += block.size - 1;
            continue;
        }
        // For two bodies of inverse mass 1, a unit axis and no angular part, the effective mass is
        // 0.5: an error of 0.02 gives -0.01, which moves a forward and b back by 0.01 each and
        // closes it.
        applyDisplacement(row, -row.effectiveMass * rowError(row));
    }
}

void Solver::solveRows(float invH, float maxPushSpeed, bool useBias, bool skipProjected) {
    jointBatches_.solve(bodies_.data(), invH, maxPushSpeed, useBias, skipProjected);
    const int spans = spansComplete_ ? scalarSpans_.size() : 2;
    for (int s = 0; s < spans; s += 2) {
        solveRowSpan(spansComplete_ ? scalarSpans_[s] : 0, spansComplete_ ? scalarSpans_[s + 1] : rows_.size(), invH,
                     maxPushSpeed, useBias, skipProjected);
    }
    // These rows come last and so have the final say on the velocities of a pass.
    batches_.solve(bodies_.data(), invH, maxPushSpeed, useBias);
}

void Solver::solveRowSpan(int first, int end, float invH, float maxPushSpeed, bool useBias, bool skipProjected) {
    SolverRow* rows = rows_.data();
    SolverBody* bodies = bodies_.data();
    // No row has index -1, so the first friction row met takes a fresh sum.
    int summedFirst = -1;
    float normalSum = 0.0f;
    for (int i = first; i < end; ++i) {
        SolverRow& row = rows[i];
        if (row.batched) continue;
        if (row.block >= 0) {
            const RowBlock& block = blocks_[row.block];
            if (!(skipProjected && row.projected)) solveBlock(block, invH, maxPushSpeed, useBias);
            i += block.size - 1;
            continue;
        }
        SolverBody& a = bodies[row.bodyA];
        SolverBody& b = bodies[row.bodyB];
        float jv = velocityAlong(row, a, b);
        RowBias r = rowBias(row, a, b, invH, maxPushSpeed, useBias);
        float low = row.lower, high = row.upper;
        if (row.normalCount > 0) {
            // The friction rows of a contact follow its normal rows, so
            // their sum is taken once for all of them.
            if (row.normalFirst != summedFirst) {
                summedFirst = row.normalFirst;
                normalSum = 0.0f;
                for (int k = 0; k < row.normalCount; ++k) normalSum += rows[row.normalFirst + k].impulse;
            }
            // Friction is bounded by the normal impulses as they stand in this pass: impulses of 3
            // and 5 with a coefficient of 0.5 allow -4 to 4.
            high = row.frictionCoefficient * normalSum;
            low = -high;
        }
        float delta =
            -row.effectiveMass * r.massScale * (jv + r.bias - row.velocityTarget) - r.impulseScale * row.impulse;
        // The total is clamped, not the change, so a later pass can take back what an earlier one
        // pushed too much. With an impulse of 2, a delta of -3 and a lower limit of 0, the total
        // becomes 0 and -2 is applied.
        float total = clampImpulse(row.impulse + delta, low, high);
        delta = total - row.impulse;
        if (delta == 0.0f) continue;
        row.impulse = total;
        // Remembers that the row pushed at some time in the step, even if its impulse falls back
        // to zero; applyRestitution relies on it.
        if (total > row.maxImpulse) row.maxImpulse = total;
        Vec3 linearImpulse = row.linear * delta;
        a.velocity -= linearImpulse * a.invMass;
        a.omega += row.angularMassA * delta;
        b.velocity += linearImpulse * b.invMass;
        b.omega += row.angularMassB * delta;
    }
}

void Solver::applyRestitution(float threshold) {
    for (SolverRow& row : rows_) {
        // Bounce needs an approach at least as fast as the threshold and a row that really pushed;
        // a speculative row whose gap stayed open gets none.
        if (row.restitution == 0.0f || row.relativeVelocity > -threshold || row.maxImpulse == 0.0f) continue;
        float jv = rowVelocity(row);
        // With relativeVelocity -4, restitution 0.5 and a present speed of 0, the bracket is -2,
        // and the positive impulse makes the bodies part at speed 2.
        float delta = -row.effectiveMass * (jv + row.restitution * row.relativeVelocity);
        float total = clampImpulse(row.impulse + delta, row.lower, row.upper);
        delta = total - row.impulse;
        row.impulse = total;
        applyImpulse(row, delta);
    }
}

// dt must not be zero, since invH divides by the sub-step's length.
void Solver::solve(float dt, const SolverSettings& settings) {
    const int subSteps = settings.subSteps > 0 ? settings.subSteps : 1;
    const float h = dt / static_cast<float>(subSteps);
    const float invH = 1.0f / h;
    for (SolverRow& row : rows_) {
        row.softness = makeSoftness(row.hertz, row.dampingRatio, row.correctionRate, h);
        // Has to be complete before the first integration, which uses the flag to tell bodies
        // moved by sub-steps from those moved once.
        bodies_[row.bodyA].constrained = true;
        bodies_[row.bodyB].constrained = true;
    }

    // The softness set above must be in the rows by now, because the batches keep their own copy
    // of the bias settings. The scalar spans can only be found after the rows are marked.
    jointBatches_.build(rows_.data(), blocks_.data(), bodies_.data(), bodies_.size());
    batches_.build(rows_.data(), bodies_.data());
    findScalarSpans();

    integrateVelocities(dt, false);
    integratePositions(dt, false);
    for (int s = 0; s < subSteps; ++s) {
        integrateVelocities(h, true);
        warmStart();
        // The biased pass pushes errors out through velocity; the relax passes below, run after
        // the bodies have moved, take that extra speed away again.
        solveRows(invH, settings.maxPushSpeed, true, false);
        integratePositions(h, true);
        // Rebuilt where the bodies are now, the rows project exactly and
        // the next passes act along the joint's present axes.
        if (refresh_) {
            refresh_(refreshContext_, *this);
            // The lanes hold copies, so without this the batched joints would go on with the old
            // axes and errors.
            jointBatches_.refresh(rows_.data(), blocks_.data());
        }
        projectPositions();
        // Projected rows carry no bias, so every pass is the same velocity
        // iteration for them: two per sub-step hold a joint, and the
        // further relax passes are spent on the contacts alone.
        for (int r = 0; r < settings.relaxIterations; ++r) solveRows(invH, settings.maxPushSpeed, false, r > 0);
    }
    // Impulses of batched rows live in the lanes until here. Restitution reads impulse and
    // maxImpulse from the rows, so both stores must come first.
    jointBatches_.store(rows_.data());
    batches_.store(rows_.data());
    // Runs once after the last sub-step and changes velocities only, so the bounce shows in the
    // bodies' motion from the next step on.
    for (int r = 0; r < settings.restitutionIterations; ++r) applyRestitution(settings.restitutionThreshold);
}

}  // namespace engine
