// The joints a program makes, for the picture: each joint's pivot and pin
// are taken from the vector registers when it is made and carried along
// with its body, so that the picture can show them where the body now is.
// Everything is read through the plug-in's own commands; the registers the
// program uses are put back as they were after every look.
#pragma once

#include <vector>

#include "catalog.h"
#include "machine.h"
#include "picture.h"

namespace kwzrun {

class JointTracker : public PluginCallListener {
public:
    // Quiet when the plug-in lacks a command it needs.
    explicit JointTracker(const Catalog& catalog);

    void onPluginCall(const CommandRow& row, const std::vector<Value>& args, uint32_t result) override;

    // The joints that still exist, where they stand now. Leaves the
    // registers changed: for the end of a run.
    std::vector<JointMark> marks() const;

private:
    struct Pose {
        float m[16];  // rows: x, y and z axes, then the position
    };
    struct Joint {
        int id = 0;
        int kind = 0;
        int child = 0, parent = 0;
        float localPivot[3] = {0, 0, 0};  // in the child's frame
        float localPin[3] = {0, 0, 0};
    };

    uint32_t call(void* function, std::initializer_list<uint32_t> words) const;
    float vectorComponent(int axis, int index) const;
    // The body's matrix; false when the body check fails.
    bool bodyPose(int body, Pose& pose) const;
    // The body's matrix with both registers as they were.
    bool bodyPoseKeepingRegisters(int body, Pose& pose) const;

    void* getVector_[4] = {};  // KWZ_GetVector_X..W (register)
    void* setVector_ = nullptr;
    void* getMatrix_ = nullptr;
    void* setMatrix_ = nullptr;
    void* bodyGetMatrix_ = nullptr;
    void* bodyExist_ = nullptr;
    void* jointExist_ = nullptr;
    bool ready_ = false;
    std::vector<Joint> joints_;
};

}  // namespace kwzrun
