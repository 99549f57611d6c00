// Contact points as solver rows: per point a normal row (unilateral, soft
// penetration recovery, speculative while apart, restitution), then the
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

// Stiffness (Hz) of a contact of the given softness at the solver's
// sub-step (s): the default softness and above get the stiffest spring the
// sub-step can hold, lower softness proportionally softer contacts.
float contactHertz(float softness, float solverSubStep);
// Adds the rows of the contact; range.points is 0 when none could be added.
ContactRowRange addContactRows(Solver& solver, Contact& contact, float solverSubStep);
// Copies the solved impulses back for the next warm start.
void storeContactImpulses(const Solver& solver, const ContactRowRange& range);

}  // namespace engine
