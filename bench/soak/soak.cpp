// The soak: a mixed scene stepped for a long time through the plug-in's
// commands, as a game would run it, with bodies, joints and rag dolls made
// and destroyed as it goes. Boxes, spheres and compounds rain on a tree
// collision floor and on static posts; some float in a liquid, some carry a
// DBPro object, some are flung off the floor and leave the world; the oldest
// are destroyed once the scene is full, and every so often the level is
// reset with KWZ_NewtonDestroyAllBodies. Joints of every kind hold bodies to
// the world or to each other; the oldest are destroyed, or end with one of
// their bodies. Rag dolls are dropped, left to fall and destroyed. The floor
// is built face by face at every level; the first level's is saved to a file
// and the floor used is the one loaded from it.
//
//   kwz_soak [UPDATES] [REPORT_EVERY]      (defaults: 1000000 and 50000)
//
// At every report it checks the invariants and prints memory:
// - live bodies, joints, rag dolls and bones as the soak counts them, as the
//   engine counts them and as the plug-in's tables hold them (a rag doll's
//   bones are bodies of the body table, and their joints joints of the
//   engine, but not of the joint table);
// - no body with a NaN or infinity in its state, no engine contract violation;
// and memory: the heap in use (malloc's count) and the resident size.
// Exits 1 when an invariant broke.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "host/objects.h"
#include "native_loader.h"
#include "newton_debug.h"
#include "platform/linux_support.h"
#include "ragdoll_figure.h"

namespace {

using kwz_native::NativePlugin;
using kwz_native::Row;
using kwz_rows::floatOf;

constexpr int kTargetBodies = 150;        // the oldest go beyond this
constexpr int kSpawnEvery = 4;            // updates between two new bodies
constexpr int kLevelEvery = 100000;       // updates between level resets
constexpr int kFirstObject = 100;         // DBPro objects for bound bodies
constexpr int kObjectSlots = 400;
constexpr int kBodyTableSize = 4096;
constexpr int kJointTableSize = 4096;
constexpr int kRagDollTableSize = 4096;
constexpr int kBoneTableSize = 4095;

constexpr int kTargetJoints = 6;       // the oldest end beyond this
constexpr int kJointEvery = 20;        // updates between two new joints
constexpr int kRagDollEvery = 1500;    // updates between two new rag dolls
constexpr int kRagDollLife = 2400;     // updates a rag doll lives
constexpr int kFloorCells = 8;         // the floor is kFloorCells^2 squares
constexpr float kFloorSize = 40.0f;

int gViolations = 0;
void countViolation(const char*, const char*) { ++gViolations; }

struct Random {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float uniform(float low, float high) { return low + (high - low) * static_cast<float>(next() % 100000) / 100000.0f; }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

class Commands {
public:
    explicit Commands(const NativePlugin& plugin) : plugin_(plugin) {}

    template <typename... Args>
    uint32_t call(const char* name, Args... args) {
        const char letters[] = {kwz_rows::letterOf(args)..., '\0'};
        uint32_t words[] = {kwz_rows::wordOf(args)..., 0u};
        std::string key = std::string(name) + "%" + letters;
        auto it = rows_.find(key);
        if (it == rows_.end()) it = rows_.emplace(key, plugin_.find(name, letters)).first;
        if (it->second == nullptr) {
            std::fprintf(stderr, "kwz_soak: no row %s(%s)\n", name, letters);
            std::exit(2);
        }
        return NativePlugin::invoke(it->second->function, words, static_cast<int>(sizeof...(Args)));
    }
    int id(uint32_t word) const { return static_cast<int>(word); }

private:
    const NativePlugin& plugin_;
    std::map<std::string, const Row*> rows_;
};

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

long heapKiB() { return static_cast<long>(mallinfo2().uordblks / 1024); }

struct Body {
    int id;
    int object;  // 0: none
};

enum JointKind { kBall, kHinge, kSlider, kCorkscrew, kUpVector, kJointKinds };
const char* const kJointCommands[kJointKinds] = {"KWZ_NewtonConstraintCreateBall", "KWZ_NewtonConstraintCreateHinge",
                                                 "KWZ_NewtonConstraintCreateSlider",
                                                 "KWZ_NewtonConstraintCreateCorkscrew",
                                                 "KWZ_NewtonConstraintCreateUpVector"};
const char* const kJointNames[kJointKinds] = {"ball", "hinge", "slider", "corkscrew", "up-vector"};

struct Joint {
    int id;
    int body;
    int parent;  // 0: the world
};

struct RagDoll {
    int id;
    int bornAt;  // the update it was made in
    int bones;
};

// Made and destroyed of one kind of thing.
struct Tally {
    long made = 0, destroyed = 0;
    long live() const { return made - destroyed; }
};

class Soak {
public:
    Soak(Commands& kwz, std::string floorFile) : kwz_(kwz), floorFile_(std::move(floorFile)) {}

