// The passes over contact batches (contact_batches.h), written once for a
// lane type L and built twice: four lanes with SSE2 (contact_batches.cpp,
// on the pieces of sse_lanes.h) and eight with AVX (contact_batches_avx.cpp,
// compiled for AVX on its own so that nothing else is). L gives the
// register type V, its width kWidth, and one function per operation below;
// each is the same IEEE operation in every lane as the scalar pass makes,
// and none fuses a multiply and an add, so every width gives the scalar
// result bit for bit.
//
// L also gives Vec3 (three registers x, y, z) and Body (the Vec3s velocity,
// omega, deltaPosition and deltaRotation of kWidth solver bodies), with
// gather(bodies, index), which loads a Body, and scatter(bodies, index,
// body), which stores the velocities back: the first eight floats of each
// body, the displacement's x and y unchanged among them. The lanes' moving
// bodies differ; the immovable body 0 gets its zeros back from every lane
// that holds it.
#pragma once

#include <cstddef>

#include "dynamics/contact_batches.h"
#include "dynamics/solver.h"

namespace engine {
namespace contact_lanes {

template <class L>
using Vec3L = typename L::Vec3;
template <class L>
using BodyLanes = typename L::Body;

template <class L>
inline Vec3L<L> load3(const float* v) {
    return {L::load(v), L::load(v + L::kWidth), L::load(v + 2 * L::kWidth)};
}
template <class L>
inline typename L::V dot(const Vec3L<L>& a, const Vec3L<L>& b) {
    return L::add(L::add(L::mul(a.x, b.x), L::mul(a.y, b.y)), L::mul(a.z, b.z));
}
template <class L>
inline Vec3L<L> sub(const Vec3L<L>& a, const Vec3L<L>& b) {
    return {L::sub(a.x, b.x), L::sub(a.y, b.y), L::sub(a.z, b.z)};
}
// a += b * s
template <class L>
inline void addScaled(Vec3L<L>& a, const Vec3L<L>& b, typename L::V s) {
    a.x = L::add(a.x, L::mul(b.x, s));
    a.y = L::add(a.y, L::mul(b.y, s));
    a.z = L::add(a.z, L::mul(b.z, s));
}

template <class L>
struct RowLanes {
    Vec3L<L> linear, angularA, angularB, angularMassA, angularMassB;
};

template <class L>
inline RowLanes<L> loadRow(const float* slot) {
    constexpr int w = L::kWidth;
    return {load3<L>(slot + ContactBatches::kLinear * w), load3<L>(slot + ContactBatches::kAngularA * w),
            load3<L>(slot + ContactBatches::kAngularB * w), load3<L>(slot + ContactBatches::kAngularMassA * w),
            load3<L>(slot + ContactBatches::kAngularMassB * w)};
}

template <class L>
inline float* slotsOf(const ContactBatches::Pass& pass, const ContactBatches::Batch& batch) {
    return pass.slots + static_cast<ptrdiff_t>(batch.firstSlot) * ContactBatches::kRowFields * L::kWidth;
}

// Applies impulses (one per lane) along a row to both bodies.
template <class L>
inline void applyImpulse(BodyLanes<L>& a, BodyLanes<L>& b, const RowLanes<L>& r, typename L::V impulse,
                         typename L::V invMassA, typename L::V invMassB) {
    Vec3L<L> push{L::mul(r.linear.x, impulse), L::mul(r.linear.y, impulse), L::mul(r.linear.z, impulse)};
    addScaled<L>(a.velocity, push, L::sub(L::zero(), invMassA));
    addScaled<L>(a.omega, r.angularMassA, impulse);
    addScaled<L>(b.velocity, push, invMassB);
    addScaled<L>(b.omega, r.angularMassB, impulse);
}

// The same for the warm start, in the scalar warm start's order of
// products: lin (invMass impulse).
template <class L>
inline void applyWarmImpulse(BodyLanes<L>& a, BodyLanes<L>& b, const RowLanes<L>& r, typename L::V impulse,
                             typename L::V invMassA, typename L::V invMassB) {
    addScaled<L>(a.velocity, r.linear, L::sub(L::zero(), L::mul(invMassA, impulse)));
    addScaled<L>(a.omega, r.angularMassA, impulse);
    addScaled<L>(b.velocity, r.linear, L::mul(invMassB, impulse));
    addScaled<L>(b.omega, r.angularMassB, impulse);
}

template <class L>
void warmStartBatches(const ContactBatches::Pass& pass) {
    constexpr int w = L::kWidth;
    for (int i = 0; i < pass.batchCount; ++i) {
        const ContactBatches::Batch& batch = pass.batches[i];
        BodyLanes<L> a = L::gather(pass.bodies, batch.bodyA);
        BodyLanes<L> b = L::gather(pass.bodies, batch.bodyB);
        const typename L::V invMassA = L::load(batch.invMassA);
        const typename L::V invMassB = L::load(batch.invMassB);
        const float* slot = slotsOf<L>(pass, batch);
        for (int k = 0; k < batch.normalSlots + batch.frictionSlots; ++k, slot += ContactBatches::kRowFields * w) {
            applyWarmImpulse<L>(a, b, loadRow<L>(slot), L::load(slot + ContactBatches::kImpulse * w), invMassA,
                                invMassB);
        }
        L::scatter(pass.bodies, batch.bodyA, a);
        L::scatter(pass.bodies, batch.bodyB, b);
    }
}

template <class L>
void solveBatches(const ContactBatches::Pass& pass, float invH, float maxPushSpeed, bool useBias) {
    using V = typename L::V;
    constexpr int w = L::kWidth;
    constexpr int kImpulse = ContactBatches::kImpulse * w;
    constexpr int kMaxImpulse = ContactBatches::kMaxImpulse * w;
    constexpr int kEffectiveMass = ContactBatches::kEffectiveMass * w;
    constexpr int kParameter = ContactBatches::kParameter * w;
    const V zero = L::zero();
    const V unbounded = L::set1(kUnbounded);
    const V stepRate = L::set1(invH);
    const V maxPush = L::set1(maxPushSpeed);
    const V minPush = L::set1(-maxPushSpeed);
    const V biasOn = useBias ? L::allOnes() : zero;
    for (int i = 0; i < pass.batchCount; ++i) {
        const ContactBatches::Batch& batch = pass.batches[i];
        BodyLanes<L> a = L::gather(pass.bodies, batch.bodyA);
        BodyLanes<L> b = L::gather(pass.bodies, batch.bodyB);
        const V invMassA = L::load(batch.invMassA);
        const V invMassB = L::load(batch.invMassB);
        const V slop = L::load(batch.allowedError);
        const V minusSlop = L::sub(zero, slop);
        const V rate = L::load(batch.biasRate);
        const Vec3L<L> apart = sub<L>(b.deltaPosition, a.deltaPosition);
        float* slot = slotsOf<L>(pass, batch);
        V normalSum = zero;
        for (int k = 0; k < batch.normalSlots; ++k, slot += ContactBatches::kRowFields * w) {
            RowLanes<L> r = loadRow<L>(slot);
            // The error now, from the error at the start and the travel since.
            V c = L::add(L::add(L::add(L::load(slot + kParameter), dot<L>(r.linear, apart)),
                                dot<L>(r.angularA, a.deltaRotation)),
                         dot<L>(r.angularB, b.deltaRotation));
            // Within the slop no correction; apart only the approach that
            // closes the gap in the sub-step.
            V error = L::select(L::greater(c, slop), L::sub(c, slop),
                                L::select(L::less(c, minusSlop), L::add(c, slop), zero));
            V push = L::min(L::max(L::mul(rate, error), minPush), maxPush);
            V bias = L::select(L::greater(c, zero), L::mul(c, stepRate), L::bitAnd(biasOn, push));
            V jv = L::add(L::add(dot<L>(r.linear, sub<L>(b.velocity, a.velocity)), dot<L>(r.angularA, a.omega)),
                          dot<L>(r.angularB, b.omega));
            V impulse = L::load(slot + kImpulse);
            V delta = L::mul(L::sub(zero, L::load(slot + kEffectiveMass)), L::add(jv, bias));
            V total = L::min(L::max(L::add(impulse, delta), zero), unbounded);
            delta = L::sub(total, impulse);
            L::store(slot + kImpulse, total);
            L::store(slot + kMaxImpulse, L::max(L::load(slot + kMaxImpulse), total));
            normalSum = L::add(normalSum, total);
            applyImpulse<L>(a, b, r, delta, invMassA, invMassB);
        }
        for (int k = 0; k < batch.frictionSlots; ++k, slot += ContactBatches::kRowFields * w) {
            RowLanes<L> r = loadRow<L>(slot);
            V high = L::mul(L::load(slot + kParameter), normalSum);
            V low = L::sub(zero, high);
            V jv = L::add(L::add(dot<L>(r.linear, sub<L>(b.velocity, a.velocity)), dot<L>(r.angularA, a.omega)),
                          dot<L>(r.angularB, b.omega));
            V impulse = L::load(slot + kImpulse);
            V delta = L::mul(L::sub(zero, L::load(slot + kEffectiveMass)), jv);
            V total = L::min(L::max(L::add(impulse, delta), low), high);
            delta = L::sub(total, impulse);
            L::store(slot + kImpulse, total);
            applyImpulse<L>(a, b, r, delta, invMassA, invMassB);
        }
        L::scatter(pass.bodies, batch.bodyA, a);
        L::scatter(pass.bodies, batch.bodyB, b);
    }
}

// The eight-lane passes, where the build has them.
#if defined(KWZ_WIDE_LANES)
void warmStartEightLanes(const ContactBatches::Pass& pass);
void solveEightLanes(const ContactBatches::Pass& pass, float invH, float maxPushSpeed, bool useBias);
#endif

}  // namespace contact_lanes
}  // namespace engine
