// The eight-lane passes over contact batches, with AVX. Only this file is
// compiled for AVX, and its code runs only after ContactBatches has found
// AVX on the processor; everything in it but the two entry points has
// internal linkage, so no AVX copy of a shared inline function can stand in
// for the plain one elsewhere.
#include <immintrin.h>

#include <cstddef>

#include "dynamics/contact_lanes.h"

namespace engine {
namespace contact_lanes {

namespace {

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 is three packed floats");
static_assert(offsetof(SolverBody, velocity) == 0 && offsetof(SolverBody, omega) == 12 &&
                  offsetof(SolverBody, deltaPosition) == 24 && offsetof(SolverBody, deltaRotation) == 36,
              "the solver body's motion is twelve floats in a row");

struct Avx {
    using V = __m256;
    struct Vec3 {
        V x, y, z;
    };
    struct Body {
        Vec3 velocity, omega, deltaPosition, deltaRotation;
    };
    static constexpr int kWidth = 8;
    static V load(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, V v) { _mm256_storeu_ps(p, v); }
    static V set1(float f) { return _mm256_set1_ps(f); }
    static V zero() { return _mm256_setzero_ps(); }
    static V allOnes() { return _mm256_castsi256_ps(_mm256_set1_epi32(-1)); }
    static V add(V a, V b) { return _mm256_add_ps(a, b); }
    static V sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V min(V a, V b) { return _mm256_min_ps(a, b); }
    static V max(V a, V b) { return _mm256_max_ps(a, b); }
    // The predicates of SSE's cmpgt and cmplt.
    static V greater(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
    static V less(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
    static V bitAnd(V a, V b) { return _mm256_and_ps(a, b); }
    static V select(V mask, V a, V b) { return _mm256_or_ps(_mm256_and_ps(mask, a), _mm256_andnot_ps(mask, b)); }

    // A 4x4 transpose in each half: the halves of AVX's unpack and shuffle
    // work apart, so lanes 0-3 and 4-7 are two SSE transposes at once.
    static void transposeHalves(V& r0, V& r1, V& r2, V& r3) {
        V t0 = _mm256_unpacklo_ps(r0, r1);
        V t1 = _mm256_unpacklo_ps(r2, r3);
        V t2 = _mm256_unpackhi_ps(r0, r1);
        V t3 = _mm256_unpackhi_ps(r2, r3);
        r0 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
        r1 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
        r2 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
        r3 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
    }

    // Three loads per pair of bodies, body l in the low half of a register
    // and body l + 4 in its high half, and three double transposes.
    static Body gather(const SolverBody* bodies, const int* index) {
        const float* p[kWidth];
        for (int l = 0; l < kWidth; ++l) p[l] = reinterpret_cast<const float*>(bodies + index[l]);
        V r[3][4];
        for (int k = 0; k < 3; ++k) {
            for (int l = 0; l < 4; ++l) {
                r[k][l] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p[l] + 4 * k)),
                                               _mm_loadu_ps(p[l + 4] + 4 * k), 1);
            }
            transposeHalves(r[k][0], r[k][1], r[k][2], r[k][3]);
        }
        return {{r[0][0], r[0][1], r[0][2]},
                {r[0][3], r[1][0], r[1][1]},
                {r[1][2], r[1][3], r[2][0]},
                {r[2][1], r[2][2], r[2][3]}};
    }
    static void scatter(SolverBody* bodies, const int* index, const Body& b) {
        V first[4] = {b.velocity.x, b.velocity.y, b.velocity.z, b.omega.x};
        V second[4] = {b.omega.y, b.omega.z, b.deltaPosition.x, b.deltaPosition.y};
        transposeHalves(first[0], first[1], first[2], first[3]);
        transposeHalves(second[0], second[1], second[2], second[3]);
        for (int l = 0; l < 4; ++l) {
            float* low = reinterpret_cast<float*>(bodies + index[l]);
            float* high = reinterpret_cast<float*>(bodies + index[l + 4]);
            _mm_storeu_ps(low, _mm256_castps256_ps128(first[l]));
            _mm_storeu_ps(low + 4, _mm256_castps256_ps128(second[l]));
            _mm_storeu_ps(high, _mm256_extractf128_ps(first[l], 1));
            _mm_storeu_ps(high + 4, _mm256_extractf128_ps(second[l], 1));
        }
    }
};

}  // namespace

void warmStartEightLanes(const ContactBatches::Pass& pass) {
    warmStartBatches<Avx>(pass);
}

void solveEightLanes(const ContactBatches::Pass& pass, float invH, float maxPushSpeed, bool useBias) {
    solveBatches<Avx>(pass, invH, maxPushSpeed, useBias);
}

}  // namespace contact_lanes
}  // namespace engine