    void startLevel() {
        kwz_.call("KWZ_NewtonSetBodyLeaveWorldEvent", 1);
        buildFloor();
        for (int i = 0; i < 4; ++i) {
            makeStatic(kwz_.call("KWZ_NewtonCreateSphere", 1.5f), -10.0f + 6.5f * i, 0.5f, 4.0f);
        }
    }

    void update(int frame) {
        if (frame % kSpawnEvery == 0) spawn();
        if (static_cast<int>(bodies_.size()) > kTargetBodies) destroy(0);
        if (frame % 97 == 0 && !bodies_.empty()) fling(random_.below(static_cast<int>(bodies_.size())));
        if (frame % kJointEvery == 0) churnJoints();
        churnRagDolls(frame);
        kwz_.call("KWZ_NewtonUpdate", 1.0f / 60.0f);
        if (frame > 0 && frame % kLevelEvery == 0) resetLevel();
        // The test host logs every call the plug-in makes (the transform
        // callbacks move objects each update) and every object it was asked
        // to delete that did not exist (the destructor callback deletes
        // object 0 of bodies without one): not the plug-in's memory.
        if (frame % 60 == 0) {
            hostClearCalls();
            hostClearErrors();
            platform::clearErrorBoxTexts();
        }
    }

    // A body that left the world was destroyed by the engine and its entry
    // freed by the destructor callback; a new body may already have its
    // identifier.
    void forgetLeaver(int id) {
        for (size_t i = 0; i < bodies_.size(); ++i) {
            if (bodies_[i].id != id) continue;
            ++left_;
            forgetBody(i);
            return;
        }
    }

    // Bodies that left the world since the last look.
    void collectLeavers() {
        for (size_t i = 0; i < bodies_.size();) {
            if (kwz_.call("KWZ_BodyExist", bodies_[i].id) == 0) {
                ++left_;
                forgetBody(i);
            } else {
                ++i;
            }
        }
    }

