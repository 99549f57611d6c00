// The state of the 3D-object library shared by its source files: objects
// with their limbs' geometry, meshes, the checklist, and the call and error
// logs that every library of the host writes into.
#pragma once

#include <map>
#include <vector>

#include "host/objects.h"

namespace host {

struct Angles {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// One limb: its rotation and its geometry, a plain triangle list of
// positions (x, y, z per vertex) in the object's frame.
struct Limb {
    Angles angles;
    std::vector<float> positions;
};

struct Object {
    int kind = HOST_OBJECT_OTHER;
    float size[3] = {1.0f, 1.0f, 1.0f};
    unsigned color = 0xFFFFFFu;
    float position[3] = {0.0f, 0.0f, 0.0f};
    Angles angles;
    unsigned vertexFormat = HOST_FORMAT_STANDARD;
    std::vector<Limb> limbs = std::vector<Limb>(1);
};

// A mesh keeps the vertex format of the object it was made from.
struct Mesh {
    unsigned vertexFormat = HOST_FORMAT_STANDARD;
    std::vector<float> positions;
};

std::map<int, Object>& objects();
std::map<int, Mesh>& meshes();
Object* findObject(int id);
// Number of entries the last checklist command listed.
int& checklistQuantity();

// The box and sphere meshes of the make commands; sizes are full lengths.
std::vector<float> boxTriangles(float width, float height, float depth);
std::vector<float> sphereTriangles(float diameter);

}  // namespace host

// Called across the host's libraries (exported by the 3D-object library).
extern "C" {
void hostLogCall(const char* decoratedName);
void hostLogError(const char* what, int number);
// Hooks that hostReset runs, so every library clears its own state.
void hostAddResetHook(void (*hook)(void));
// The geometry of a mesh: 0 when it does not exist, else 1 with its vertex
// format, vertex count and positions (valid until the mesh changes).
int hostMeshVertices(int mesh, unsigned* vertexFormat, int* vertexCount, const float** positions);
int hostChecklistCount(void);
}
