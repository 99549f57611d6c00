// SSE pieces shared by the batched solvers (contact_batches.h,
// joint_batches.h): four constraints at once, one lane each, every vector
// one register per coordinate across the lanes. The arithmetic follows the
// scalar pass's order of operations, so a lane gives the scalar result bit
// for bit.
#pragma once

#include <emmintrin.h>

#include <cstddef>

#include "dynamics/solver.h"

// 32-bit Windows callers keep the stack only 4-byte aligned, and the
// compiler spills SSE registers with aligned moves: the entry points align
// it themselves.
#if defined(_WIN32) && !defined(_WIN64)
#define KWZ_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define KWZ_ALIGN_STACK
#endif

namespace engine {
namespace lanes {

constexpr int kCount = 4;

struct Vec4x3 {
    __m128 x, y, z;
};

inline Vec4x3 load3(const float (*v)[kCount]) { return {_mm_loadu_ps(v[0]), _mm_loadu_ps(v[1]), _mm_loadu_ps(v[2])}; }
inline void store3(float (*v)[kCount], const Vec4x3& a) {
    _mm_storeu_ps(v[0], a.x);
    _mm_storeu_ps(v[1], a.y);
    _mm_storeu_ps(v[2], a.z);
}
inline __m128 dot(const Vec4x3& a, const Vec4x3& b) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}
inline Vec4x3 sub(const Vec4x3& a, const Vec4x3& b) {
    return {_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)};
}
// a += b * s
inline void addScaled(Vec4x3& a, const Vec4x3& b, __m128 s) {
    a.x = _mm_add_ps(a.x, _mm_mul_ps(b.x, s));
    a.y = _mm_add_ps(a.y, _mm_mul_ps(b.y, s));
    a.z = _mm_add_ps(a.z, _mm_mul_ps(b.z, s));
}
inline __m128 select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

// The four lanes' bodies, one register per coordinate.
struct BodyLanes {
    Vec4x3 velocity, omega, deltaPosition, deltaRotation;
};

// A solver body starts with its velocity, angular velocity, displacement
// and rotation, twelve floats in a row: three loads per body and three 4x4
// transposes give the four lanes one register per coordinate.
static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 is three packed floats");
static_assert(offsetof(SolverBody, velocity) == 0 && offsetof(SolverBody, omega) == 12 &&
                  offsetof(SolverBody, deltaPosition) == 24 && offsetof(SolverBody, deltaRotation) == 36,
              "the solver body's motion is twelve floats in a row");

inline BodyLanes gather(const SolverBody* bodies, const int* index) {
    const float* p[kCount];
    for (int l = 0; l < kCount; ++l) p[l] = reinterpret_cast<const float*>(bodies + index[l]);
    __m128 r[3][kCount];
    for (int k = 0; k < 3; ++k) {
        for (int l = 0; l < kCount; ++l) r[k][l] = _mm_loadu_ps(p[l] + 4 * k);
        _MM_TRANSPOSE4_PS(r[k][0], r[k][1], r[k][2], r[k][3]);
    }
    return {{r[0][0], r[0][1], r[0][2]},
            {r[0][3], r[1][0], r[1][1]},
            {r[1][2], r[1][3], r[2][0]},
            {r[2][1], r[2][2], r[2][3]}};
}

// Stores the velocities back: the first eight floats of each body, the
// displacement's x and y unchanged among them; with placements, all twelve.
inline void scatter(SolverBody* bodies, const int* index, const BodyLanes& lanes, bool placements = false) {
    __m128 first[4] = {lanes.velocity.x, lanes.velocity.y, lanes.velocity.z, lanes.omega.x};
    __m128 second[4] = {lanes.omega.y, lanes.omega.z, lanes.deltaPosition.x, lanes.deltaPosition.y};
    __m128 third[4] = {lanes.deltaPosition.z, lanes.deltaRotation.x, lanes.deltaRotation.y, lanes.deltaRotation.z};
    _MM_TRANSPOSE4_PS(first[0], first[1], first[2], first[3]);
    _MM_TRANSPOSE4_PS(second[0], second[1], second[2], second[3]);
    if (placements) _MM_TRANSPOSE4_PS(third[0], third[1], third[2], third[3]);
    // The lanes' moving bodies differ; the immovable body 0 gets its zeros
    // back from every lane that holds it.
    for (int l = 0; l < kCount; ++l) {
        float* motion = reinterpret_cast<float*>(bodies + index[l]);
        _mm_storeu_ps(motion, first[l]);
        _mm_storeu_ps(motion + 4, second[l]);
        if (placements) _mm_storeu_ps(motion + 8, third[l]);
    }
}

// A row's Jacobian and angular masses, four lanes.
struct RowLanes {
    Vec4x3 linear, angularA, angularB, angularMassA, angularMassB;
};

// Any row slot with the members linear, angularA, angularB, angularMassA
// and angularMassB, each float[3][kCount].
template <typename Slot>
inline RowLanes loadRow(const Slot& s) {
    return {load3(s.linear), load3(s.angularA), load3(s.angularB), load3(s.angularMassA), load3(s.angularMassB)};
}

// J v of the row in every lane.
inline __m128 rowVelocity(const RowLanes& r, const BodyLanes& a, const BodyLanes& b) {
    return _mm_add_ps(_mm_add_ps(dot(r.linear, sub(b.velocity, a.velocity)), dot(r.angularA, a.omega)),
                      dot(r.angularB, b.omega));
}

// Applies impulses (one per lane) along a row to both bodies.
inline void applyImpulse(BodyLanes& a, BodyLanes& b, const RowLanes& r, __m128 impulse, __m128 invMassA,
                         __m128 invMassB) {
    Vec4x3 push{_mm_mul_ps(r.linear.x, impulse), _mm_mul_ps(r.linear.y, impulse), _mm_mul_ps(r.linear.z, impulse)};
    addScaled(a.velocity, push, _mm_sub_ps(_mm_setzero_ps(), invMassA));
    addScaled(a.omega, r.angularMassA, impulse);
    addScaled(b.velocity, push, invMassB);
    addScaled(b.omega, r.angularMassB, impulse);
}

// The same for the warm start, in the scalar warm start's order of
// products: lin (invMass impulse).
inline void applyWarmImpulse(BodyLanes& a, BodyLanes& b, const RowLanes& r, __m128 impulse, __m128 invMassA,
                             __m128 invMassB) {
    addScaled(a.velocity, r.linear, _mm_sub_ps(_mm_setzero_ps(), _mm_mul_ps(invMassA, impulse)));
    addScaled(a.omega, r.angularMassA, impulse);
    addScaled(b.velocity, r.linear, _mm_mul_ps(invMassB, impulse));
    addScaled(b.omega, r.angularMassB, impulse);
}

}  // namespace lanes
}  // namespace engine
