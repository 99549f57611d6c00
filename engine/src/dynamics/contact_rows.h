// Contact points as solver rows: per point two friction rows, then the
// normal row that bounds them (friction is solved first, against the normal
// impulse of the previous iteration, as in Box2D).
#pragma once

#include "dynamics/solver.h"
#include "world/contact.h"

namespace engine {

// Adds the rows of the contact's points and returns the index of the first;
// rows come in threes (tangent0, tangent1, normal), one three for each of
// the first *rowPoints points.
int addContactRows(Solver& solver, const Contact& contact, const ContactPointState* points, float dt, int* rowPoints);
// Copies the solved impulses back into the points for the next warm start.
void storeContactImpulses(const Solver& solver, int firstRow, int rowPoints, ContactPointState* points);

}  // namespace engine
