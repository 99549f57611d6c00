/*
 * Notes where a joint's pivot and pin lie when the joint is created, and works out where they have
 * moved to when asked. onPluginCall recognises a creation by its command name, reads the vector
 * registers and stores both in the child body's own frame; marks turns them back into world
 * coordinates with the body's current matrix. The plug-in is reached through addresses looked up
 * once in the constructor. If one is absent, ready_ is false and no joint is recorded, so marks
 * has nothing to call for.
 */
#include "joints.h"

#include <cmath>
#include <cstring>

#include "cdecl_call.h"

namespace kwzrun {
namespace {

// Takes the first row whose parameter types match exactly, passing over rows without an address.
// Null means that no row fits.
void* address(const Catalog& catalog, const char* name, std::vector<ValueType> params) {
    const std::vector<CommandRow>* rows = catalog.find(name);
    if (rows == nullptr) return nullptr;
    for (const CommandRow& row : *rows) {
        if (row.address != nullptr && row.params == params) return row.address;
    }
    return nullptr;
}

// The kind a creation command makes; 0 for other commands.
int creationKind(const std::string& name) {
    static const char* const creators[] = {"kwz_newtonconstraintcreateball", "kwz_newtonconstraintcreatehinge",
                                           "kwz_newtonconstraintcreateslider", "kwz_newtonconstraintcreatecorkscrew",
                                           "kwz_newtonconstraintcreateupvector"};
    // The place in the list gives the kind: ball 1, hinge 2, and so on to up-vector 5.
    // onPluginCall tests for 1 and 5, so the order must stay.
    for (int i = 0; i < 5; ++i) {
        if (name == creators[i]) return i + 1;
    }
    return 0;
}

}  // namespace

JointTracker::JointTracker(const Catalog& catalog) {
    const char* const getters[] = {"kwz_getvector_x", "kwz_getvector_y", "kwz_getvector_z", "kwz_getvector_w"};
    for (int i = 0; i < 4; ++i) getVector_[i] = address(catalog, getters[i], {ValueType::Int});
    setVector_ = address(catalog, "kwz_setvector",
                         {ValueType::Int, ValueType::Float, ValueType::Float, ValueType::Float, ValueType::Float});
    getMatrix_ = address(catalog, "kwz_getmatrix", {});
    setMatrix_ = address(catalog, "kwz_setmatrix", {});
    bodyGetMatrix_ = address(catalog, "kwz_newtonbodygetmatrix", {ValueType::Int});
    bodyExist_ = address(catalog, "kwz_bodyexist", {ValueType::Int});
    jointExist_ = address(catalog, "kwz_jointexist", {ValueType::Int});
    ready_ = setVector_ != nullptr && getMatrix_ != nullptr && setMatrix_ != nullptr && bodyGetMatrix_ != nullptr &&
             bodyExist_ != nullptr && jointExist_ != nullptr;
    for (void* getter : getVector_) ready_ = ready_ && getter != nullptr;
}

uint32_t JointTracker::call(void* function, std::initializer_list<uint32_t> words) const {
    // Slots past the given words stay zero. Callers must keep the list within kMaxCallArguments;
    // the longest here, for setVector_, has five words.
    uint32_t args[kMaxCallArguments] = {};
    int count = 0;
    for (uint32_t w : words) args[count++] = w;
    return callCdecl(function, args, count);
}

float JointTracker::vectorComponent(int axis, int index) const {
    return bitsFloat(call(getVector_[axis], {static_cast<uint32_t>(index)}));
}

// The pose goes from the body to the matrix register and from there to vectors 1 to 4, one row
// each, where it can be read. Both are overwritten on the way.
bool JointTracker::bodyPose(int body, Pose& pose) const {
    if (call(bodyExist_, {static_cast<uint32_t>(body)}) == 0) return false;
    call(bodyGetMatrix_, {static_cast<uint32_t>(body)});
    call(getMatrix_, {});
    for (int row = 0; row < 4; ++row) {
        for (int axis = 0; axis < 4; ++axis) pose.m[row * 4 + axis] = vectorComponent(axis, row + 1);
    }
    return true;
}

bool JointTracker::bodyPoseKeepingRegisters(int body, Pose& pose) const {
    // The vectors are saved first, because reading the matrix register copies it over them.
    float vectors[16], matrix[16];
    for (int row = 0; row < 4; ++row) {
        for (int axis = 0; axis < 4; ++axis) vectors[row * 4 + axis] = vectorComponent(axis, row + 1);
    }
    call(getMatrix_, {});
    for (int row = 0; row < 4; ++row) {
        for (int axis = 0; axis < 4; ++axis) matrix[row * 4 + axis] = vectorComponent(axis, row + 1);
    }
    bool found = bodyPose(body, pose);
    auto load = [&](const float* values) {
        for (int row = 0; row < 4; ++row) {
            const float* v = values + row * 4;
            call(setVector_, {static_cast<uint32_t>(row + 1), floatBits(v[0]), floatBits(v[1]), floatBits(v[2]), floatBits(v[3])});
        }
    };
    // Putting back runs in reverse: the matrix has to travel through the vectors, so the program's
    // own vectors are loaded last. This is done even if the body was not found, as saving the
    // matrix has already changed them.
    load(matrix);
    call(setMatrix_, {});
    load(vectors);
    return found;
}

void JointTracker::onPluginCall(const CommandRow& row, const std::vector<Value>& args, uint32_t result) {
    const int kind = creationKind(row.name);
    const int id = static_cast<int32_t>(result);
    if (!ready_ || kind == 0 || id <= 0 || args.empty()) return;
    Joint joint;
    joint.id = id;
    joint.kind = kind;
    joint.child = args[0].i;
    joint.parent = args.size() > 1 ? args[1].i : 0;
    // The pivot is in register 1 and the pin in register 2; the up-vector's
    // pin is in register 1 and it has no pivot of its own.
    float pivot[3] = {0, 0, 0}, pin[3] = {0, 0, 0};
    const int pinRegister = kind == 5 ? 1 : 2;
    for (int axis = 0; axis < 3; ++axis) {
        if (kind != 5) pivot[axis] = vectorComponent(axis, 1);
        if (kind != 1) pin[axis] = vectorComponent(axis, pinRegister);
    }
    Pose pose;
    if (!bodyPoseKeepingRegisters(joint.child, pose)) return;
    // With the pivot set to the body's position, localPivot comes out as zero.
    if (kind == 5) std::memcpy(pivot, pose.m + 12, sizeof pivot);
    const float length = std::sqrt(pin[0] * pin[0] + pin[1] * pin[1] + pin[2] * pin[2]);
    // World to body: the rows are the body's axes, so the local coordinates
    // are the dot products with them.
    for (int axis = 0; axis < 3; ++axis) {
        const float* r = pose.m + axis * 4;
        // For an unturned body at (10, 0, 0), a pivot at (12, 0, 0) is stored as (2, 0, 0). This
        // holds as long as the axes are unit length and at right angles.
        joint.localPivot[axis] =
            (pivot[0] - pose.m[12]) * r[0] + (pivot[1] - pose.m[13]) * r[1] + (pivot[2] - pose.m[14]) * r[2];
        // A ball joint's pin is zero and has no direction; the test avoids a division by zero and
        // leaves localPin at zero.
        if (length > 0) joint.localPin[axis] = (pin[0] * r[0] + pin[1] * r[1] + pin[2] * r[2]) / length;
    }
    // A creation that returns an id already on record replaces the old joint, so there is one
    // record per id.
    for (Joint& existing : joints_) {
        if (existing.id == id) {
            existing = joint;
            return;
        }
    }
    joints_.push_back(joint);
}

std::vector<JointMark> JointTracker::marks() const {
    std::vector<JointMark> marks;
    for (const Joint& joint : joints_) {
        if (call(jointExist_, {static_cast<uint32_t>(joint.id)}) == 0) continue;
        Pose child, parent;
        if (!bodyPose(joint.child, child)) continue;
        JointMark mark;
        mark.kind = joint.kind;
        for (int axis = 0; axis < 3; ++axis) {
            mark.child[axis] = child.m[12 + axis];
            mark.pivot[axis] = child.m[12 + axis];
            for (int k = 0; k < 3; ++k) {
                // The reverse of the sum in onPluginCall. A local pivot of (2, 0, 0), with the
                // body now at (5, 5, 0) and its x axis along (0, 1, 0), gives (5, 7, 0).
                mark.pivot[axis] += joint.localPivot[k] * child.m[k * 4 + axis];
                mark.pin[axis] += joint.localPin[k] * child.m[k * 4 + axis];
            }
        }
        // A parent id of 0 or less stands for no parent, and a parent body that no longer exists
        // is treated the same way.
        mark.hasParent = joint.parent > 0 && bodyPose(joint.parent, parent);
        if (mark.hasParent) std::memcpy(mark.parent, parent.m + 12, sizeof mark.parent);
        marks.push_back(mark);
    }
    return marks;
}

}  // namespace kwzrun
