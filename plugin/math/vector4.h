// The plug-in's vector and matrix value types. Both are plain floats laid
// out so that a pointer to the first float is the engine's float array.
#pragma once

namespace kwz {

// Degrees to radians and back, as single-precision constants (close to, but
// not exactly, pi/180 and 180/pi).
constexpr float DegToRad = 0.01745328f;
constexpr float RadToDeg = 57.295826f;

struct Vector4 {
    float x, y, z, w;

    // Left uncleared, as a plain struct: static vectors start at zero.
    Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    Vector4& Set(float x_, float y_, float z_, float w_) {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
        return *this;
    }
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    // x*x' + y*y' + z*z' summed in double precision and rounded once.
    float Dot3(const Vector4& o) const {
        return static_cast<float>(static_cast<double>(x) * o.x + static_cast<double>(y) * o.y +
                                  static_cast<double>(z) * o.z);
    }
};

struct Matrix4 {
    Vector4 top, mid, bot, pos;

    Matrix4() = default;
    constexpr Matrix4(const Vector4& t, const Vector4& m, const Vector4& b, const Vector4& p)
        : top(t), mid(m), bot(b), pos(p) {}

    Vector4& Row(int i) { return (&top)[i]; }
    const Vector4& Row(int i) const { return (&top)[i]; }
    float* data() { return &top.x; }
    const float* data() const { return &top.x; }

    // this * other: with row vectors, this applies first. The products are
    // exact (a product of two floats fits a double) and each partial sum,
    // built in the order k = 0..3, is rounded to a float.
    Matrix4 Multiply(const Matrix4& other) const {
        Matrix4 result;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                float sum = static_cast<float>(static_cast<double>(Row(r)[0]) * other.Row(0)[c]);
                for (int k = 1; k < 4; ++k) {
                    sum = static_cast<float>(sum + static_cast<double>(Row(r)[k]) * other.Row(k)[c]);
                }
                result.Row(r)[c] = sum;
            }
        }
        return result;
    }

    // Inverse of a rotation plus translation: the rotation rows transposed
    // and the translation carried back through them. Input w is ignored.
    Matrix4 InverseRigid() const {
        return Matrix4(Vector4(top.x, mid.x, bot.x, 0.0f), Vector4(top.y, mid.y, bot.y, 0.0f),
                       Vector4(top.z, mid.z, bot.z, 0.0f),
                       Vector4(-pos.Dot3(top), -pos.Dot3(mid), -pos.Dot3(bot), 1.0f));
    }
};

constexpr Matrix4 IdentityMatrix() {
    return Matrix4(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1));
}

constexpr Matrix4 ZeroMatrix() {
    return Matrix4(Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0));
}

static_assert(sizeof(Vector4) == 16 && sizeof(Matrix4) == 64, "engine float arrays");

}  // namespace kwz