    bool report(int frame, double seconds, long startHeap) {
        collectLeavers();
        long liveBones = std::accumulate(ragDolls_.begin(), ragDolls_.end(), 0L,
                                         [](long n, const RagDoll& r) { return n + r.bones; });
        long liveBodies = bodyTally_.live() + liveBones;
        // Every rag doll has one root; each other bone is joined to its parent.
        long engineJointsExpected = jointTally_.live() + liveBones - ragDollTally_.live();
        int engineBodies = NewtonDebugBodyCount();
        int engineJoints = NewtonDebugJointCount();
        int engineRagDolls = NewtonDebugRagDollCount();
        int engineBones = NewtonDebugRagDollBoneCount();
        int tableBodies = countTable("KWZ_BodyExist", kBodyTableSize);
        int tableJoints = countTable("KWZ_JointExist", kJointTableSize);
        int tableRagDolls = countTable("KWZ_RagDollExist", kRagDollTableSize);
        int tableBones = countTable("KWZ_RagDollBoneExist", kBoneTableSize);
        int nonFinite = NewtonDebugNonFiniteBodyCount();
        bool held = engineBodies == liveBodies && tableBodies == liveBodies && engineJoints == engineJointsExpected &&
                    tableJoints == jointTally_.live() && engineRagDolls == ragDollTally_.live() &&
                    tableRagDolls == ragDollTally_.live() && engineBones == liveBones && tableBones == liveBones &&
                    nonFinite == 0 && gViolations == 0;
        std::printf("%8d %5ld %5d %5d %8ld %8ld %5ld %3ld %3d %3d %2ld %2d %2d %3ld %3d %3d %4d %9ld %+8ld %8ld %8.3f  %s\n",
                    frame, liveBodies, engineBodies, tableBodies, bodyTally_.made, bodyTally_.destroyed, left_,
                    jointTally_.live(), engineJoints, tableJoints, ragDollTally_.live(), engineRagDolls, tableRagDolls,
                    liveBones, engineBones, tableBones, nonFinite + gViolations, heapKiB(), heapKiB() - startHeap,
                    residentKiB(), seconds * 1000.0, held ? "ok" : "BROKEN");
        std::fflush(stdout);
        return held;
    }

    void printTotals() const {
        std::printf("bodies:    %ld made, %ld destroyed (%ld left the world, %ld went with a level)\n", bodyTally_.made,
                    bodyTally_.destroyed, left_, withLevel_);
        std::printf("joints:    %ld made (", jointTally_.made);
        for (int kind = 0; kind < kJointKinds; ++kind) {
            std::printf("%s%ld %s", kind ? ", " : "", jointsByKind_[kind], kJointNames[kind]);
        }
        std::printf("; %ld to the world), %ld destroyed (%ld by KWZ_NewtonDestroyJoint, %ld with a body)\n",
                    jointsToWorld_, jointTally_.destroyed, jointsDestroyed_, jointTally_.destroyed - jointsDestroyed_);
        std::printf("rag dolls: %ld made, %ld destroyed; bones: %ld made, %ld destroyed\n", ragDollTally_.made,
                    ragDollTally_.destroyed, boneTally_.made, boneTally_.destroyed);
        std::printf("floors:    %ld tree collisions built face by face, %ld loaded from the file\n", floorsBuilt_,
                    floorsLoaded_);
    }

private:
    int countTable(const char* exist, int size) {
        int n = 0;
        for (int id = 1; id < size; ++id) n += static_cast<int>(kwz_.call(exist, id));
        return n;
    }

    void makeStatic(uint32_t collision, float x, float y, float z) {
        int body = kwz_.id(kwz_.call("KWZ_NewtonCreateBody", kwz_.id(collision)));
        kwz_.call("KWZ_NewtonReleaseCollision", kwz_.id(collision));
        kwz_.call("KWZ_NewtonBodySetDestructorCallback", body);
        kwz_.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, x, y, z);
        kwz_.call("KWZ_NewtonBodySetMatrix", body);
        ++bodyTally_.made;
        ++staticBodies_;
    }

