// The --picture file: an SVG of the objects at the last frame in an
// orthographic three-quarter view (from the front left, above), boxes and
// spheres in their colours, the faces of the engine's static triangle
// meshes in grey behind them, each object's path as a faint line, and the
// joints with their pivots and pins.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "scene.h"

namespace kwzrun {

// A joint as the picture shows it: its pivot, its pin through the pivot, and
// lines to the centres of the bodies it joins.
struct JointMark {
    int kind = 0;  // 1 ball, 2 hinge, 3 slider, 4 corkscrew, 5 up-vector
    float pivot[3] = {0, 0, 0};
    float pin[3] = {0, 0, 0};    // unit length; zero for a ball
    float child[3] = {0, 0, 0};  // centre of the joined body
    bool hasParent = false;
    float parent[3] = {0, 0, 0};
};

class PictureRecorder {
public:
    // Remembers where every object is, for the paths.
    void addFrame(const std::vector<ObjectState>& scene);
    // The tree faces to draw (nine floats each, world space): the last
    // non-empty set given, so a world destroyed at the end still shows.
    void setTreeFaces(std::vector<float> faces);
    // The picture of scene (the objects as they stand at the end) with the
    // paths recorded so far and the joints.
    std::string render(const std::vector<ObjectState>& scene, int frame,
                       const std::vector<JointMark>& joints = {}) const;

    struct Point {
        float x, y, z;
    };

private:
    struct Path {
        std::vector<Point> points;
        unsigned colour = 0;
        int stride = 1;    // keep every stride-th frame, so long runs stay small
        int skipped = 0;
    };
    std::map<int, Path> paths_;
    std::vector<float> treeFaces_;
};

bool writeTextFile(const std::string& path, const std::string& text);

}  // namespace kwzrun
