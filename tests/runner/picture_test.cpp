// The picture: painting order and what is drawn for each kind of object.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "picture.h"
#include "projection.h"

namespace {

using kwzrun::ObjectState;
using kwzrun::ShapeKind;

ObjectState object(int id, ShapeKind kind, std::initializer_list<float> size, std::initializer_list<float> at,
                   std::initializer_list<float> angles = {0, 0, 0}) {
    ObjectState o;
    o.id = id;
    o.kind = kind;
    std::copy(size.begin(), size.end(), o.size);
    std::copy(at.begin(), at.end(), o.position);
    std::copy(angles.begin(), angles.end(), o.angles);
    o.colour = 0xFF808080u;
    return o;
}

std::vector<int> paintedIds(const std::vector<ObjectState>& scene) {
    kwzrun::View view;
    std::vector<kwzrun::Solid> solids;
    for (const ObjectState& o : scene) solids.push_back(kwzrun::makeSolid(o, view));
    std::vector<int> ids;
    for (size_t i : kwzrun::drawOrder(solids, view)) ids.push_back(scene[i].id);
    return ids;
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(DrawOrderTest, AFloorIsPaintedBeforeWhatStandsOnIt) {
    // The far sphere is behind the floor's centre, which is where ordering by
    // centres alone would go wrong.
    std::vector<ObjectState> scene = {
        object(2, ShapeKind::Sphere, {2, 2, 2}, {0, 1, 3}),
        object(1, ShapeKind::Box, {40, 1, 40}, {0, -0.5f, 0}),
        object(3, ShapeKind::Sphere, {2, 2, 2}, {0, 1, -3}),
    };
    EXPECT_EQ(paintedIds(scene), (std::vector<int>{1, 2, 3}));
}

TEST(DrawOrderTest, AWallBehindABoxIsPaintedFirstAndOneInFrontLast) {
    std::vector<ObjectState> scene = {
        object(1, ShapeKind::Box, {2, 2, 2}, {0, 1, 0}),
        object(2, ShapeKind::Box, {20, 10, 1}, {0, 5, 5}),    // behind: larger z is farther away
        object(3, ShapeKind::Box, {20, 10, 1}, {0, 5, -5}),   // in front
    };
    EXPECT_EQ(paintedIds(scene), (std::vector<int>{2, 1, 3}));
}

TEST(PictureTest, DrawsTheFacesThatFaceTheViewerSpheresAndPaths) {
    kwzrun::PictureRecorder picture;
    ObjectState box = object(1, ShapeKind::Box, {2, 2, 2}, {0, 5, 0});
    ObjectState turned = object(2, ShapeKind::Box, {1, 3, 1}, {4, 0, 0}, {30, 45, 60});
    ObjectState ball = object(3, ShapeKind::Sphere, {2, 2, 2}, {-4, 1, 0});
    picture.addFrame({box, turned, ball});
    box.position[1] = 1;
    picture.addFrame({box, turned, ball});
    std::string svg = picture.render({box, turned, ball}, 2);
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    // From any direction a box shows three of its faces.
    EXPECT_EQ(count(svg, "<polygon"), 6u);
    EXPECT_EQ(count(svg, "<circle"), 1u);
    // Every object leaves a path, however short.
    EXPECT_EQ(count(svg, "<polyline"), 3u);
    EXPECT_NE(svg.find("frame 2, 3 objects"), std::string::npos);
}

TEST(PictureTest, ObjectsWithoutAFinitePlaceAreLeftOut) {
    kwzrun::PictureRecorder picture;
    ObjectState lost = object(1, ShapeKind::Box, {1, 1, 1}, {std::numeric_limits<float>::quiet_NaN(), 0, 0});
    ObjectState far = object(2, ShapeKind::Sphere, {1, 1, 1}, {std::numeric_limits<float>::infinity(), 0, 0});
    picture.addFrame({lost, far});
    std::string svg = picture.render({lost, far}, 1);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    EXPECT_NE(svg.find("frame 1, 0 objects"), std::string::npos);
}

// A hinge shows its pivot, its pin and lines to both bodies; a ball has no
// pin; a joint whose body was lost to NaN is left out.
TEST(PictureTest, DrawsEachJointsPivotPinAndBodies) {
    kwzrun::PictureRecorder picture;
    ObjectState door = object(1, ShapeKind::Box, {2, 2, 0.2f}, {1, 0, 0});
    kwzrun::JointMark hinge;
    hinge.kind = 2;
    hinge.pivot[0] = 0.1f;
    hinge.pin[1] = 1;
    hinge.child[0] = 1;
    hinge.hasParent = true;
    kwzrun::JointMark ball;
    ball.kind = 1;
    ball.pivot[1] = 3;
    kwzrun::JointMark lost = ball;
    lost.pivot[0] = std::numeric_limits<float>::quiet_NaN();
    std::string svg = picture.render({door}, 1, {hinge, ball, lost});
    EXPECT_EQ(count(svg, "class=\"pivot\""), 2u);
    EXPECT_EQ(count(svg, "class=\"pin\""), 1u);
    EXPECT_EQ(count(svg, "stroke-dasharray"), 3u) << "hinge to door and post, ball to its body";
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_NE(svg.find("frame 1, 1 objects, 2 joints"), std::string::npos);
}

// Tree faces: those facing the viewer drawn, those turned away not, and
// the last set given kept when an empty one follows (a destroyed world).
TEST(PictureTest, DrawsTheTreeFacesThatFaceTheViewer) {
    kwzrun::PictureRecorder picture;
    ObjectState box = object(1, ShapeKind::Box, {1, 1, 1}, {0, 0.5f, 0});
    // Two triangles of a floor facing up, and one facing down.
    picture.setTreeFaces({0, 0, 0, 0, 0, 4, 4, 0, 4, 0, 0, 0, 4, 0, 4, 4, 0, 0, 0, -1, 0, 4, -1, 0, 0, -1, 4});
    picture.setTreeFaces({});
    picture.addFrame({box});
    std::string svg = picture.render({box}, 1);
    EXPECT_EQ(count(svg, "<polygon"), 3u + 2u);
    EXPECT_EQ(count(svg, "stroke-width=\"0.4\""), 2u);
}

}  // namespace
