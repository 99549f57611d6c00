// Small value types for the engine core. Column vectors: a rotation maps a
// body-frame vector v to world space as r * v, and its columns are the body's
// axes in world space (the rows of the API's row-vector matrices).
#pragma once

#include <cmath>

namespace engine {

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    Vec3& operator+=(const Vec3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vec3& operator-=(const Vec3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, const Vec3& a) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator/(const Vec3& a, float s) { return a * (1.0f / s); }

inline float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 mul(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float lengthSquared(const Vec3& a) { return dot(a, a); }
inline float length(const Vec3& a) { return std::sqrt(dot(a, a)); }
// The smaller and larger of two floats as std::fmin and std::fmax give them
// (a NaN yields the other value), written out so that they inline: the
// broadphase merges boxes with them in its inner loops.
inline float minOf(float a, float b) { return b != b ? a : (a < b ? a : b); }
inline float maxOf(float a, float b) { return b != b ? a : (a > b ? a : b); }
inline Vec3 minVec(const Vec3& a, const Vec3& b) { return {minOf(a.x, b.x), minOf(a.y, b.y), minOf(a.z, b.z)}; }
inline Vec3 maxVec(const Vec3& a, const Vec3& b) { return {maxOf(a.x, b.x), maxOf(a.y, b.y), maxOf(a.z, b.z)}; }
inline Vec3 absVec(const Vec3& a) { return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}; }
inline bool isFinite(const Vec3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
inline float maxComponent(const Vec3& a) { return std::fmax(a.x, std::fmax(a.y, a.z)); }
// Unit vector along a, or zero for a (near) zero or non-finite vector. A
// finite vector whose squared length overflows is scaled down first.
inline Vec3 normalize(const Vec3& a) {
    float l = length(a);
    if (!(l > 1.0e-20f)) return Vec3{};
    if (std::isfinite(l)) return a * (1.0f / l);
    float largest = maxComponent(absVec(a));
    if (!std::isfinite(largest)) return Vec3{};
    Vec3 scaled = a * (1.0f / largest);
    return scaled * (1.0f / length(scaled));
}
// v shortened to at most maxLength; a NaN component counts as 0 and an
// infinite one as maxLength, so the result is always finite.
inline Vec3 clampLength(const Vec3& v, float maxLength) {
    Vec3 c;
    for (int i = 0; i < 3; ++i) c[i] = std::isnan(v[i]) ? 0.0f : std::fmin(std::fmax(v[i], -maxLength), maxLength);
    // Compared at the scale of maxLength, so the squared length cannot overflow.
    Vec3 scaled = c * (1.0f / maxLength);
    float l = length(scaled);
    return l > 1.0f ? scaled * (maxLength / l) : c;
}

// Two unit vectors that complete n (unit) to a right-handed orthonormal basis.
inline void orthonormalBasis(const Vec3& n, Vec3& t0, Vec3& t1) {
    if (std::fabs(n.x) >= 0.57735f) {
        t0 = normalize(Vec3{n.y, -n.x, 0.0f});
    } else {
        t0 = normalize(Vec3{0.0f, n.z, -n.y});
    }
    t1 = cross(n, t0);
}

struct Mat33 {
    Vec3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1};  // columns

    constexpr Mat33() = default;
    constexpr Mat33(const Vec3& a, const Vec3& b, const Vec3& c) : c0(a), c1(b), c2(c) {}

    Vec3& column(int i) { return (&c0)[i]; }
    const Vec3& column(int i) const { return (&c0)[i]; }

    static Mat33 zero() { return {Vec3{}, Vec3{}, Vec3{}}; }
    static Mat33 diagonal(const Vec3& d) { return {Vec3{d.x, 0, 0}, Vec3{0, d.y, 0}, Vec3{0, 0, d.z}}; }
};

inline Vec3 operator*(const Mat33& m, const Vec3& v) { return m.c0 * v.x + m.c1 * v.y + m.c2 * v.z; }
// transpose(m) * v
inline Vec3 mulT(const Mat33& m, const Vec3& v) { return {dot(m.c0, v), dot(m.c1, v), dot(m.c2, v)}; }
inline Mat33 operator*(const Mat33& a, const Mat33& b) { return {a * b.c0, a * b.c1, a * b.c2}; }
inline Mat33 operator+(const Mat33& a, const Mat33& b) { return {a.c0 + b.c0, a.c1 + b.c1, a.c2 + b.c2}; }
inline Mat33 operator-(const Mat33& a, const Mat33& b) { return {a.c0 - b.c0, a.c1 - b.c1, a.c2 - b.c2}; }
inline Mat33 operator*(const Mat33& a, float s) { return {a.c0 * s, a.c1 * s, a.c2 * s}; }
inline Mat33 transpose(const Mat33& m) {
    return {Vec3{m.c0.x, m.c1.x, m.c2.x}, Vec3{m.c0.y, m.c1.y, m.c2.y}, Vec3{m.c0.z, m.c1.z, m.c2.z}};
}
// transpose(a) * b
inline Mat33 mulT(const Mat33& a, const Mat33& b) { return {mulT(a, b.c0), mulT(a, b.c1), mulT(a, b.c2)}; }
inline float determinant(const Mat33& m) { return dot(m.c0, cross(m.c1, m.c2)); }
// Inverse, or zero for a singular or non-finite matrix, or one whose inverse
// overflows. The matrix is scaled to its largest entry first, so the
// determinant of a matrix with huge entries does not overflow.
inline Mat33 inverse(const Mat33& m) {
    if (!isFinite(m.c0) || !isFinite(m.c1) || !isFinite(m.c2)) return Mat33::zero();
    float scale = std::fmax(maxComponent(absVec(m.c0)), std::fmax(maxComponent(absVec(m.c1)), maxComponent(absVec(m.c2))));
    if (!(scale > 1.0e-30f)) return Mat33::zero();
    float invScale = 1.0f / scale;
    Mat33 n{m.c0 * invScale, m.c1 * invScale, m.c2 * invScale};
    float det = determinant(n);
    if (std::fabs(det) < 1.0e-30f) return Mat33::zero();
    float inv = invScale / det;
    Vec3 r0 = cross(n.c1, n.c2) * inv, r1 = cross(n.c2, n.c0) * inv, r2 = cross(n.c0, n.c1) * inv;
    if (!isFinite(r0) || !isFinite(r1) || !isFinite(r2)) return Mat33::zero();
    return transpose(Mat33{r0, r1, r2});
}
// [v]x, so that skew(v) * w == cross(v, w).
inline Mat33 skew(const Vec3& v) { return {Vec3{0, v.z, -v.y}, Vec3{-v.z, 0, v.x}, Vec3{v.y, -v.x, 0}}; }
// Body-frame inertia diagonal d carried to world space by rotation r: r * D * r^T.
inline Mat33 rotateInertia(const Mat33& r, const Vec3& d) {
    Mat33 rd{r.c0 * d.x, r.c1 * d.y, r.c2 * d.z};
    return rd * transpose(r);
}

struct Quat {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

inline Quat operator*(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline Quat normalize(const Quat& q) {
    float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (l < 1.0e-20f) return Quat{};
    float s = 1.0f / l;
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}
inline Mat33 toMatrix(const Quat& q) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return {Vec3{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)},
            Vec3{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)},
            Vec3{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)}};
}
// Rotation matrix (orthonormal) to unit quaternion.
inline Quat toQuat(const Mat33& m) {
    float trace = m.c0.x + m.c1.y + m.c2.z;
    Quat q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m.c1.z - m.c2.y) / s, (m.c2.x - m.c0.z) / s, (m.c0.y - m.c1.x) / s, 0.25f * s};
    } else if (m.c0.x > m.c1.y && m.c0.x > m.c2.z) {
        float s = std::sqrt(1.0f + m.c0.x - m.c1.y - m.c2.z) * 2.0f;
        q = {0.25f * s, (m.c1.x + m.c0.y) / s, (m.c2.x + m.c0.z) / s, (m.c1.z - m.c2.y) / s};
    } else if (m.c1.y > m.c2.z) {
        float s = std::sqrt(1.0f + m.c1.y - m.c0.x - m.c2.z) * 2.0f;
        q = {(m.c1.x + m.c0.y) / s, 0.25f * s, (m.c2.y + m.c1.z) / s, (m.c2.x - m.c0.z) / s};
    } else {
        float s = std::sqrt(1.0f + m.c2.z - m.c0.x - m.c1.y) * 2.0f;
        q = {(m.c2.x + m.c0.z) / s, (m.c2.y + m.c1.z) / s, 0.25f * s, (m.c0.y - m.c1.x) / s};
    }
    return normalize(q);
}

