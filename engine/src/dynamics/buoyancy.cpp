/*
 * Works out lift and drag from the submerged part of a body's shape and adds both to the
 * accumulators in the last two lines, after every check has passed, so an early return leaves no
 * half-applied force.
 */
#include "dynamics/buoyancy.h"

#include <cmath>

#include "collision/submerged.h"
#include "core/settings.h"
#include "dynamics/body.h"

namespace engine {

void addBuoyancyForce(Body& body, float density, float linearViscosity, float angularViscosity, const Vec3& gravity,
                      BuoyancyPlaneCallback planeCallback, void* context) {
    if (!planeCallback || body.isStatic()) return;
    float matrix[16];
    toApiMatrix(body.transform(), matrix);
    float plane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (!planeCallback(context, matrix, plane)) return;
    Vec3 normal{plane[0], plane[1], plane[2]};
    if (!isFinite(normal) || !std::isfinite(plane[3]) || lengthSquared(normal) == 0.0f) return;
    if (!std::isfinite(density) || !std::isfinite(linearViscosity) || !std::isfinite(angularViscosity) ||
        !isFinite(gravity)) {
        return;
    }

    const Shape* shape = body.shape;
    Vec3 centroid;
    float volume = submergedVolume(shape, body.transform(), normal, plane[3], &centroid);
    float total = shapeVolume(shape);
    // Written as negated comparisons so that a NaN volume returns here too, before the division.
    if (!(volume > 0.0f) || !(total > 0.0f)) return;
    float fraction = volume / total;
    if (fraction > 1.0f) fraction = 1.0f;

    // With gravity (0, -10, 0), density 2 and volume 0.5 the factor is -1, giving a lift of (0,
    // 10, 0).
    Vec3 lift = gravity * (-density * volume);
    Vec3 liftTorque = cross(centroid - body.position, lift);
    // Drag only takes energy away, and at most all of it in one sub-step.
    linearViscosity = std::fmin(std::fmax(linearViscosity, 0.0f), kMaxLiquidViscosity);
    angularViscosity = std::fmin(std::fmax(angularViscosity, 0.0f), kMaxLiquidViscosity);
    // The mass cancels against invMass in linearAcceleration, which leaves a rate independent of
    // how heavy the body is.
    Vec3 drag = body.velocity * (-linearViscosity * fraction * body.mass);
    Mat33 inertiaWorld = rotateInertia(body.rotation, body.inertia);
    Vec3 angularDrag = inertiaWorld * body.omega * (-angularViscosity * fraction);
    Vec3 force = lift + drag;
    Vec3 torque = liftTorque + angularDrag;
    if (!isFinite(force) || !isFinite(torque)) return;
    body.force += force;
    body.torque += torque;
}

}  // namespace engine
