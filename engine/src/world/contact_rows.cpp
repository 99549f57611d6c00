/*
 * Turns the points of one contact into solver rows and brings the solved impulses back.
 * addContactRows appends the rows in a fixed order (central, points, friction) and returns their
 * range; storeContactImpulses finds each impulse by that order alone. The stored impulses seed the
 * rows of the next call, so the contact carries the warm start from one solve to the next. Points
 * are matched by index, so a contact's points must keep their order between the two calls.
 */
#include "world/contact_rows.h"

#include <cmath>

#include "core/settings.h"
#include "dynamics/body.h"

namespace engine {

namespace {
SolverRow pointRow(const Contact& c, const Vec3& position, const Vec3& direction) {
    SolverRow row;
    row.bodyA = c.bodyA->solverIndex;
    row.bodyB = c.bodyB->solverIndex;
    Vec3 ra = position - c.bodyA->position;
    Vec3 rb = position - c.bodyB->position;
    // J v = (velocity of B's point - velocity of A's point) . direction
    row.linear = direction;
    // The signs follow from J v: (omegaB x rb) . d equals omegaB . (rb x d), and A's share is
    // subtracted.
    row.angularA = -cross(ra, direction);
    row.angularB = cross(rb, direction);
    return row;
}

// Twist about the normal: J v = (omegaB - omegaA) . normal.
SolverRow twistRow(const Contact& c, const Vec3& normal) {
    SolverRow row;
    row.bodyA = c.bodyA->solverIndex;
    row.bodyB = c.bodyB->solverIndex;
    row.angularA = -normal;
    row.angularB = normal;
    return row;
}

// Below this patch radius (metres) a contact cannot resist twist.
constexpr float kMinTwistRadius = 1.0e-3f;
}  // namespace

float contactCorrectionRate(float softness) { return kContactCorrectionRate * softness / kDefaultSoftness; }

ContactRowRange addContactRows(Solver& solver, Contact& c) {
    ContactRowRange range;
    range.contact = &c;
    range.first = solver.rowCount();
    float rate = contactCorrectionRate(c.softness);
    Vec3 centre, normalSum;
    float depth = 0.0f, speed = 0.0f;
    for (int i = 0; i < c.pointCount; ++i) {
        centre += c.points[i].position;
        normalSum += c.points[i].normal;
        depth += c.points[i].depth;
        speed += c.points[i].normalSpeed;
    }
    // Opposed normals can cancel to zero; no central row is added then, nor for a single point,
    // whose own row would be the same.
    Vec3 n = normalize(normalSum);
    if (c.pointCount > 1 && lengthSquared(n) > 0.0f) {
        float share = 1.0f / static_cast<float>(c.pointCount);
        SolverRow central = pointRow(c, centre * share, n);
        central.lower = 0.0f;
        central.impulse = c.friction.centralImpulse;
        central.hasPositionError = true;
        central.speculative = true;
        // Negative while penetrating, positive while apart. Depths of 0.01 and 0.03 give a share
        // of 0.5 and an error of -0.02.
        central.positionError = -depth * share;
        central.allowedError = kLinearSlop;
        central.correctionRate = rate;
        central.relativeVelocity = -speed * share;
        central.restitution = c.elasticity;
        if (solver.addRow(central) >= 0) range.central = 1;
    }
    // Summed afresh, because the loop can stop early and the friction patch must cover only the
    // points that got a row.
    centre = Vec3{};
    normalSum = Vec3{};
    for (int i = 0; i < c.pointCount; ++i) {
        const ContactPointState& p = c.points[i];
        SolverRow normal = pointRow(c, p.position, p.normal);
        normal.lower = 0.0f;
        normal.impulse = p.normalImpulse;
        normal.hasPositionError = true;
        normal.speculative = true;
        normal.positionError = -p.depth;
        normal.allowedError = kLinearSlop;
        normal.correctionRate = rate;
        normal.relativeVelocity = -p.normalSpeed;
        normal.restitution = c.elasticity;
        // Only running out of memory refuses a row of a simulated body.
        if (solver.addRow(normal) < 0) break;
        ++range.points;
        centre += p.position;
        normalSum += p.normal;
    }
    if (range.points == 0) return range;
    const int normals = range.central + range.points;
    // The normal rows still need their group when there is no friction to add.
    if (c.kineticFriction <= 0.0f) {
        solver.addContactGroup(range.first, normals, 0);
        return range;
    }

    centre = centre / static_cast<float>(range.points);
    n = normalize(normalSum);
    if (lengthSquared(n) == 0.0f) {
        solver.addContactGroup(range.first, normals, 0);
        return range;
    }
    // Mean distance of the points from their centre, the lever arm of the twist friction. A single
    // point gives 0 and so gets no twist row.
    float radius = 0.0f;
    for (int i = 0; i < range.points; ++i) radius += length(c.points[i].position - centre);
    radius /= static_cast<float>(range.points);

    // Static or kinetic by the slip of the patch centre before this
    // sub-step's forces: with them, gravity alone on a slope steeper than
    // asin(kStaticSlipSpeed / (g dt)) would count as slip.
    Vec3 slip = stepPointVelocity(*c.bodyA, centre) - stepPointVelocity(*c.bodyB, centre);
    // Only sliding within the contact plane counts, not approach or separation.
    slip -= n * dot(slip, n);
    float mu = length(slip) < kStaticSlipSpeed ? c.staticFriction : c.kineticFriction;

    ContactFriction& f = c.friction;
    Vec3 t0, t1;
    orthonormalBasis(n, t0, t1);
    // The basis follows the normal; the last impulses carry over as a world
    // vector (and a twist about the normal).
    Vec3 carried = f.tangent0 * f.impulse0 + f.tangent1 * f.impulse1;
    // Scaled by the cosine between the old and new normal, so a turned normal keeps only the part
    // of the twist still about it.
    float twist = f.twistImpulse * dot(f.normal, n);
    // Overwritten only now, since carried and twist are read from the old basis.
    f.tangent0 = t0;
    f.tangent1 = t1;
    f.normal = n;

    SolverRow rows[3] = {pointRow(c, centre, t0), pointRow(c, centre, t1), twistRow(c, n)};
    // Projecting on the new tangents keeps the world direction: an impulse of 3 along an old
    // tangent that now equals -t1 starts row 1 at -3.
    rows[0].impulse = dot(carried, t0);
    rows[1].impulse = dot(carried, t1);
    rows[2].impulse = twist;
    int count = radius > kMinTwistRadius ? 3 : 2;
    for (int k = 0; k < count; ++k) {
        rows[k].normalFirst = range.first;
        rows[k].normalCount = range.central + range.points;
        // The twist row bounds a torque, hence the extra radius: mu 0.5 at radius 0.2 gives 0.1.
        rows[k].frictionCoefficient = k < 2 ? mu : mu * radius;
        if (solver.addRow(rows[k]) < 0) break;
        ++range.frictionRows;
    }
    solver.addContactGroup(range.first, normals, range.frictionRows);
    return range;
}

// Rows that were not added store zero for the central and friction impulses, so no stale value
// warm-starts a later solve.
void storeContactImpulses(const Solver& solver, const ContactRowRange& r) {
    Contact& c = *r.contact;
    c.friction.centralImpulse = r.central ? solver.row(r.first).impulse : 0.0f;
    int pointRows = r.first + r.central;
    for (int i = 0; i < r.points; ++i) c.points[i].normalImpulse = solver.row(pointRows + i).impulse;
    float* impulses[3] = {&c.friction.impulse0, &c.friction.impulse1, &c.friction.twistImpulse};
    // With first 10, a central row and 4 points, the point rows are 11 to 14 and friction starts
    // at 15.
    int frictionRows = pointRows + r.points;
    for (int k = 0; k < 3; ++k) *impulses[k] = k < r.frictionRows ? solver.row(frictionRows + k).impulse : 0.0f;
}

}  // namespace engine
