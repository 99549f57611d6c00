// Contact points as solver rows: a central normal row at the middle of the
// points (it takes the bulk of an impact evenly, so a face landing flat
// neither tilts nor slides), per point a normal row (unilateral, rigid with
// gentle penetration recovery, speculative while apart, restitution), then the
// contact's patch friction: two tangent rows and a twist row at the centre
// of the points, bounded by the normal rows' summed impulse.
#pragma once

#include "dynamics/solver.h"
#include "world/contact.h"

namespace engine {

// Where a contact's rows went: normal rows first .. first + points, then
// frictionRows friction rows.
struct ContactRowRange {
    Contact* contact = nullptr;
    int first = 0;
    int central = 0;  // 1 when a central normal row leads
    int points = 0;
    int frictionRows = 0;
};

// Rate (1/s) at which a contact of the given softness removes penetration:
// proportional to the softness, kContactCorrectionRate at the default.
float contactCorrectionRate(float softness);
// Adds the rows of the contact; range.points is 0 when none could be added.
ContactRowRange addContactRows(Solver& solver, Contact& contact);
// Copies the solved impulses back for the next warm start.
void storeContactImpulses(const Solver& solver, const ContactRowRange& range);

}  // namespace engine