// A rigid placement: world point = rotation * local + position.
struct Transform {
    Mat33 rotation;
    Vec3 position;
};

inline Vec3 apply(const Transform& t, const Vec3& p) { return t.rotation * p + t.position; }
inline Vec3 applyInverse(const Transform& t, const Vec3& p) { return mulT(t.rotation, p - t.position); }
// a after b: first b, then a.
inline Transform operator*(const Transform& a, const Transform& b) {
    return {a.rotation * b.rotation, apply(a, b.position)};
}
inline Vec3 operator*(const Transform& t, const Vec3& p) { return apply(t, p); }
inline Transform inverse(const Transform& t) {
    Mat33 rt = transpose(t.rotation);
    return {rt, -(rt * t.position)};
}

// Conversions with the API's 16-float row-vector matrices (rows 0..2 the
// axes, row 3 the position).
inline Transform fromApiMatrix(const float* m) {
    return {Mat33{Vec3{m[0], m[1], m[2]}, Vec3{m[4], m[5], m[6]}, Vec3{m[8], m[9], m[10]}},
            Vec3{m[12], m[13], m[14]}};
}
inline void toApiMatrix(const Transform& t, float* m) {
    for (int i = 0; i < 3; ++i) {
        const Vec3& c = t.rotation.column(i);
        m[4 * i + 0] = c.x;
        m[4 * i + 1] = c.y;
        m[4 * i + 2] = c.z;
        m[4 * i + 3] = 0.0f;
    }
    m[12] = t.position.x;
    m[13] = t.position.y;
    m[14] = t.position.z;
    m[15] = 1.0f;
}

}  // namespace engine
