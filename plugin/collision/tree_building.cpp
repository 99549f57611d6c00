// Tree collisions built face by face, saved to files and loaded from them.
// A tree file holds exactly the bytes the engine writes, in order.
#include <cstdio>

#include "collision/collision_table.h"
#include "frame/frame.h"
#include "frame/world.h"
#include "math/registers.h"
#include "platform/platform.h"
#include "resources/commands.h"

using namespace kwz;

namespace {

// The engine calls this for each piece of a tree being saved; file is the stream handed to
// NewtonTreeCollisionSerialize, and each piece lands after the previous one.
void writeTreeChunk(void* file, const void* bytes, int size) {
    std::fwrite(bytes, static_cast<size_t>(size), 1, static_cast<FILE*>(file));
}

// Counterpart of writeTreeChunk: the stream position advances with each read, so pieces come back
// in the order they were written.
void readTreeChunk(void* file, void* buffer, int size) {
    std::fread(buffer, static_cast<size_t>(size), 1, static_cast<FILE*>(file));
}

// Does no check of its own; callers must pass checkTreeCollision first, or the index may lie
// outside the table.
NewtonCollision* treeOf(int collision) { return collisionTable[collision].newtonCollision; }

// The host hands an empty string as a null pointer.
const char* fileName(const char* filename) { return filename != nullptr ? filename : ""; }

}  // namespace

int KWZ_NewtonCreateTreeCollision() {
    if (!checkWorld()) return kFailedInt;
    return claimCollision(NewtonCreateTreeCollision(worldHandle, nullptr), CollisionKind::Tree);
}

// Opens the build; faces are added after this and before KWZ_NewtonTreeCollisionEndBuild.
void KWZ_NewtonTreeCollisionBeginBuild(int collision) {
    if (!checkTreeCollision(collision)) return;
    NewtonTreeCollisionBeginBuild(treeOf(collision));
}

void KWZ_NewtonTreeCollisionAddFace(int collision) {
    if (!checkTreeCollision(collision)) return;
    float vert[9];
    for (int r = 0; r < 3; ++r) {
        // Packs x, y and z of registers 1 to 3 without gaps: r = 1 reads register 2 and fills
        // vert[3] to vert[5].
        const Vector4& v = vectorRegister(r + 1);
        vert[3 * r + 0] = v.x;
        vert[3 * r + 1] = v.y;
        vert[3 * r + 2] = v.z;
    }
    // Three vertices, each 12 bytes after the last, which is three 4-byte floats.
    NewtonTreeCollisionAddFace(treeOf(collision), 3, vert, 12, 1);
}

void KWZ_NewtonTreeCollisionEndBuild(int collision, int optimize) {
    if (!checkTreeCollision(collision)) return;
    NewtonTreeCollisionEndBuild(treeOf(collision), optimize);
}

void KWZ_NewtonTreeCollisionSerialize(int collision, char* filename) {
    // Must precede the open: "wb" empties an existing file, and a wrong identifier should not cost
    // the user its contents.
    if (!checkTreeCollision(collision)) return;
    FILE* file = std::fopen(fileName(filename), "wb");
    if (file == nullptr) {
        platform::showErrorBox("File %s could not be created!", fileName(filename));
        return;
    }
    NewtonTreeCollisionSerialize(treeOf(collision), writeTreeChunk, file);
    std::fclose(file);
}

int KWZ_NewtonCreateTreeCollisionFromSerialization(char* filename) {
    // Opened before the world check, so a missing file is reported first and gives 0, while a
    // missing world gives -1.
    FILE* file = std::fopen(fileName(filename), "rb");
    if (file == nullptr) {
        platform::showErrorBox("File %s not found!", fileName(filename));
        return 0;
    }
    if (!checkWorld()) {
        // The stream is already open here, so this early exit has to close it as well.
        std::fclose(file);
        return kFailedInt;
    }
    NewtonCollision* tree = NewtonCreateTreeCollisionFromSerialization(worldHandle, nullptr, readTreeChunk, file);
    // Reading ends when the creation call returns, so one close here serves both the success and
    // the failure path.
    std::fclose(file);
    if (tree == nullptr) {
        platform::showErrorBox("File %s is not a tree collision file!", fileName(filename));
        return 0;
    }
    return claimCollision(tree, CollisionKind::Tree);
}