    // The floor: a tree collision of kFloorCells^2 gently ridged squares,
    // two faces each, facing up, built face by face. The first level saves it
    // and stands on the tree loaded back from the file.
    void buildFloor() {
        auto height = [](int i, int j) { return 0.1f * static_cast<float>((3 * i + 5 * j) % 4); };
        auto corner = [&](int reg, int i, int j) {
            float step = kFloorSize / kFloorCells;
            kwz_.call("KWZ_SetVector", reg, -kFloorSize / 2 + step * i, height(i, j), -kFloorSize / 2 + step * j);
        };
        int tree = kwz_.id(kwz_.call("KWZ_NewtonCreateTreeCollision"));
        kwz_.call("KWZ_NewtonTreeCollisionBeginBuild", tree);
        for (int i = 0; i < kFloorCells; ++i) {
            for (int j = 0; j < kFloorCells; ++j) {
                corner(1, i, j), corner(2, i, j + 1), corner(3, i + 1, j + 1);
                kwz_.call("KWZ_NewtonTreeCollisionAddFace", tree);
                corner(1, i, j), corner(2, i + 1, j + 1), corner(3, i + 1, j);
                kwz_.call("KWZ_NewtonTreeCollisionAddFace", tree);
            }
        }
        kwz_.call("KWZ_NewtonTreeCollisionEndBuild", tree, 1);
        ++floorsBuilt_;
        if (floorsBuilt_ == 1) {
            kwz_.call("KWZ_NewtonTreeCollisionSerialize", tree, floorFile_.c_str());
            kwz_.call("KWZ_NewtonReleaseCollision", tree);
            tree = kwz_.id(kwz_.call("KWZ_NewtonCreateTreeCollisionFromSerialization", floorFile_.c_str()));
            std::remove(floorFile_.c_str());
            if (tree <= 0) {
                std::fprintf(stderr, "kwz_soak: the floor did not load from %s\n", floorFile_.c_str());
                std::exit(1);
            }
            ++floorsLoaded_;
        }
        makeStatic(static_cast<uint32_t>(tree), 0.0f, 0.0f, 0.0f);
    }

    uint32_t makeShape(int kind) {
        if (kind == 0) {
            return kwz_.call("KWZ_NewtonCreateBox", random_.uniform(0.4f, 1.5f), random_.uniform(0.4f, 1.5f),
                             random_.uniform(0.4f, 1.5f));
        }
        if (kind == 1) return kwz_.call("KWZ_NewtonCreateSphere", random_.uniform(0.3f, 0.8f));
        // A dumbbell: two spheres and a bar.
        int parts[3] = {kwz_.id(kwz_.call("KWZ_NewtonCreateSphere", 0.4f)),
                        kwz_.id(kwz_.call("KWZ_NewtonCreateSphere", 0.4f)),
                        kwz_.id(kwz_.call("KWZ_NewtonCreateBox", 1.6f, 0.2f, 0.2f))};
        kwz_.call("KWZ_StartCompoundCollision");
        for (int part : parts) kwz_.call("KWZ_AddCollisionToArray", part);
        uint32_t compound = kwz_.call("KWZ_NewtonCreateCompoundCollision");
        for (int part : parts) kwz_.call("KWZ_NewtonReleaseCollision", part);
        return compound;
    }

    void spawn() {
        int kind = random_.below(3);
        uint32_t collision = makeShape(kind);
        int body = kwz_.id(kwz_.call("KWZ_NewtonCreateBody", kwz_.id(collision)));
        kwz_.call("KWZ_NewtonReleaseCollision", kwz_.id(collision));
        if (body <= 0) {
            std::fprintf(stderr, "kwz_soak: no body made after %ld\n", bodyTally_.made);
            std::exit(1);
        }
        ++bodyTally_.made;
        forgetLeaver(body);
        kwz_.call("KWZ_NewtonBodySetDestructorCallback", body);
        kwz_.call("KWZ_SetVector", 0.5f, 0.5f, 0.5f);
        kwz_.call("KWZ_NewtonBodySetMassMatrix", body, random_.uniform(0.5f, 5.0f));
        kwz_.call("KWZ_NewtonBodySetForceAndTorqueCallback", body);
        kwz_.call("KWZ_BuildMatrix", random_.uniform(0, 90), random_.uniform(0, 90), 0.0f, random_.uniform(-15, 15),
                  random_.uniform(4, 14), random_.uniform(-15, 15));
        kwz_.call("KWZ_NewtonBodySetMatrix", body);
        kwz_.call("KWZ_SetVector", random_.uniform(-2, 2), 0.0f, random_.uniform(-2, 2));
        kwz_.call("KWZ_NewtonBodySetVelocity", body);
        if (random_.below(5) == 0) {
            // Floats in a pool whose surface is y = 1.
            kwz_.call("KWZ_SetVector", 0.0f, 1.0f, 0.0f, -1.0f);
            kwz_.call("KWZ_BodySetBuoyancyPlane", body);
            kwz_.call("KWZ_SetVector", 0.0f, -9.8f, 0.0f);
            kwz_.call("KWZ_BodySetLiquid", body, 0.8f, 0.5f, 0.5f);
            kwz_.call("KWZ_BodySetBuoyancy", body, 2);
        }
        Body entry{body, 0};
        if (random_.below(4) == 0) {
            entry.object = kFirstObject + nextObject_++ % kObjectSlots;
            if (hostObjectExists(entry.object) == 0) {
                hostMakeObjectBox(entry.object, 1.0f, 1.0f, 1.0f);
                kwz_.call("KWZ_BodySetDBProData", body, entry.object);
                kwz_.call("KWZ_NewtonBodySetTransformCallback", body);
            } else {
                entry.object = 0;
            }
        }
        bodies_.push_back(entry);
    }

