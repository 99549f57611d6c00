// Tree collisions: from a whole DBPro object or its limbs (host numbers,
// faces in order, temporaries deleted), built face by face, saved and
// loaded; the commands refuse collisions that are not trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/objects.h"
#include "newton_debug.h"
#include "plugin_harness.h"
#include "scene.h"
#include "scratch.h"

using namespace kwz_test;

namespace {

// Calls the plug-in's commands by name and checks the results from three sides: the calls and
// floats the test host recorded, the text of the error boxes, and rays cast at the finished tree.
// A tree comes from a host object, from faces added one at a time, or from a saved file, and a ray
// reaches it through a body made for the cast. Host state and error boxes live outside the
// fixture, so it resets them around each test and creates a new world. Checks on returned numbers
// rely on that world counting collisions from 1.
class TreeCollision : public ::testing::Test {
protected:
    void SetUp() override {
        hostReset();
        clearErrorBoxes();
        kwz.call("KWZ_NewtonCreate");
    }
    // The files go last, after the world is destroyed. The result of the removal is ignored
    // because a test may register a name that no command ever creates.
    void TearDown() override {
        kwz.call("KWZ_NewtonDestroy");
        hostReset();
        for (const std::string& f : files_) std::remove(f.c_str());
    }
    // The path is registered before any file exists, so it is removed even when the test stops at
    // a failed assertion. Two calls with one name give the same path.
    std::string tempFile(const char* name) {
        files_.push_back(scratchPath(name));
        return files_.back();
    }
    // Host calls other than the exist probes, in order.
    static std::vector<std::string> hostWork() {
        std::vector<std::string> out;
        for (int i = 0; i < hostCallCount(); ++i) {
            std::string name = hostCallName(i);
            // In a mangled name the function's name ends at the first @@, so this drops
            // ?MemblockExist@@YAHH@Z and its like. The number of such probes grows with the
            // numbers already taken, which would make the expected lists depend on the setup.
            if (name.find("Exist@@") == std::string::npos) out.push_back(name);
        }
        return out;
    }
    static std::vector<float> floatsRead() {
        std::vector<float> out;
        for (int i = 0; i < hostFloatReadCount(); ++i) out.push_back(hostFloatRead(i));
        return out;
    }
    // Parameter and normal of a segment cast at a static body of the collision.
    float rayAt(int collision, float x0, float y0, float z0, float x1, float y1, float z1, Vec4* normal = nullptr) {
        // The body gets no matrix, and the expected values below take the tree's own coordinates
        // as world coordinates. It is destroyed again after the cast, so repeated casts leave no
        // bodies behind.
        int body = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", collision));
        kwz.call("KWZ_SetVector", 1, x0, y0, z0);
        kwz.call("KWZ_SetVector", 2, x1, y1, z1);
        // The result is the fraction of the way from register 1 to register 2, and the tests read
        // a value above 1 as a miss. The normal arrives in register 3 and has to be fetched before
        // another command overwrites it.
        float t = kwz.callF("KWZ_NewtonBodyRayIntersect", body);
        if (normal) *normal = readRegister(kwz, 3);
        kwz.call("KWZ_NewtonDestroyBody", body);
        return t;
    }
    // Each inner vector must hold nine floats, three per corner. Begin, the faces and end must
    // come in this order on the same tree number.
    int faceByFace(const std::vector<std::vector<float>>& triangles) {
        int tree = static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollision"));
        kwz.call("KWZ_NewtonTreeCollisionBeginBuild", tree);
        for (const std::vector<float>& t : triangles) {
            // The fourth component is 5 on purpose: a build that divided by w or mixed it in would
            // give a different triangle from the one the tests expect.
            for (int r = 0; r < 3; ++r) kwz.call("KWZ_SetVector", r + 1, t[3 * r], t[3 * r + 1], t[3 * r + 2], 5.0f);
            kwz.call("KWZ_NewtonTreeCollisionAddFace", tree);
        }
        kwz.call("KWZ_NewtonTreeCollisionEndBuild", tree, 1);
        return tree;
    }

