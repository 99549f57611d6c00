#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kwzrun {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr size_t kMaxPathPoints = 2000;
constexpr double kCanvasWidth = 800.0, kCanvasHeight = 600.0, kMargin = 20.0;

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec normalised(Vec a) { return a * (1.0 / std::sqrt(dot(a, a))); }

// The view: looking 45 degrees to the right of +z and 30 degrees down, so x
// runs to the lower right, z to the upper right and y up (DBPro's
// left-handed axes).
struct View {
    Vec forward, right, up;
    View() {
        double yaw = 45.0 * kPi / 180.0, pitch = 30.0 * kPi / 180.0;
        forward = {std::cos(pitch) * std::sin(yaw), -std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
        right = {std::cos(yaw), 0.0, -std::sin(yaw)};
        up = {std::sin(pitch) * std::sin(yaw), std::cos(pitch), std::sin(pitch) * std::cos(yaw)};
    }
    double screenX(Vec p) const { return dot(p, right); }
    double screenY(Vec p) const { return -dot(p, up); }
    double depth(Vec p) const { return dot(p, forward); }
};

const Vec kLight = normalised({-0.4, 1.0, -0.6});

// The object's axes in world space for DBPro angles (degrees): rotation
// about x, then y, then z.
void objectAxes(const float angles[3], Vec axes[3]) {
    double ax = angles[0] * kPi / 180.0, ay = angles[1] * kPi / 180.0, az = angles[2] * kPi / 180.0;
    double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay), cz = std::cos(az),
           sz = std::sin(az);
    axes[0] = {cy * cz, cy * sz, -sy};
    axes[1] = {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy};
    axes[2] = {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy};
}

bool finite(const ObjectState& o) {
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(o.position[i]) || !std::isfinite(o.angles[i]) || !std::isfinite(o.size[i])) return false;
    }
    return true;
}

Vec positionOf(const ObjectState& o) { return {o.position[0], o.position[1], o.position[2]}; }

std::string colourText(unsigned rgb, double shade) {
    auto channel = [&](int shift) {
        return std::clamp(static_cast<int>(std::lround(((rgb >> shift) & 0xFF) * shade)), 0, 255);
    };
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(16), channel(8), channel(0));
    return text;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

struct Face {
    Vec corners[4];
    Vec normal;
};

std::vector<Face> boxFaces(const ObjectState& o) {
    Vec axes[3];
    objectAxes(o.angles, axes);
    Vec centre = positionOf(o);
    Vec half[3] = {axes[0] * (o.size[0] / 2.0), axes[1] * (o.size[1] / 2.0), axes[2] * (o.size[2] / 2.0)};
    std::vector<Face> faces;
    for (int axis = 0; axis < 3; ++axis) {
        const Vec& a = half[(axis + 1) % 3];
        const Vec& b = half[(axis + 2) % 3];
        for (double side : {-1.0, 1.0}) {
            Vec c = centre + half[axis] * side;
            Face f;
            f.normal = axes[axis] * side;
            f.corners[0] = c + a * -1.0 + b * -1.0;
            f.corners[1] = c + a + b * -1.0;
            f.corners[2] = c + a + b;
            f.corners[3] = c + a * -1.0 + b;
            faces.push_back(f);
        }
    }
    return faces;
}

// Screen bounds of everything drawn, for fitting the picture to the canvas.
struct Bounds {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool empty = true;
    void add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        if (empty) {
            minX = maxX = x;
            minY = maxY = y;
            empty = false;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
};

}  // namespace

void PictureRecorder::addFrame(const std::vector<ObjectState>& scene) {
    for (const ObjectState& o : scene) {
        if (!finite(o)) continue;
        Path& path = paths_[o.id];
        path.colour = o.colour;
        if (++path.skipped < path.stride && !path.points.empty()) continue;
        path.skipped = 0;
        path.points.push_back({o.position[0], o.position[1], o.position[2]});
        if (path.points.size() >= kMaxPathPoints) {
            std::vector<Point> halved;
            for (size_t i = 0; i < path.points.size(); i += 2) halved.push_back(path.points[i]);
            path.points.swap(halved);
            path.stride *= 2;
        }
    }
}

