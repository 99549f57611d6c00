#include "core/euler.h"

#include <cmath>

#include "core/trig.h"

namespace engine {

// Below this cos(y) the x and z axes are parallel (gimbal lock). At the float
// nearest pi/2, cos(y) is about 4e-8.
constexpr float kGimbalCosine = 1.0e-6f;

Transform eulerToTransform(const Vec3& angles) {
    float cx = trig::cos(angles.x), sx = trig::sin(angles.x);
    float cy = trig::cos(angles.y), sy = trig::sin(angles.y);
    float cz = trig::cos(angles.z), sz = trig::sin(angles.z);
    // Rows of Rx * Ry * Rz for row vectors; row i is the body's axis i, which
    // is column i of our column-vector rotation.
    Vec3 row0{cy * cz, cy * sz, -sy};
    Vec3 row1{sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy};
    Vec3 row2{cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy};
    return {Mat33{row0, row1, row2}, Vec3{}};
}

Vec3 eulerFromRotation(const Mat33& r) {
    const Vec3& row0 = r.c0;
    const Vec3& row1 = r.c1;
    const Vec3& row2 = r.c2;
    float cy = std::sqrt(row0.x * row0.x + row0.y * row0.y);
    float y = trig::atan2(-row0.z, cy);
    if (cy < kGimbalCosine) {
        // row1 = (sx*sy, cx, 0) with z = 0 and sy = -row0.z = +-1.
        float sy = row0.z < 0.0f ? 1.0f : -1.0f;
        return {trig::atan2(row1.x * sy, row1.y), y, 0.0f};
    }
    return {trig::atan2(row1.z, row2.z), y, trig::atan2(row0.y, row0.x)};
}

}  // namespace engine