    Plugin kwz;
    std::vector<std::string> files_;
};

// A file that cannot be opened gives an empty string, so a comparison of two missing files would
// succeed. Binary mode keeps the bytes as they were saved.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Both triangles have the same shape and face up; the second is moved by (5, 1, 0). Their first
// floats, 0 and 5, are enough to tell which limb was read first.
const float kLimb0[9] = {0, 0, 0, 0, 0, 1, 1, 0, 0};
const float kLimb1[9] = {5, 1, 0, 5, 1, 1, 6, 1, 0};

TEST_F(TreeCollision, WholeObjectUsesFreeNumbersAndDeletesEveryTemporary) {
    // Numbers 1 to 9 are taken, so a temporary object has to find a free number above them. The
    // calls are cleared afterwards to leave the command's own work in the record.
    for (int i = 1; i <= 9; ++i) hostMakeObjectBox(i, 2, 2, 2);
    hostClearCalls();
    int tree = static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollision", 5));
    EXPECT_EQ(tree, 1);
    const std::vector<std::string> expected = {
        "?Clone@@YAXHH@Z", "?CloneMeshToNewFormat@@YAXHK@Z", "?MakeMeshFromObject@@YAXHH@Z",
        "?CreateMemblockFromMesh@@YAXHH@Z", "?ReadMemblockDWord@@YAKHH@Z", "?ReadMemblockDWord@@YAKHH@Z",
        "?ReadMemblockDWord@@YAKHH@Z"};
    std::vector<std::string> work = hostWork();
    // 7 opening calls, 12 faces x 9 floats = 108 reads, and 3 deletions. It is an assertion
    // because the iterator arithmetic below needs at least that many entries.
    ASSERT_EQ(work.size(), expected.size() + 108 + 3);
    EXPECT_EQ(std::vector<std::string>(work.begin(), work.begin() + 7), expected);
    EXPECT_EQ(std::vector<std::string>(work.end() - 3, work.end()),
              (std::vector<std::string>{"?DeleteEx@@YAXH@Z", "?DeleteMesh@@YAXH@Z", "?DeleteMemblock@@YAXH@Z"}));
    EXPECT_EQ(hostObjectCount(), 9);
    EXPECT_EQ(hostMeshCount(), 0);
    EXPECT_EQ(hostMemblockCount(), 0);
    // The format change is made on the clone, so the source must still have its first format.
    EXPECT_EQ(hostObjectVertexFormat(5), static_cast<unsigned>(HOST_FORMAT_STANDARD)) << "the source is untouched";
    EXPECT_EQ(hostErrorCount(), 0);

    // The 12 faces of the 2 x 2 x 2 box, met from outside on every side.
    Vec4 n;
    // The sides lie at -1 and 1: from -5 to 5 the near one is met at (-1 + 5) / 10 = 0.4, and from
    // -3 to 7 at (-1 + 3) / 10 = 0.2. The rays keep off the diagonals of the sides, so a hit
    // belongs to one triangle and not to an edge shared by two.
    EXPECT_NEAR(rayAt(tree, -5, 0.5f, 0, 5, 0.5f, 0, &n), 0.4f, 1e-5f);
    EXPECT_EQ(n.x, -1.0f);
    EXPECT_NEAR(rayAt(tree, 0.3f, 5, 0.2f, 0.3f, -5, 0.2f, &n), 0.4f, 1e-5f);
    EXPECT_EQ(n.y, 1.0f);
    EXPECT_NEAR(rayAt(tree, 0.3f, 0.2f, -3, 0.3f, 0.2f, 7, &n), 0.2f, 1e-5f);
    EXPECT_EQ(n.z, -1.0f);
    EXPECT_GT(rayAt(tree, 0, 0, 0, 0, 5, 0), 1.0f) << "one-sided: no hit from inside";
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(TreeCollision, LimbFormTakesLimbsFromTheLastDownAndReusesTheLimbNumber) {
    for (int i = 1; i <= 9; ++i) hostMakeObjectCube(i, 1);
    // Object 3 is replaced, not added, which is why nine objects are still expected at the end.
    hostMakeObjectTriangles(3, kLimb0, 3);
    hostAddLimb(3);
    hostSetLimbVertices(3, 1, kLimb1, 3);
    hostClearCalls();
    kwz.call("KWZ_NewtonCreateTreeCollision", 3, 0);
    // Limb 1 comes before limb 0 in the expected floats, since this form works downwards from the
    // last limb.
    std::vector<float> limbOrder(kLimb1, kLimb1 + 9);
    limbOrder.insert(limbOrder.end(), kLimb0, kLimb0 + 9);
    EXPECT_EQ(floatsRead(), limbOrder);
    // Probes: the copy takes 10, every limb object 11 (deleted before the next).
    int clones = 0, limbObjects = 0;
    for (const std::string& name : hostWork()) {
        clones += name == "?Clone@@YAXHH@Z";
        limbObjects += name == "?MakeObjectFromLimb@@YAXHHH@Z";
    }
    EXPECT_EQ(clones, 1);
    EXPECT_EQ(limbObjects, 2);
    EXPECT_EQ(hostObjectCount(), 9);
    EXPECT_EQ(hostMeshCount(), 0);
    EXPECT_EQ(hostMemblockCount(), 0);
    EXPECT_EQ(hostErrorCount(), 0);

    // The whole-object form reads limb 0 first; limbs 99 acts as limbs 0.
    hostReset();
    // The reset also empties the record of floats read, so the object must be built again before
    // each form is tried. The plug-in's world is kept throughout.
    hostMakeObjectTriangles(3, kLimb0, 3);
    hostAddLimb(3);
    hostSetLimbVertices(3, 1, kLimb1, 3);
    kwz.call("KWZ_NewtonCreateTreeCollision", 3);
    std::vector<float> wholeOrder(kLimb0, kLimb0 + 9);
    wholeOrder.insert(wholeOrder.end(), kLimb1, kLimb1 + 9);
    EXPECT_EQ(floatsRead(), wholeOrder);
    hostReset();
    hostMakeObjectTriangles(3, kLimb0, 3);
    hostAddLimb(3);
    hostSetLimbVertices(3, 1, kLimb1, 3);
    kwz.call("KWZ_NewtonCreateTreeCollision", 3, 99);
    EXPECT_EQ(floatsRead(), limbOrder);
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(TreeCollision, VertexCountsThatAreNotWholeFacesAndEmptyObjects) {
    std::vector<float> vertices;
    // Vertices 0 to 2 are (0, 0, 0), (1, 1, 2) and (2, 2, 4), which lie on one line. Such a face
    // without area is still read in full and raises no error box.
    for (int v = 0; v < 38; ++v) {
        vertices.push_back(static_cast<float>(v));
        vertices.push_back(static_cast<float>(v % 3));
        vertices.push_back(static_cast<float>((v * 7) % 5));
    }
    hostMakeObjectTriangles(1, vertices.data(), 38);
    kwz.call("KWZ_NewtonCreateTreeCollision", 1);
    // 38 / 3 gives 12 whole faces, so 36 vertices of 3 floats are read, 108 in all.
    EXPECT_EQ(hostFloatReadCount(), 12 * 9) << "the last two vertices are not used";

    hostMakeObjectTriangles(2, nullptr, 0);
    int empty = static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollision", 2));
    EXPECT_EQ(empty, 2) << "an empty tree is still claimed";
    // The host's count runs on from the first tree, so an unchanged total means the empty object
    // caused no read.
    EXPECT_EQ(hostFloatReadCount(), 12 * 9);
    EXPECT_GT(rayAt(empty, 0, 1, 0, 0, -1, 0), 1.0f);
    EXPECT_TRUE(errorBoxes().empty());
}

// A program that bundles no memblock library (or no system library) has a
// handle of 0 there: each refused command names the missing function.
TEST_F(TreeCollision, MissingMemblockLibraryNamesTheFunctionAndLeavesNothingBehind) {
    hostMakeObjectBox(1, 1, 1, 1);
    // The handle is kept and put back before the checks, so a failing check cannot leave the
    // library absent for later commands.
    unsigned memblocks = hostGetModuleHandle(HOST_MEMBLOCK_MODULE_OFFSET);
    hostSetModuleHandle(HOST_MEMBLOCK_MODULE_OFFSET, 0);
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollision", 1)), -1);
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollision", 1, 0)), -1);
    hostSetModuleHandle(HOST_MEMBLOCK_MODULE_OFFSET, memblocks);
    // Both forms stop at the same first missing function, with one box per call. The counts that
    // follow show that no copy or mesh outlives the refusal.
    EXPECT_EQ(errorBoxes(), std::vector<std::string>(2, "Host function ?MemblockExist@@YAHH@Z not found!"));
    EXPECT_EQ(hostObjectCount(), 1);
    EXPECT_EQ(hostMeshCount(), 0);
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonCreateSphere", 1.0f)), 1) << "no collision was claimed";
}

TEST_F(TreeCollision, MissingSystemLibraryStopsOnlyTheLimbForm) {
    hostMakeObjectBox(1, 1, 1, 1);
    unsigned system = hostGetModuleHandle(HOST_SYSTEM_MODULE_OFFSET);
    hostSetModuleHandle(HOST_SYSTEM_MODULE_OFFSET, 0);
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollision", 1, 1)), -1);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"Host function ?ChecklistQuantity@@YAHXZ not found!"});
    EXPECT_EQ(hostObjectCount(), 1);
    // The system handle is still 0 here, so the whole-object form does not depend on that library.
    // Its number 1 also shows that the refused call took none.
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollision", 1)), 1);
    hostSetModuleHandle(HOST_SYSTEM_MODULE_OFFSET, system);
    EXPECT_EQ(hostObjectCount(), 1);
    EXPECT_EQ(hostMemblockCount(), 0);
}

TEST_F(TreeCollision, FaceByFaceReadsRegistersOneToThreeAndIgnoresW) {
    // (0,0,0), (1,0,0), (0,0,1) faces down: (v1 - v0) x (v2 - v0) = -y.
    int tree = faceByFace({{0, 0, 0, 1, 0, 0, 0, 0, 1}});
    Vec4 n;
    // The plane y = 0 is halfway from -1 to 1. Dividing the corners by their w of 5 would shrink
    // the legs to 0.2, and this ray, where x + z = 0.4, would miss.
    EXPECT_NEAR(rayAt(tree, 0.2f, -1, 0.2f, 0.2f, 1, 0.2f, &n), 0.5f, 1e-6f);
    EXPECT_EQ(n.y, -1.0f);
    EXPECT_GT(rayAt(tree, 0.2f, 1, 0.2f, 0.2f, -1, 0.2f), 1.0f) << "its back side";
    // Here x + z = 1.6, beyond the long edge at x + z = 1.
    EXPECT_GT(rayAt(tree, 0.8f, -1, 0.8f, 0.8f, 1, 0.8f), 1.0f) << "beside the triangle";
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(TreeCollision, TreeCommandsRefuseOtherCollisions) {
    int sphere = static_cast<int>(kwz.call("KWZ_NewtonCreateSphere", 1.0f));
    int box = static_cast<int>(kwz.call("KWZ_NewtonCreateBox", 1.0f, 1.0f, 1.0f));
    kwz.call("KWZ_StartCompoundCollision");
    // The compound takes its parts from an array, so the start command and this one must run
    // before it is created.
    kwz.call("KWZ_AddCollisionToArray", sphere);
    int compound = static_cast<int>(kwz.call("KWZ_NewtonCreateCompoundCollision"));
    std::string file = tempFile("not_a_tree.bin");
    for (int c : {sphere, box, compound}) {
        clearErrorBoxes();
        kwz.call("KWZ_NewtonTreeCollisionBeginBuild", c);
        kwz.call("KWZ_NewtonTreeCollisionAddFace", c);
        kwz.call("KWZ_NewtonTreeCollisionEndBuild", c, 1);
        kwz.call("KWZ_NewtonTreeCollisionSerialize", c, file.c_str());
        std::string text = "Collision Data " + std::to_string(c) + " is not a tree collision!";
        // Four commands are refused, so four equal messages are expected; clearing at the top of
        // the loop keeps the collisions apart.
        EXPECT_EQ(errorBoxes(), std::vector<std::string>(4, text));
    }
    EXPECT_FALSE(std::ifstream(file).good()) << "no file is opened";
    clearErrorBoxes();
    // A number that was never defined is reported with a different message from a collision of the
    // wrong kind.
    kwz.call("KWZ_NewtonTreeCollisionBeginBuild", 77);
    kwz.call("KWZ_NewtonTreeCollisionSerialize", 4096, file.c_str());
    EXPECT_EQ(errorBoxes(), (std::vector<std::string>{"Collision Data 77 is not defined!",
                                                       "Collision Data 4096 is not defined!"}));
}

TEST_F(TreeCollision, SaveAndLoadGiveTheSameTree) {
    hostMakeObjectBox(1, 4, 1, 4);
    int built = static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollision", 1));
    std::string file = tempFile("tree.bin");
    kwz.call("KWZ_NewtonTreeCollisionSerialize", built, file.c_str());
    std::string saved = contents(file);
    EXPECT_GT(saved.size(), 24u);
    int loaded = static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollisionFromSerialization", file.c_str()));
    EXPECT_EQ(loaded, built + 1);
    // From here on the loaded tree answers rays with its file gone, so it must hold its own data.
    EXPECT_EQ(std::remove(file.c_str()), 0) << "the file is closed";
    for (float x : {-1.9f, -0.3f, 0.0f, 1.2f}) {
        Vec4 a, b;
        // Comparing bit patterns allows no tolerance: a loaded tree must give exactly the built
        // tree's fraction and normal.
        EXPECT_EQ(bitsOf(rayAt(built, x, 3, 0.7f, x, -3, 0.7f, &a)), bitsOf(rayAt(loaded, x, 3, 0.7f, x, -3, 0.7f, &b)));
        EXPECT_EQ(bitsOf(a.y), bitsOf(b.y));
    }
    // A loaded tree saves to the same bytes; saving twice keeps only the last.
    kwz.call("KWZ_NewtonTreeCollisionSerialize", loaded, file.c_str());
    EXPECT_EQ(contents(file), saved);
    int other = faceByFace({{0, 0, 0, 0, 0, 1, 1, 0, 0}});
    // This tree has one face against the box's twelve. Saved over the longer file, it must equal a
    // save to a new name, which fails if old bytes remain at the end.
    kwz.call("KWZ_NewtonTreeCollisionSerialize", other, file.c_str());
    std::string second = contents(file);
    std::string fresh = tempFile("fresh.bin");
    kwz.call("KWZ_NewtonTreeCollisionSerialize", other, fresh.c_str());
    EXPECT_EQ(second, contents(fresh));
    EXPECT_LT(second.size(), saved.size());
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(TreeCollision, FilesThatCannotBeOpenedOrAreNotTrees) {
    std::string missing = scratchPath("no_such_tree.bin");
    // A failed load returns 0, while a refused build from an object returns -1, so callers cannot
    // test both in the same way.
    EXPECT_EQ(kwz.call("KWZ_NewtonCreateTreeCollisionFromSerialization", missing.c_str()), 0u);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"File " + missing + " not found!"});

    // Corrupt and truncated files: refused, and the table is unchanged.
    hostMakeObjectBox(1, 1, 1, 1);
    int tree = static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollision", 1));
    std::string file = tempFile("damaged.bin");
    kwz.call("KWZ_NewtonTreeCollisionSerialize", tree, file.c_str());
    std::string good = contents(file);
    // The cases are half a file, a bare beginning, no bytes, one changed byte and plain text. The
    // changed byte keeps the length, so a check of the size alone would let it through. The good
    // file must hold at least 41 bytes, or substr(41) throws.
    const std::string damaged[] = {good.substr(0, good.size() / 2), good.substr(0, 10), std::string(),
                                   good.substr(0, 40) + "x" + good.substr(41), "not a tree at all"};
    for (const std::string& bytes : damaged) {
        clearErrorBoxes();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the load reads it.
        std::ofstream(file, std::ios::binary) << bytes;
        EXPECT_EQ(kwz.call("KWZ_NewtonCreateTreeCollisionFromSerialization", file.c_str()), 0u);
        EXPECT_EQ(errorBoxes(), std::vector<std::string>{"File " + file + " is not a tree collision file!"});
    }
    // The next number follows the good tree's directly, so none of the five failed loads used one
    // up.
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonCreateSphere", 1.0f)), tree + 1);

    // A save file that cannot be created: the load failure's style, no file.
    clearErrorBoxes();
    kwz.call("KWZ_NewtonTreeCollisionSerialize", tree, "/nonexistent/folder/tree.bin");
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"File /nonexistent/folder/tree.bin could not be created!"});

    // A name too long for the message is cut to the box's 1023 characters.
    clearErrorBoxes();
    std::string longName(3000, 'n');
    EXPECT_EQ(kwz.call("KWZ_NewtonCreateTreeCollisionFromSerialization", longName.c_str()), 0u);
    ASSERT_EQ(errorBoxes().size(), 1u);
    // "File " takes 5 characters, which leaves 1023 - 5 = 1018 for the name; the words after the
    // name are cut off entirely.
    EXPECT_EQ(errorBoxes()[0], "File " + longName.substr(0, 1018));
}

TEST_F(TreeCollision, TreeBodiesStayStaticAndHoldABall) {
    hostMakeObjectBox(1, 20, 1, 20);
    int tree = static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollision", 1));
    int floor = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", tree));
    // The angles come first, then the position. The built matrix stays in the plug-in until the
    // next command applies it, so the two must stay together. At y = -0.5 the top of the 1 high
    // box lies at 0.
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f);
    kwz.call("KWZ_NewtonBodySetMatrix", floor);
    // The floor gets a mass and a force callback like any moving body; the later check shows that
    // neither makes it fall.
    kwz.call("KWZ_NewtonBodySetMassMatrix", floor, 5.0f, 1.0f, 1.0f, 1.0f);
    kwz.call("KWZ_NewtonBodySetForceAndTorqueCallback", floor);