    void destroy(size_t index) {
        kwz_.call("KWZ_NewtonDestroyBody", bodies_[index].id);
        forgetBody(index);
    }

    // A body is gone, by the soak's hand or the engine's: its joints ended
    // with it, and their entries were freed by the joint destructor.
    void forgetBody(size_t index) {
        int id = bodies_[index].id;
        ++bodyTally_.destroyed;
        bodies_.erase(bodies_.begin() + static_cast<long>(index));
        for (size_t j = 0; j < joints_.size();) {
            if (joints_[j].body == id || joints_[j].parent == id) {
                ++jointTally_.destroyed;
                joints_.erase(joints_.begin() + static_cast<long>(j));
            } else {
                ++j;
            }
        }
    }

    // Thrown hard sideways: it slides off the floor and leaves the world.
    void fling(size_t index) {
        kwz_.call("KWZ_SetVector", random_.uniform(-60, 60), 5.0f, random_.uniform(-60, 60));
        kwz_.call("KWZ_NewtonBodySetVelocity", bodies_[index].id);
    }

    // A new joint of the next kind on a random body, at its origin, to the
    // world or to another random body; beyond kTargetJoints the oldest ends,
    // by KWZ_NewtonDestroyJoint or by destroying its body.
    void churnJoints() {
        collectLeavers();
        if (bodies_.size() < 2) return;
        int kind = static_cast<int>(jointTally_.made % kJointKinds);
        int body = bodies_[static_cast<size_t>(random_.below(static_cast<int>(bodies_.size())))].id;
        int parent = 0;
        if (kind != kUpVector && random_.below(2) == 0) {
            parent = bodies_[static_cast<size_t>(random_.below(static_cast<int>(bodies_.size())))].id;
            if (parent == body) parent = 0;
        }
        kwz_.call("KWZ_NewtonBodyGetMatrix", body);
        kwz_.call("KWZ_GetMatrix");
        float x = floatOf(kwz_.call("KWZ_GetVector_X", 4)), y = floatOf(kwz_.call("KWZ_GetVector_Y", 4)),
              z = floatOf(kwz_.call("KWZ_GetVector_Z", 4));
        int joint;
        if (kind == kUpVector) {
            kwz_.call("KWZ_SetVector", 1, 0.0f, 1.0f, 0.0f);
            joint = kwz_.id(kwz_.call(kJointCommands[kind], body));
        } else {
            kwz_.call("KWZ_SetVector", 1, x, y, z);
            kwz_.call("KWZ_SetVector", 2, random_.uniform(-1, 1), 1.0f, random_.uniform(-1, 1));
            joint = kwz_.id(kwz_.call(kJointCommands[kind], body, parent));
        }
        if (joint <= 0) {
            std::fprintf(stderr, "kwz_soak: no joint made after %ld\n", jointTally_.made);
            std::exit(1);
        }
        ++jointTally_.made;
        ++jointsByKind_[kind];
        if (parent == 0) ++jointsToWorld_;
        joints_.push_back({joint, body, parent});
        if (static_cast<int>(joints_.size()) <= kTargetJoints) return;
        const Joint oldest = joints_.front();
        if (random_.below(2) == 0) {
            kwz_.call("KWZ_NewtonDestroyJoint", oldest.id);
            ++jointTally_.destroyed;
            ++jointsDestroyed_;
            joints_.erase(joints_.begin());
            return;
        }
        for (size_t i = 0; i < bodies_.size(); ++i) {
            if (bodies_[i].id != oldest.body) continue;
            destroy(i);
            return;
        }
    }

