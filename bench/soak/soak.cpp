// The soak: a mixed scene stepped for a long time through the plug-in's
// commands, as a game would run it, with bodies made and destroyed as it
// goes. Boxes, spheres and compounds rain on a floor and on static posts;
// some float in a liquid, some carry a DBPro object, some are flung off the
// floor and leave the world; the oldest are destroyed once the scene is full,
// and every so often the level is reset with KWZ_NewtonDestroyAllBodies.
//
//   kwz_soak [UPDATES] [REPORT_EVERY]      (defaults: 1000000 and 50000)
//
// At every report it checks the invariants and prints memory:
// - live bodies = made - destroyed, counted three ways: by the soak, by the
//   engine and by the plug-in's body table;
// - no body with a NaN or infinity in its state, no engine contract violation;
// and memory: the heap in use (malloc's count) and the resident size.
// Exits 1 when an invariant broke.
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/objects.h"
#include "native_loader.h"
#include "newton_debug.h"
#include "platform/linux_support.h"

namespace {

using kwz_native::NativePlugin;
using kwz_native::Row;
using kwz_rows::bitsOf;

constexpr int kTargetBodies = 150;        // the oldest go beyond this
constexpr int kSpawnEvery = 4;            // updates between two new bodies
constexpr int kLevelEvery = 100000;       // updates between level resets
constexpr int kFirstObject = 100;         // DBPro objects for bound bodies
constexpr int kObjectSlots = 400;
constexpr int kBodyTableSize = 4096;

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

class Soak {
public:
    explicit Soak(Commands& kwz) : kwz_(kwz) {}

    void startLevel() {
        kwz_.call("KWZ_NewtonSetBodyLeaveWorldEvent", 1);
        makeStatic(kwz_.call("KWZ_NewtonCreateBox", 40.0f, 1.0f, 40.0f), 0.0f, -0.5f, 0.0f);
        for (int i = 0; i < 4; ++i) {
            makeStatic(kwz_.call("KWZ_NewtonCreateSphere", 1.5f), -10.0f + 6.5f * i, 0.5f, 4.0f);
        }
    }

    void update(int frame) {
        if (frame % kSpawnEvery == 0) spawn();
        if (static_cast<int>(bodies_.size()) > kTargetBodies) destroy(0);
        if (frame % 97 == 0 && !bodies_.empty()) fling(random_.below(static_cast<int>(bodies_.size())));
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
            ++destroyed_;
            bodies_.erase(bodies_.begin() + static_cast<long>(i));
            return;
        }
    }

    // Bodies that left the world since the last look.
    void collectLeavers() {
        for (size_t i = 0; i < bodies_.size();) {
            if (kwz_.call("KWZ_BodyExist", bodies_[i].id) == 0) {
                ++left_;
                ++destroyed_;
                bodies_.erase(bodies_.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }

    bool report(int frame, double seconds, long startHeap) {
        collectLeavers();
        int engineBodies = NewtonDebugBodyCount();
        int tableBodies = 0;
        for (int id = 1; id < kBodyTableSize; ++id) tableBodies += static_cast<int>(kwz_.call("KWZ_BodyExist", id));
        int nonFinite = NewtonDebugNonFiniteBodyCount();
        long live = made_ - destroyed_;
        bool held = engineBodies == live && tableBodies == live && nonFinite == 0 && gViolations == 0;
        std::printf("%8d %6ld %8ld %8ld %6ld %9ld %+9ld %8ld %6d %6d %5d %9.3f  %s\n", frame, live, made_, destroyed_, left_,
                    heapKiB(), heapKiB() - startHeap, residentKiB(), engineBodies, tableBodies, nonFinite,
                    seconds * 1000.0, held ? "ok" : "BROKEN");
        std::fflush(stdout);
        return held;
    }

private:
    void makeStatic(uint32_t collision, float x, float y, float z) {
        int body = kwz_.id(kwz_.call("KWZ_NewtonCreateBody", kwz_.id(collision)));
        kwz_.call("KWZ_NewtonReleaseCollision", kwz_.id(collision));
        kwz_.call("KWZ_NewtonBodySetDestructorCallback", body);
        kwz_.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, x, y, z);
        kwz_.call("KWZ_NewtonBodySetMatrix", body);
        ++made_;
        ++staticBodies_;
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
            std::fprintf(stderr, "kwz_soak: no body made after %ld\n", made_);
            std::exit(1);
        }
        ++made_;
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

    void destroy(int index) {
        kwz_.call("KWZ_NewtonDestroyBody", bodies_[index].id);
        ++destroyed_;
        bodies_.erase(bodies_.begin() + index);
    }

    // Thrown hard sideways: it slides off the floor and leaves the world.
    void fling(int index) {
        kwz_.call("KWZ_SetVector", random_.uniform(-60, 60), 5.0f, random_.uniform(-60, 60));
        kwz_.call("KWZ_NewtonBodySetVelocity", bodies_[index].id);
    }

    void resetLevel() {
        collectLeavers();
        kwz_.call("KWZ_NewtonDestroyAllBodies");
        destroyed_ += static_cast<long>(bodies_.size()) + staticBodies_;
        bodies_.clear();
        staticBodies_ = 0;
        startLevel();
    }

    Commands& kwz_;
    Random random_{20261222u};
    std::vector<Body> bodies_;
    long made_ = 0, destroyed_ = 0, left_ = 0;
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
    Soak soak(kwz);
    soak.startLevel();

    std::printf("%8s %6s %8s %8s %6s %9s %9s %8s %6s %6s %5s %9s\n", "update", "live", "made", "destroyd", "left",
                "heap KiB", "vs first", "rss KiB", "engine", "table", "NaN", "ms/update");
    std::printf("%8d %6d %8s %8s %6s %9ld %9s %8ld\n", 0, 5, "", "", "", heapKiB(), "", residentKiB());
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
    kwz.call("KWZ_NewtonDestroy");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - total).count();
    bool worldsGone = NewtonDebugWorldCount() == 0;
    std::printf("%d updates in %.0f s; invariants %s; worlds left after KWZ_NewtonDestroy: %d\n", updates, seconds,
                held ? "held at every report" : "BROKEN", NewtonDebugWorldCount());
    return held && worldsGone ? 0 : 1;
}
