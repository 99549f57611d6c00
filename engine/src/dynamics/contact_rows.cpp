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
    row.linearA = -direction;
    row.angularA = -cross(ra, direction);
    row.linearB = direction;
    row.angularB = cross(rb, direction);
    return row;
}

// The fraction of the penetration removed per sub-step: the stiffness of
// the contact, from the pair's softness.
float correctionFraction(float softness) {
    float f = kCorrectionPerSoftness * softness;
    return f < kMaxCorrectionFraction ? f : kMaxCorrectionFraction;
}
}  // namespace

int addContactRows(Solver& solver, const Contact& c, const ContactPointState* points, float dt, int* rowPoints) {
    int first = solver.rowCount();
    *rowPoints = 0;
    float fraction = correctionFraction(c.softness);
    for (int i = 0; i < c.pointCount; ++i) {
        const ContactPointState& p = points[i];
        float slip = std::sqrt(p.tangentSpeed0 * p.tangentSpeed0 + p.tangentSpeed1 * p.tangentSpeed1);
        float mu = slip < kStaticSlipSpeed ? c.staticFriction : c.kineticFriction;

        SolverRow normal = pointRow(c, p.position, p.normal);
        normal.lower = 0.0f;
        normal.impulse = p.normalImpulse;
        float gap = -p.depth;
        // A gap may close within the step but no further (speculative
        // contact); an overlap is left to the position pass.
        normal.velocityTarget = gap > 0.0f ? -gap / dt : 0.0f;
        bool reaches = gap <= 0.0f || p.normalSpeed * dt >= gap;
        if (reaches && p.normalSpeed > kRestitutionThreshold) {
            float bounce = c.elasticity * p.normalSpeed;
            if (bounce > normal.velocityTarget) normal.velocityTarget = bounce;
        }
        if (p.depth > kLinearSlop) {
            normal.split = true;
            float speed = fraction * (p.depth - kLinearSlop) / dt;
            normal.positionTarget = speed < kMaxCorrectionSpeed ? speed : kMaxCorrectionSpeed;
        }

        SolverRow t0 = pointRow(c, p.position, p.tangent0);
        SolverRow t1 = pointRow(c, p.position, p.tangent1);
        t0.frictionCoefficient = t1.frictionCoefficient = mu;
        t0.impulse = p.tangentImpulse0;
        t1.impulse = p.tangentImpulse1;

        int normalIndex = solver.rowCount() + 2;
        t0.normalRow = t1.normalRow = normalIndex;
        int i0 = solver.addRow(t0);
        int i1 = solver.addRow(t1);
        int in = solver.addRow(normal);
        // Only out of memory (a simulated body has mass) breaks the threes;
        // the points before stay solved.
        if (i0 < 0 || i1 < 0 || in != normalIndex) break;
        ++*rowPoints;
    }
    return first;
}

void storeContactImpulses(const Solver& solver, int firstRow, int rowPoints, ContactPointState* points) {
    for (int i = 0; i < rowPoints; ++i) {
        int r = firstRow + 3 * i;
        points[i].tangentImpulse0 = solver.row(r).impulse;
        points[i].tangentImpulse1 = solver.row(r + 1).impulse;
        points[i].normalImpulse = solver.row(r + 2).impulse;
    }
}

}  // namespace engine
