// Contact points as solver rows: per point the normal row (unilateral, soft
// penetration recovery, speculative when apart, restitution), then two
// friction rows bounded by the normal row's impulse.
#pragma once

#include "dynamics/solver.h"
#include "world/contact.h"

namespace engine {

// Stiffness (Hz) of a contact of the given softness at the solver's
// sub-step (s): the default softness and above get the stiffest spring the
// sub-step can hold, lower softness proportionally softer contacts.
float contactHertz(float softness, float solverSubStep);
// Adds the rows of the contact's points and returns the index of the first;
// rows come in threes (normal, tangent0, tangent1), one three for each of
// the first *rowPoints points.
int addContactRows(Solver& solver, const Contact& contact, const ContactPointState* points, float solverSubStep,
                   int* rowPoints);
// Copies the solved impulses back into the points for the next warm start.
void storeContactImpulses(const Solver& solver, int firstRow, int rowPoints, ContactPointState* points);

}  // namespace engine
