// Bound DBPro objects follow their bodies: the transform callback, and the
// position and rotation queries.
#include "body/body_table.h"
#include "frame/frame.h"
#include "frame/host_binding.h"
#include "math/registers.h"
#include "resources/commands.h"

using namespace kwz;

namespace {

// Euler angles of an engine matrix, in degrees, each product rounded once.
Vector4 eulerDegrees(const float* matrix) {
    Vector4 euler;
    NewtonGetEulerAngle(matrix, &euler.x);
    euler.x *= RadToDeg;
    euler.y *= RadToDeg;
    euler.z *= RadToDeg;
    return euler;
}

// Rotation first, then position.
void bodyTransform(const NewtonBody* body, const float* matrix) {
    BodyRecord* record = recordOf(body);
    if (record == nullptr) return;
    Vector4 euler = eulerDegrees(matrix);
    hostRotate(record->object, euler.x, euler.y, euler.z);
    hostPosition(record->object, matrix[12], matrix[13], matrix[14]);
}

}  // namespace

void KWZ_NewtonBodySetTransformCallback(int body) {
    if (!checkBody(body)) return;
    NewtonBodySetTransformCallback(engineBody(body), bodyTransform);
}

void KWZ_BodyGetPosition(int body) {
    if (!checkBody(body)) return;
    Matrix4 tempmat;
    NewtonBodyGetMatrix(engineBody(body), tempmat.data());
    vectorRegister(1) = tempmat.pos;
}

void KWZ_BodyGetRotation(int body) {
    if (!checkBody(body)) return;
    Matrix4 tempmat;
    NewtonBodyGetMatrix(engineBody(body), tempmat.data());
    Vector4 euler = eulerDegrees(tempmat.data());
    Vector4& r = vectorRegister(1);
    r.x = euler.x;
    r.y = euler.y;
    r.z = euler.z;
}
