/*
 * Copies the host's objects into plain ObjectState values, walking their numbers from
 * hostNextObject(0) until it returns 0.
 */
#include "scene.h"

#include "host/objects.h"

namespace kwzrun {

std::vector<ObjectState> readScene() {
    std::vector<ObjectState> scene;
    for (int id = hostNextObject(0); id != 0; id = hostNextObject(id)) {
        ObjectState o;
        o.id = id;
        switch (hostObjectKind(id)) {
            case HOST_OBJECT_BOX: o.kind = ShapeKind::Box; break;
            case HOST_OBJECT_SPHERE: o.kind = ShapeKind::Sphere; break;
            // Other shapes are kept rather than skipped; makeSolid builds six faces for them as
            // for a box.
            default: o.kind = ShapeKind::Other; break;
        }
        hostObjectSize(id, o.size);
        o.colour = hostObjectColor(id);
        hostObjectPosition(id, o.position);
        hostObjectAngles(id, o.angles);
        scene.push_back(o);
    }
    return scene;
}

}  // namespace kwzrun