std::string PictureRecorder::render(const std::vector<ObjectState>& scene, int frame) const {
    const View view;
    std::vector<const ObjectState*> drawn;
    for (const ObjectState& o : scene) {
        if (finite(o)) drawn.push_back(&o);
    }
    Bounds bounds;
    for (const ObjectState* o : drawn) {
        if (o->kind == ShapeKind::Sphere) {
            Vec c = positionOf(*o);
            double r = o->size[0] / 2.0;
            bounds.add(view.screenX(c) - r, view.screenY(c) - r);
            bounds.add(view.screenX(c) + r, view.screenY(c) + r);
            continue;
        }
        for (const Face& f : boxFaces(*o)) {
            for (const Vec& p : f.corners) bounds.add(view.screenX(p), view.screenY(p));
        }
    }
    for (const auto& entry : paths_) {
        for (const Point& p : entry.second.points) bounds.add(view.screenX({p.x, p.y, p.z}), view.screenY({p.x, p.y, p.z}));
    }
    double spanX = std::max(bounds.maxX - bounds.minX, 1e-6), spanY = std::max(bounds.maxY - bounds.minY, 1e-6);
    double scale = std::min((kCanvasWidth - 2 * kMargin) / spanX, (kCanvasHeight - 2 * kMargin) / spanY);
    if (!std::isfinite(scale) || scale <= 0.0) scale = 1.0;
    double width = spanX * scale + 2 * kMargin, height = spanY * scale + 2 * kMargin;
    auto px = [&](Vec p) { return number((view.screenX(p) - bounds.minX) * scale + kMargin); };
    auto py = [&](Vec p) { return number((view.screenY(p) - bounds.minY) * scale + kMargin); };

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" +
                      number(height) + "\" viewBox=\"0 0 " + number(width) + " " + number(height) + "\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#f7f7f4\"/>\n";
    for (const auto& entry : paths_) {
        const Path& path = entry.second;
        if (path.points.size() < 2) continue;
        svg += "<polyline fill=\"none\" stroke=\"" + colourText(path.colour, 0.6) +
               "\" stroke-opacity=\"0.35\" stroke-width=\"1\" points=\"";
        for (const Point& p : path.points) svg += px({p.x, p.y, p.z}) + "," + py({p.x, p.y, p.z}) + " ";
        svg += "\"/>\n";
    }
    // Far objects first, so near ones cover them.
    std::stable_sort(drawn.begin(), drawn.end(), [&](const ObjectState* a, const ObjectState* b) {
        return view.depth(positionOf(*a)) > view.depth(positionOf(*b));
    });
    for (const ObjectState* o : drawn) {
        if (o->kind == ShapeKind::Sphere) {
            Vec c = positionOf(*o);
            svg += "<circle cx=\"" + px(c) + "\" cy=\"" + py(c) + "\" r=\"" + number(o->size[0] / 2.0 * scale) +
                   "\" fill=\"" + colourText(o->colour, 0.85) + "\" stroke=\"" + colourText(o->colour, 0.45) +
                   "\" stroke-width=\"1\"/>\n";
            continue;
        }
        std::vector<Face> faces = boxFaces(*o);
        std::stable_sort(faces.begin(), faces.end(), [&](const Face& a, const Face& b) {
            return view.depth(a.corners[0] + a.corners[2]) > view.depth(b.corners[0] + b.corners[2]);
        });
        for (const Face& f : faces) {
            if (dot(f.normal, view.forward) >= 0.0) continue;  // facing away
            double shade = 0.55 + 0.45 * std::max(0.0, dot(f.normal, kLight));
            svg += "<polygon fill=\"" + colourText(o->colour, shade) + "\" stroke=\"" + colourText(o->colour, 0.35) +
                   "\" stroke-width=\"0.7\" stroke-linejoin=\"round\" points=\"";
            for (const Vec& p : f.corners) svg += px(p) + "," + py(p) + " ";
            svg += "\"/>\n";
        }
    }
    svg += "<text x=\"8\" y=\"16\" font-family=\"sans-serif\" font-size=\"12\" fill=\"#555\">frame " +
           std::to_string(frame) + ", " + std::to_string(drawn.size()) + " objects</text>\n";
    svg += "</svg>\n";
    return svg;
}

bool writeTextFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace kwzrun
