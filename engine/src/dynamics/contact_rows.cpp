/*
 * Turns the points of a contact into solver rows and brings the solved impulses back. A point
 * takes three consecutive rows, a normal row and two tangent rows that name it as their bound, so
 * a first row index and a count of points are enough to find them again after solving.
 */
#include "dynamics/contact_rows.h"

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
    // By the triple product, (omega x ra) . d = omega . (ra x d); A's side is negated because the
    // row measures B relative to A.
    row.angularA = -cross(ra, direction);
    row.angularB = cross(rb, direction);
    return row;
}
}  // namespace

// Softness only scales the stiffness down: half of kDefaultSoftness gives half of stiffest, twice
// of it still gives stiffest.
float contactHertz(float softness, float solverSubStep) {
    float stiffest = kMaxContactHertzFraction / solverSubStep;
    float scale = softness / kDefaultSoftness;
    return scale < 1.0f ? stiffest * scale : stiffest;
}

int addContactRows(Solver& solver, const Contact& c, const ContactPointState* points, float solverSubStep,
                   int* rowPoints) {
    int first = solver.rowCount();
    *rowPoints = 0;
    float hertz = contactHertz(c.softness, solverSubStep);
    for (int i = 0; i < c.pointCount; ++i) {
        const ContactPointState& p = points[i];

        SolverRow normal = pointRow(c, p.position, p.normal);
        normal.lower = 0.0f;
        normal.impulse = p.normalImpulse;
        normal.hasPositionError = true;
        normal.speculative = true;
        // Overlap counts as negative error: a depth of 0.02 becomes -0.02.
        normal.positionError = -p.depth;
        normal.allowedError = kLinearSlop;
        normal.hertz = hertz;
        normal.dampingRatio = kContactDampingRatio;
        normal.relativeVelocity = -p.normalSpeed;
        normal.restitution = c.elasticity;

        float slip = std::sqrt(p.tangentSpeed0 * p.tangentSpeed0 + p.tangentSpeed1 * p.tangentSpeed1);
        // The slip speed combines both tangent directions, so 3 and 4 count as 5, and both rows
        // get the one coefficient picked here.
        float mu = slip < kStaticSlipSpeed ? c.staticFriction : c.kineticFriction;
        SolverRow t0 = pointRow(c, p.position, p.tangent0);
        SolverRow t1 = pointRow(c, p.position, p.tangent1);
        t0.frictionCoefficient = t1.frictionCoefficient = mu;
        t0.impulse = p.tangentImpulse0;
        t1.impulse = p.tangentImpulse1;

        // Normal first: friction is bounded by this sub-step's normal impulse.
        int normalIndex = solver.rowCount();
        t0.normalRow = t1.normalRow = normalIndex;
        int in = solver.addRow(normal);
        int i0 = solver.addRow(t0);
        int i1 = solver.addRow(t1);
        // Only out of memory (a simulated body has mass) breaks the threes;
        // the points before stay solved.
        if (in != normalIndex || i0 < 0 || i1 < 0) break;
        ++*rowPoints;
    }
    return first;
}

void storeContactImpulses(const Solver& solver, int firstRow, int rowPoints, ContactPointState* points) {
    for (int i = 0; i < rowPoints; ++i) {
        // The stride matches the order of addition: with firstRow 10, point 2 reads rows 16, 17
        // and 18.
        int r = firstRow + 3 * i;
        points[i].normalImpulse = solver.row(r).impulse;
        points[i].tangentImpulse0 = solver.row(r + 1).impulse;
        points[i].tangentImpulse1 = solver.row(r + 2).impulse;
    }
}

}  // namespace engine