    // A figure of ragdoll_figure.h dropped every kRagDollEvery updates, turned
    // at random, over the floor; each falls, comes to rest and is destroyed
    // after kRagDollLife updates. One in two drives a DBPro object.
    void churnRagDolls(int frame) {
        if (!ragDolls_.empty() && frame - ragDolls_.front().bornAt >= kRagDollLife) {
            const RagDoll& oldest = ragDolls_.front();
            kwz_.call("KWZ_NewtonDestroyRagDoll", oldest.id);
            ++ragDollTally_.destroyed;
            boneTally_.destroyed += oldest.bones;
            ragDolls_.erase(ragDolls_.begin());
        }
        if (frame % kRagDollEvery != 0) return;
        int doll = kwz_.id(kwz_.call("KWZ_NewtonCreateRagDoll"));
        if (doll <= 0) {
            std::fprintf(stderr, "kwz_soak: no rag doll made after %ld\n", ragDollTally_.made);
            std::exit(1);
        }
        int bones[figure::kBoneCount];
        kwz_.call("KWZ_NewtonRagDollBegin", doll);
        for (int i = 0; i < figure::kBoneCount; ++i) {
            const figure::BoneLayout& b = figure::kBones[i];
            if (b.parent < 0) {
                kwz_.call("KWZ_BuildMatrix", 0.0f, random_.uniform(0, 360), 0.0f, random_.uniform(-12, 12),
                          random_.uniform(3, 8), random_.uniform(-12, 12));
            } else {
                kwz_.call("KWZ_BuildMatrix", b.ax, b.ay, b.az, b.x, b.y, b.z);
            }
            kwz_.call("KWZ_SetVector", b.length, b.height, b.depth);
            bones[i] = kwz_.id(kwz_.call("KWZ_NewtonRagDollAddBone", doll, b.parent < 0 ? 0 : bones[b.parent], b.mass));
        }
        kwz_.call("KWZ_NewtonRagDollEnd", doll);
        kwz_.call("KWZ_SetVector", 1, 1.0f, 0.0f, 0.0f);
        kwz_.call("KWZ_SetVector", 2, 0.0f, 1.0f, 0.0f);
        for (int i = 0; i < figure::kBoneCount; ++i) {
            const figure::BoneLayout& b = figure::kBones[i];
            if (b.parent >= 0) kwz_.call("KWZ_NewtonRagDollBoneSetLimits", bones[i], 0.0f, b.cone, b.twist);
        }
        kwz_.call("KWZ_NewtonRagDollSetForceAndTorqueCallback", doll);
        if (ragDollTally_.made % 2 == 0) {
            int object = kFirstObject + kObjectSlots + static_cast<int>(ragDollTally_.made / 2 % 4);
            if (hostObjectExists(object) == 0) hostMakeObjectBox(object, 0.3f, 0.2f, 0.3f);
            kwz_.call("KWZ_RagDollBoneSetDBProData", bones[0], object, 0);
            kwz_.call("KWZ_NewtonRagDollSetTransformCallback", doll);
        }
        if (std::count(bones, bones + figure::kBoneCount, 0) > 0) {
            std::fprintf(stderr, "kwz_soak: a bone was not added after %ld\n", boneTally_.made);
            std::exit(1);
        }
        // A bone's body may take the identifier of a body that left the world.
        for (int bone : bones) forgetLeaver(kwz_.id(kwz_.call("KWZ_RagDollBoneGetBody", bone)));
        ++ragDollTally_.made;
        boneTally_.made += figure::kBoneCount;
        ragDolls_.push_back({doll, frame, figure::kBoneCount});
    }

