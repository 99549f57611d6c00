/*
 * Asks the engine function for a count, then calls it again to fill nine floats per face; a second
 * count that differs empties the result.
 */
#include "tree_faces.h"

#include "plugin_library.h"

namespace kwzrun {

std::vector<float> readTreeFaces() {
    using TreeFacesFunction = int (*)(float*, int);
    auto query = reinterpret_cast<TreeFacesFunction>(PluginLibrary::engineFunction("NewtonDebugTreeFaces"));
    std::vector<float> faces;
    if (query == nullptr) return faces;
    int count = query(nullptr, 0);
    if (count <= 0) return faces;
    faces.resize(9 * static_cast<size_t>(count));
    if (query(faces.data(), count) != count) faces.clear();
    return faces;
}

}  // namespace kwzrun
