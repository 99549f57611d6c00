/*
 * Walks the contacts that have points and lets the material pair's callbacks reject a whole
 * contact or single points by editing its point list. The world's callback scope holds the current
 * contact, point, phase and handles while user code runs, and is reset before the next pair.
 */
#include "world/contact_callbacks.h"

#include "core/settings.h"
#include "world/world.h"

namespace engine {

namespace {
// Touching now, or closing the gap within dt: at depth -0.02, speed 3 and dt 0.01 the approach of
// 0.03 covers the gap.
bool pointTouches(const ContactPointState& p, float dt) {
    return p.depth > -kTouchingGap || p.normalSpeed * dt >= -p.depth;
}
}  // namespace

void runContactCallbacks(World& world, float dt) {
    ContactCallbackScope& scope = world.callbackScope;
    for (int i = 0; i < world.contacts.withPointsCount(); ++i) {
        Contact& c = *world.contacts.withPoints(i);
        if (!c.touching || c.pointCount == 0) continue;
        if (c.bodyA->destroyed || c.bodyB->destroyed) continue;
        if (!c.bodyA->isSimulated() && !c.bodyB->isSimulated()) continue;
        // A copy: the table must not be read across the calls out.
        const MaterialPair pair = world.materials.resolve(c.bodyA->materialGroup, c.bodyB->materialGroup);
        if (!pair.hasCallbacks()) continue;

        // The resets below carry the serial on, so the next pair's handles differ from this one's.
        ++scope.serial;
        scope.contact = &c;
        scope.materialHandle = makeHandle(HandleKind::Material, world.slot, scope.serial, 0);
        const NewtonMaterial* material = toApi<const NewtonMaterial>(scope.materialHandle);

        scope.phase = ContactCallbackScope::Phase::Begin;
        if (pair.begin && !pair.begin(material, toApi<const NewtonBody>(c.bodyA->handle),
                                      toApi<const NewtonBody>(c.bodyB->handle))) {
            // With no points left the contact gets no solver rows; process and end are skipped
            // too.
            c.pointCount = 0;
            c.touching = false;
            scope = ContactCallbackScope{ContactCallbackScope::Phase::None, nullptr, -1, 0, 0, scope.serial};
            continue;
        }
        scope.phase = ContactCallbackScope::Phase::Process;
        if (pair.process) {
            int k = 0;
            // Tested before each point, since a callback may destroy either body.
            while (k < c.pointCount && !c.bodyA->destroyed && !c.bodyB->destroyed) {
                if (!pointTouches(world.contacts.points(c)[k], dt)) {
                    ++k;
                    continue;
                }
                scope.point = k;
                scope.contactHandle = makeHandle(HandleKind::Contact, world.slot, scope.serial, k);
                if (pair.process(material, toApi<const NewtonContact>(scope.contactHandle))) {
                    ++k;
                } else {
                    // Later points shift down, so k stays: dropping point 1 of 3 puts the old
                    // point 2 at index 1.
                    world.contacts.removePoint(c, k);
                }
            }
            scope.point = -1;
            scope.contactHandle = 0;
        }
        scope.phase = ContactCallbackScope::Phase::End;
        // Runs even when process dropped every point or a body was destroyed, so each accepted
        // begin has its end.
        if (pair.end) pair.end(material);
        scope = ContactCallbackScope{ContactCallbackScope::Phase::None, nullptr, -1, 0, 0, scope.serial};
    }
}

}  // namespace engine
