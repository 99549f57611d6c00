/*
 * Builds the SVG text of a scene and writes text to a file. addFrame collects a thinned path for
 * each object id and setTreeFaces keeps the mesh faces; render combines both with the scene and
 * joints it is given, without changing the recorder. Rendering first gathers screen bounds to fix
 * one scale, then emits the elements in paint order, because SVG paints later elements over
 * earlier ones. Objects and joints with a value that is not finite are left out before either
 * step.
 */
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "projection.h"

namespace kwzrun {
namespace {

// A path that reaches this many points is halved, so between calls of addFrame it holds fewer.
constexpr size_t kMaxPathPoints = 2000;
constexpr double kCanvasWidth = 800.0, kCanvasHeight = 600.0, kMargin = 20.0;
// Half the length of a drawn pin, in world units.
constexpr double kPinHalfLength = 0.8;
// Most tree faces drawn, so a large terrain keeps the file small enough.
constexpr size_t kMaxTreeFaces = 20000;

Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Vec lightDirection() {
    Vec l{-0.4, 1.0, -0.6};
    return l * (1.0 / std::sqrt(dot(l, l)));
}

bool finite(const ObjectState& o) {
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(o.position[i]) || !std::isfinite(o.angles[i]) || !std::isfinite(o.size[i])) return false;
    }
    return true;
}

bool finite(const JointMark& j) {
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(j.pivot[i]) || !std::isfinite(j.pin[i]) || !std::isfinite(j.child[i]) ||
            !std::isfinite(j.parent[i]))
            return false;
    }
    return true;
}

// Takes the channels from 0xRRGGBB, scales each, rounds it and holds it to 0..255. For example
// 0xB4B4AA at shade 0.6 gives 180 * 0.6 = 108 and 170 * 0.6 = 102, so "#6c6c66".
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

// Screen bounds of everything drawn, for fitting the picture to the canvas.
struct Bounds {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    // True until the first point comes; without it the initial zeros would pull the origin into
    // the picture.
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
        // An id seen for the first time gets its path here. The path stays when its object leaves
        // the scene, so it is still drawn.
        Path& path = paths_[o.id];
        path.colour = o.colour;
        // With stride 4, three frames pass and the fourth is stored; an empty path takes its first
        // point at once.
        if (++path.skipped < path.stride && !path.points.empty()) continue;
        path.skipped = 0;
        path.points.push_back({o.position[0], o.position[1], o.position[2]});
        // At 2000 points every second one goes, leaving 1000, and the stride doubles to match the
        // wider spacing. Memory stays bounded while the path still covers the whole run.
        if (path.points.size() >= kMaxPathPoints) {
            std::vector<Point> halved;
            for (size_t i = 0; i < path.points.size(); i += 2) halved.push_back(path.points[i]);
            path.points.swap(halved);
            path.stride *= 2;
        }
    }
}

void PictureRecorder::setTreeFaces(std::vector<float> faces) {
    if (!faces.empty()) treeFaces_ = std::move(faces);
}