    // The bodies go, and the joints with them; the rag dolls stay.
    void resetLevel() {
        collectLeavers();
        kwz_.call("KWZ_NewtonDestroyAllBodies");
        withLevel_ += static_cast<long>(bodies_.size()) + staticBodies_;
        while (!bodies_.empty()) forgetBody(bodies_.size() - 1);
        bodyTally_.destroyed += staticBodies_;
        staticBodies_ = 0;
        startLevel();
    }

    Commands& kwz_;
    std::string floorFile_;
    Random random_{20261222u};
    std::vector<Body> bodies_;
    std::vector<Joint> joints_;
    std::vector<RagDoll> ragDolls_;
    Tally bodyTally_, jointTally_, ragDollTally_, boneTally_;
    long left_ = 0, withLevel_ = 0;
    long jointsByKind_[kJointKinds] = {};
    long jointsToWorld_ = 0, jointsDestroyed_ = 0;
    long floorsBuilt_ = 0, floorsLoaded_ = 0;
    int staticBodies_ = 0;
    int nextObject_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int updates = argc > 1 ? std::atoi(argv[1]) : 1000000;
    int every = argc > 2 ? std::atoi(argv[2]) : 50000;
    if (updates <= 0 || every <= 0) {
        std::fprintf(stderr, "usage: kwz_soak [UPDATES] [REPORT_EVERY]\n");
        return 2;
    }
    platform::setErrorBoxEcho(false);
    hostInstall();
    hostReset();
    NativePlugin plugin;
    if (!plugin.load(KWZ_PLUGIN_PATH)) {
        std::fprintf(stderr, "kwz_soak: cannot load %s: %s\n", KWZ_PLUGIN_PATH, plugin.error().c_str());
        return 2;
    }
    NewtonSetViolationHook(countViolation);
    Commands kwz(plugin);
    kwz.call("KWZ_NewtonCreate");
    Soak soak(kwz, "/tmp/kwz_soak_floor_" + std::to_string(getpid()) + ".tree");
    soak.startLevel();

    // Each count as the soak keeps it, as the engine has it and as the
    // plug-in's table holds it; "bad" counts non-finite bodies and violations.
    std::printf("%8s %17s %23s %11s %8s %11s %4s %9s %8s %8s %8s\n", "", "bodies", "", "joints", "dolls", "bones", "",
                "heap", "", "", "");
    std::printf("%8s %5s %5s %5s %8s %8s %5s %3s %3s %3s %2s %2s %2s %3s %3s %3s %4s %9s %8s %8s %8s\n", "update",
                "soak", "eng", "table", "made", "destroyd", "left", "s", "e", "t", "s", "e", "t", "s", "e", "t", "bad",
                "KiB", "vs first", "rss KiB", "ms/upd");
    bool held = true;
    long firstHeap = 0;
    auto total = std::chrono::steady_clock::now();
    auto interval = total;
    for (int frame = 1; frame <= updates; ++frame) {
        soak.update(frame);
        if (frame % every == 0 || frame == updates) {
            auto now = std::chrono::steady_clock::now();
            double perUpdate = std::chrono::duration<double>(now - interval).count() / every;
            if (firstHeap == 0) firstHeap = heapKiB();
            held = soak.report(frame, perUpdate, firstHeap) && held;
            interval = std::chrono::steady_clock::now();
        }
    }
    soak.printTotals();
    kwz.call("KWZ_NewtonDestroy");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - total).count();
    bool worldsGone = NewtonDebugWorldCount() == 0;
    std::printf("%d updates in %.0f s; invariants %s; worlds left after KWZ_NewtonDestroy: %d\n", updates, seconds,
                held ? "held at every report" : "BROKEN", NewtonDebugWorldCount());
    return held && worldsGone ? 0 : 1;
}