    int ball = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", static_cast<int>(kwz.call("KWZ_NewtonCreateSphere", 0.5f))));
    // The inertia computed here is what the mass command below uses when it is given a mass alone,
    // so it must run first.
    kwz.call("KWZ_CalculateMISphereSolid", 1.0f, 0.5f);
    kwz.call("KWZ_NewtonBodySetMassMatrix", ball, 1.0f);
    kwz.call("KWZ_NewtonBodySetForceAndTorqueCallback", ball);
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, 1.3f, 2.0f, -0.7f);
    kwz.call("KWZ_NewtonBodySetMatrix", ball);
    step(kwz, 240);
    EXPECT_NEAR(bodyPosition(kwz, ball).y, 0.5f, 0.01f);
    EXPECT_EQ(bodyPosition(kwz, floor).y, -0.5f) << "a tree body never moves";
    // The faces in world space, as a picture draws them: the box's top at 0.
    ASSERT_EQ(NewtonDebugTreeFaces(nullptr, 0), 12);
    float faces[12 * 9];
    EXPECT_EQ(NewtonDebugTreeFaces(faces, 12), 12);
    float top = -10.0f;
    // Starting at 1 in steps of 3 visits the y of every corner. The start value of -10 lies below
    // the whole box.
    for (int i = 1; i < 12 * 9; i += 3) top = std::max(top, faces[i]);
    EXPECT_EQ(top, 0.0f);
    EXPECT_TRUE(errorBoxes().empty());
}

}  // namespace