std::string PictureRecorder::render(const std::vector<ObjectState>& scene, int frame,
                                    const std::vector<JointMark>& joints) const {
    const View view;
    std::vector<Solid> solids;
    for (const ObjectState& o : scene) {
        if (finite(o)) solids.push_back(makeSolid(o, view));
    }
    Bounds bounds;
    for (const Solid& s : solids) {
        bounds.add(s.minX, s.minY);
        bounds.add(s.maxX, s.maxY);
    }
    auto toVec = [](const Point& p) { return Vec{p.x, p.y, p.z}; };
    size_t faceFloats = std::min(treeFaces_.size(), 9 * kMaxTreeFaces);
    auto corner = [&](size_t f, int k) {
        return Vec{treeFaces_[f + 3 * k], treeFaces_[f + 3 * k + 1], treeFaces_[f + 3 * k + 2]};
    };
    // Steps by corner, not by face, so the corners of faces later left out as turned away count
    // towards the bounds too.
    for (size_t f = 0; f < faceFloats; f += 3) {
        Vec p = corner(f, 0);
        bounds.add(view.screenX(p), view.screenY(p));
    }
    for (const auto& entry : paths_) {
        for (const Point& p : entry.second.points) bounds.add(view.screenX(toVec(p)), view.screenY(toVec(p)));
    }
    auto toWorld = [](const float* v) { return Vec{v[0], v[1], v[2]}; };
    std::vector<JointMark> shownJoints;
    for (const JointMark& j : joints) {
        if (finite(j)) shownJoints.push_back(j);
    }
    for (const JointMark& j : shownJoints) {
        const Vec pivot = toWorld(j.pivot), pin = toWorld(j.pin) * kPinHalfLength;
        for (Vec p : {pivot + pin, pivot - pin, toWorld(j.child)}) bounds.add(view.screenX(p), view.screenY(p));
    }
    // The floor of 1e-6 keeps the divisions below finite when the drawing is empty or a single
    // point.
    double spanX = std::max(bounds.maxX - bounds.minX, 1e-6), spanY = std::max(bounds.maxY - bounds.minY, 1e-6);
    // One scale for both axes keeps the proportions. A span of 10 by 4 allows 760 / 10 = 76 and
    // 560 / 4 = 140; the smaller wins, giving a picture 800 wide and 4 * 76 + 40 = 344 high.
    double scale = std::min((kCanvasWidth - 2 * kMargin) / spanX, (kCanvasHeight - 2 * kMargin) / spanY);
    if (!std::isfinite(scale) || scale <= 0.0) scale = 1.0;
    double width = spanX * scale + 2 * kMargin, height = spanY * scale + 2 * kMargin;
    // Maps a world point to canvas "x,y" text; the circle and line code below splits it at the
    // comma.
    auto point = [&](Vec p) {
        return number((view.screenX(p) - bounds.minX) * scale + kMargin) + "," +
               number((view.screenY(p) - bounds.minY) * scale + kMargin);
    };

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" +
                      number(height) + "\" viewBox=\"0 0 " + number(width) + " " + number(height) + "\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#f7f7f4\"/>\n";
    const Vec light = lightDirection();
    // Tree faces first, farthest first, in grey shaded by their normals;
    // faces turned away are left out, as on the boxes.
    std::vector<std::pair<double, size_t>> faceOrder;
    for (size_t f = 0; f + 9 <= faceFloats; f += 9) {
        Vec a = corner(f, 0), b = corner(f, 1), c = corner(f, 2);
        Vec n = cross(b - a, c - a);
        // A face with no area has a zero normal and is dropped here too, so the shading below does
        // not divide by zero.
        if (dot(n, view.forward) >= 0.0) continue;
        // Depth at the middle of the face, negated so that the ascending sort puts the largest
        // depth first; the offset breaks ties, which keeps the order repeatable.
        faceOrder.push_back({-view.depth((a + b + c) * (1.0 / 3.0)), f});
    }
    std::sort(faceOrder.begin(), faceOrder.end());
    for (const auto& entry : faceOrder) {
        Vec a = corner(entry.second, 0), b = corner(entry.second, 1), c = corner(entry.second, 2);
        Vec n = cross(b - a, c - a);
        // Runs from 0.55 for a face edge-on to the light or turned from it up to 1.0 for one
        // square to it.
        double shade = 0.55 + 0.45 * std::max(0.0, dot(n * (1.0 / std::sqrt(dot(n, n))), light));
        svg += "<polygon fill=\"" + colourText(0xB4B4AA, shade) + "\" stroke=\"" + colourText(0xB4B4AA, 0.6) +
               "\" stroke-width=\"0.4\" points=\"" + point(a) + " " + point(b) + " " + point(c) + "\"/>\n";
    }
    for (size_t index : drawOrder(solids, view)) {
        const Solid& s = solids[index];
        const unsigned colour = s.object->colour;
        if (s.sphere) {
            std::string centre = point(s.centre);
            size_t comma = centre.find(',');
            // Lit from the upper left, like the boxes' faces.
            std::string gradient = "sphere" + std::to_string(s.object->id);
            // SVG ids are shared by the whole document, so the object's id goes into the name to
            // give each sphere its own gradient.
            svg += "<radialGradient id=\"" + gradient + "\" cx=\"0.35\" cy=\"0.3\" r=\"0.75\"><stop offset=\"0\" stop-color=\"" +
                   colourText(colour, 1.0) + "\"/><stop offset=\"1\" stop-color=\"" + colourText(colour, 0.5) +
                   "\"/></radialGradient>\n";
            // An orthographic view does not shrink a sphere with distance, so the radius needs
            // only the common scale.
            svg += "<circle cx=\"" + centre.substr(0, comma) + "\" cy=\"" + centre.substr(comma + 1) + "\" r=\"" +
                   number(s.radius * scale) + "\" fill=\"url(#" + gradient + ")\" stroke=\"" + colourText(colour, 0.4) +
                   "\" stroke-width=\"0.7\"/>\n";
            continue;
        }
        for (const Face& f : s.faces) {
            if (dot(f.normal, view.forward) >= 0.0) continue;  // facing away
            double shade = 0.55 + 0.45 * std::max(0.0, dot(f.normal, light));
            svg += "<polygon fill=\"" + colourText(colour, shade) + "\" stroke=\"" + colourText(colour, 0.35) +
                   "\" stroke-width=\"0.7\" stroke-linejoin=\"round\" points=\"";
            for (const Vec& p : f.corners) svg += point(p) + " ";
            svg += "\"/>\n";
        }
    }
    // Paths last, faint, so that they show across the objects they pass.
    for (const auto& entry : paths_) {
        const Path& path = entry.second;
        if (path.points.size() < 2) continue;
        svg += "<polyline fill=\"none\" stroke=\"" + colourText(path.colour, 0.6) +
               "\" stroke-opacity=\"0.45\" stroke-width=\"1.2\" points=\"";
        for (const Point& p : path.points) svg += point(toVec(p)) + " ";
        svg += "\"/>\n";
    }
    // Joints over everything: a dashed line from each joined body's centre
    // to the pivot, the pin through the pivot, and the pivot as a ring.
    auto line = [&](Vec a, Vec b, const char* style) {
        std::string from = point(a), to = point(b);
        size_t fromComma = from.find(','), toComma = to.find(',');
        svg += "<line x1=\"" + from.substr(0, fromComma) + "\" y1=\"" + from.substr(fromComma + 1) + "\" x2=\"" +
               to.substr(0, toComma) + "\" y2=\"" + to.substr(toComma + 1) + "\" " + style + "/>\n";
    };
    for (const JointMark& j : shownJoints) {
        const Vec pivot = toWorld(j.pivot), pin = toWorld(j.pin) * kPinHalfLength;
        const char* link = "stroke=\"#333\" stroke-width=\"1\" stroke-dasharray=\"3,2\"";
        line(toWorld(j.child), pivot, link);
        if (j.hasParent) line(toWorld(j.parent), pivot, link);
        // A ball joint's pin is zero, and a line of no length with round caps would still paint a
        // dot.
        if (dot(pin, pin) > 0.0) {
            line(pivot - pin, pivot + pin, "class=\"pin\" stroke=\"#c0302a\" stroke-width=\"2.5\" stroke-linecap=\"round\"");
        }
        std::string centre = point(pivot);
        size_t comma = centre.find(',');
        svg += "<circle class=\"pivot\" cx=\"" + centre.substr(0, comma) + "\" cy=\"" + centre.substr(comma + 1) +
               "\" r=\"3.5\" fill=\"#ffffff\" stroke=\"#c0302a\" stroke-width=\"1.5\"/>\n";
    }
    // Counts what was drawn, so objects and joints left out for values that are not finite are
    // missing from it.
    svg += "<text x=\"8\" y=\"16\" font-family=\"sans-serif\" font-size=\"12\" fill=\"#555\">frame " +
           std::to_string(frame) + ", " + std::to_string(solids.size()) + " objects";
    if (!shownJoints.empty()) svg += ", " + std::to_string(shownJoints.size()) + " joints";
    svg += "</text>\n";
    svg += "</svg>\n";
    return svg;
}

// Binary mode keeps the line ends as given on Windows. The close comes first in the return so that
// it happens even after a short write, and its result counts because buffered data may fail only
// then.
bool writeTextFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace kwzrun
