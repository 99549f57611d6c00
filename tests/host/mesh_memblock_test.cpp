// Meshes, memblocks and the limb checklist of the host stand-in, reached as
// the plug-in reaches them: by decorated name in the library whose handle
// sits at its offset of the core globals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/objects.h"
#include "platform/linux_support.h"

namespace {

template <typename Function>
Function bound(int offset, const char* name) {
    auto module = reinterpret_cast<platform::ModuleHandle>(static_cast<uintptr_t>(hostGetModuleHandle(offset)));
    void* address = platform::getProcAddress(module, name);
    // A missing name is reported but does not stop the test; the null pointer is still returned
    // and must not be called.
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<Function>(address);
}

// The member initializers look up each function when the struct is constructed, so the libraries
// must be registered by then. Functions that make something take the new number first and the
// source second.
struct HostLibraries {
    int (*getMeshExist)(int) = bound<int (*)(int)>(HOST_OBJECT_MODULE_OFFSET, "?GetMeshExist@@YAHH@Z");
    void (*clone)(int, int) = bound<void (*)(int, int)>(HOST_OBJECT_MODULE_OFFSET, "?Clone@@YAXHH@Z");
    void (*convert)(int, unsigned long) =
        bound<void (*)(int, unsigned long)>(HOST_OBJECT_MODULE_OFFSET, "?CloneMeshToNewFormat@@YAXHK@Z");
    void (*checklist)(int) = bound<void (*)(int)>(HOST_OBJECT_MODULE_OFFSET, "?PerformCheckListForLimbs@@YAXH@Z");
    void (*objectFromLimb)(int, int, int) =
        bound<void (*)(int, int, int)>(HOST_OBJECT_MODULE_OFFSET, "?MakeObjectFromLimb@@YAXHHH@Z");
    void (*meshFromObject)(int, int) = bound<void (*)(int, int)>(HOST_OBJECT_MODULE_OFFSET, "?MakeMeshFromObject@@YAXHH@Z");
    void (*deleteMesh)(int) = bound<void (*)(int)>(HOST_OBJECT_MODULE_OFFSET, "?DeleteMesh@@YAXH@Z");
    int (*memblockExist)(int) = bound<int (*)(int)>(HOST_MEMBLOCK_MODULE_OFFSET, "?MemblockExist@@YAHH@Z");
    void (*memblockFromMesh)(int, int) =
        bound<void (*)(int, int)>(HOST_MEMBLOCK_MODULE_OFFSET, "?CreateMemblockFromMesh@@YAXHH@Z");
    unsigned long (*readDWord)(int, int) =
        bound<unsigned long (*)(int, int)>(HOST_MEMBLOCK_MODULE_OFFSET, "?ReadMemblockDWord@@YAKHH@Z");
    unsigned long (*readFloat)(int, int) =
        bound<unsigned long (*)(int, int)>(HOST_MEMBLOCK_MODULE_OFFSET, "?ReadMemblockFloat@@YAKHH@Z");
    void (*deleteMemblock)(int) = bound<void (*)(int)>(HOST_MEMBLOCK_MODULE_OFFSET, "?DeleteMemblock@@YAXH@Z");
    int (*checklistQuantity)() = bound<int (*)()>(HOST_SYSTEM_MODULE_OFFSET, "?ChecklistQuantity@@YAHXZ");

    // The read function returns the float's bit pattern in an unsigned long, not a converted
    // number. The value is cut to 32 bits, since unsigned long is 64 bits wide on 64-bit Linux,
    // and then copied bit for bit; a plain cast to float would turn the pattern into a large
    // integer value.
    float readF(int memblock, int offset) const {
        uint32_t bits = static_cast<uint32_t>(readFloat(memblock, offset));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // The vertex positions of a mesh memblock, read as the plug-in reads them.
    std::vector<float> positions(int memblock) const {
        // A mesh memblock starts with three words: format at byte 0, vertex size at 4 and vertex
        // count at 8. Vertices follow from byte 12, each beginning with x, y, z. With a stride of
        // 32, the y of vertex 2 is at 12 + 64 + 4 = 80.
        int stride = static_cast<int>(readDWord(memblock, 4));
        int count = static_cast<int>(readDWord(memblock, 8));
        std::vector<float> out;
        for (int v = 0; v < count; ++v) {
            for (int k = 0; k < 3; ++k) out.push_back(readF(memblock, 12 + stride * v + 4 * k));
        }
        return out;
    }
};

// The host's libraries are registered before the functions are bound.
struct InstalledHost {
    InstalledHost() {
        hostInstall();
        hostReset();
    }
};

// Base classes are constructed before members, so InstalledHost has registered the libraries by
// the time the host member looks up its functions. Making InstalledHost a member declared after
// host would break this.
class HostMeshes : public ::testing::Test, private InstalledHost {
protected:
    void TearDown() override { hostReset(); }

    // Copy, position-only format, mesh, memblock: the path of a tree build.
    std::vector<float> positionMemblock(int object) {
        // Works on copy 100, because the conversion changes the object it is given. Object 100,
        // mesh 1 and memblock 1 must be free on entry and are free again on return, so a test can
        // call this several times.
        host.clone(100, object);
        host.convert(100, HOST_FORMAT_POSITION);
        host.meshFromObject(1, 100);
        host.memblockFromMesh(1, 1);
        EXPECT_EQ(host.readDWord(1, 0), 2u);
        // Three floats of four bytes each: a position-only vertex carries nothing else.
        EXPECT_EQ(host.readDWord(1, 4), 12u);
        std::vector<float> p = host.positions(1);
        host.deleteMemblock(1);
        host.deleteMesh(1);
        hostDeleteObject(100);
        return p;
    }

    HostLibraries host;
};

struct Outward {
    float nx, ny, nz;
};

// Unit normal of triangle t of a position list.
void triangleNormal(const std::vector<float>& p, int t, float* n) {
    // Nine floats make one triangle. The normal is (b - a) x (c - a), so its sign follows the
    // corner order. For the first z- triangle of the 2, 4, 6 box the edges are (2, 0, 0) and (2,
    // -4, 0), the product is (0, 0, -8) and the result (0, 0, -1). A triangle without area divides
    // by zero, and the NaN then fails the callers' comparisons.
    const float* a = &p[9 * t];
    float e1[3] = {a[3] - a[0], a[4] - a[1], a[5] - a[2]};
    float e2[3] = {a[6] - a[0], a[7] - a[1], a[8] - a[2]};
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k) n[k] /= l;
}

// The corners of the z- and x- faces of make object box 1, 2, 4, 6 as the
// released DBPro's memblock gives them: a tree made from the object sees its
// faces in this order, so the order must be DBPro's.
TEST_F(HostMeshes, BoxCornersComeInTheOrderDBProGivesThem) {
    hostMakeObjectBox(1, 2.0f, 4.0f, 6.0f);
    std::vector<float> p = positionMemblock(1);
    // Six faces of two triangles with three corners each. This has to be fatal, as the loops below
    // index up to vertex 35.
    ASSERT_EQ(p.size(), 36u * 3u);
    const float zMinus[6][3] = {{-1, 2, -3}, {1, 2, -3}, {1, -2, -3}, {1, -2, -3}, {-1, -2, -3}, {-1, 2, -3}};
    const float xMinus[6][3] = {{-1, 2, -3}, {-1, -2, -3}, {-1, -2, 3}, {-1, -2, 3}, {-1, 2, 3}, {-1, 2, -3}};
    for (int v = 0; v < 6; ++v) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(p[3 * v + k], zMinus[v][k]) << "corner " << v;
            // The x- face is the last of the six, so its corners are vertices 30 to 35.
            EXPECT_EQ(p[3 * (30 + v) + k], xMinus[v][k]) << "corner " << 30 + v;
        }
    }
}

TEST_F(HostMeshes, BoxMemblockHoldsTwelveOutwardTrianglesInFaceOrder) {
    hostMakeObjectBox(1, 2.0f, 4.0f, 6.0f);
    std::vector<float> p = positionMemblock(1);
    ASSERT_EQ(p.size(), 36u * 3u);
    // The faces in memblock order. Two consecutive triangles share a face, so triangle 5 belongs
    // to entry 5 / 2 = 2, the y+ face.
    const Outward faces[6] = {{0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
    const float half[3] = {1.0f, 2.0f, 3.0f};
    for (int t = 0; t < 12; ++t) {
        float n[3];
        triangleNormal(p, t, n);
        const Outward& f = faces[t / 2];
        EXPECT_NEAR(n[0], f.nx, 1e-6f) << "triangle " << t;
        EXPECT_NEAR(n[1], f.ny, 1e-6f) << "triangle " << t;
        EXPECT_NEAR(n[2], f.nz, 1e-6f) << "triangle " << t;
        for (int v = 0; v < 3; ++v) {
            // Every corner lies at plus or minus half the size on each axis; the normals alone
            // would not notice a box of the wrong size.
            for (int k = 0; k < 3; ++k) EXPECT_EQ(std::fabs(p[9 * t + 3 * v + k]), half[k]);
        }
    }
    EXPECT_EQ(hostObjectVertexFormat(1), static_cast<unsigned>(HOST_FORMAT_STANDARD)) << "the source is untouched";
    EXPECT_EQ(hostMeshCount(), 0);
    EXPECT_EQ(hostMemblockCount(), 0);
    EXPECT_EQ(hostErrorCount(), 0);
}

TEST_F(HostMeshes, SphereIsAClosedSurfaceWoundOutwards) {
    hostMakeObjectSphere(1, 3.0f);
    std::vector<float> p = positionMemblock(1);
    ASSERT_EQ(p.size() % 9, 0u);
    int triangles = static_cast<int>(p.size() / 9);
    // Fits a grid of 12 by 12 cells with two triangles each, less one triangle per cell in the two
    // rows that touch the poles: 288 - 24 = 264.
    EXPECT_EQ(triangles, 12 * 12 * 2 - 2 * 12);
    // Divergence theorem: a closed outward surface encloses a positive volume
    // close to the sphere's.
    double volume = 0.0;
    for (int t = 0; t < triangles; ++t) {
        const float* a = &p[9 * t];
        // Adds the signed volume of the tetrahedron between the origin and the triangle, a . (b x
        // c) / 6. A triangle wound inwards would subtract its share.
        volume += (a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                   a[2] * (a[3] * a[7] - a[4] * a[6])) / 6.0;
        float n[3];
        triangleNormal(p, t, n);
        // The sum of the corners points the same way as the centroid, and only the sign of the
        // product matters. The test works because the sphere is centred on the origin.
        float cx = a[0] + a[3] + a[6], cy = a[1] + a[4] + a[7], cz = a[2] + a[5] + a[8];
        EXPECT_GT(n[0] * cx + n[1] * cy + n[2] * cz, 0.0f) << "triangle " << t;
    }
    // The size 3 is a diameter, so the radius is 1.5 and the exact volume about 14.14. Flat
    // triangles between points on the sphere stay inside it, hence the strict upper bound.
    double exact = 4.0 / 3.0 * 3.14159265 * 1.5 * 1.5 * 1.5;
    EXPECT_GT(volume, 0.85 * exact);
    EXPECT_LT(volume, exact);
}

TEST_F(HostMeshes, StandardFormatMemblockHasTheFullVertexStride) {
    hostMakeObjectCube(1, 2.0f);
    // The mesh is made straight from the object, without the copy and conversion, so the full
    // vertex format reaches the memblock.
    host.meshFromObject(1, 1);
    host.memblockFromMesh(1, 1);
    EXPECT_EQ(host.readDWord(1, 0), static_cast<unsigned long>(HOST_FORMAT_STANDARD));
    EXPECT_EQ(host.readDWord(1, 4), 32u);
    EXPECT_EQ(host.readDWord(1, 8), 36u);
    std::vector<float> p = host.positions(1);
    EXPECT_EQ(p[3 * 35 + 0], -1.0f);
    // The block is 12 + 36 * 32 = 1164 bytes long, so the last word starts at 1160 and a read at
    // 1164 is the first one outside. Both return 0, and only the error count tells them apart.
    EXPECT_EQ(host.readDWord(1, 12 + 36 * 32 - 4), 0u) << "the last word of the last vertex";
    EXPECT_EQ(host.readDWord(1, 12 + 36 * 32), 0u);
    EXPECT_EQ(hostErrorCount(), 1) << "a read past the end is a host error";
}

TEST_F(HostMeshes, LimbObjectsChecklistAndWholeMeshOrder) {
    const float limb0[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float limb1[9] = {5, 0, 0, 6, 0, 0, 5, 0, 1};
    hostMakeObjectTriangles(3, limb0, 3);
    ASSERT_EQ(hostAddLimb(3), 1);
    hostSetLimbVertices(3, 1, limb1, 3);

    host.checklist(3);
    EXPECT_EQ(host.checklistQuantity(), 2);

    // Limb 1 alone becomes limb 0 of the new object 4, with its vertices unchanged.
    host.objectFromLimb(4, 3, 1);
    EXPECT_EQ(hostLimbCount(4), 1);
    std::vector<float> only1 = positionMemblock(4);
    EXPECT_EQ(only1, std::vector<float>(limb1, limb1 + 9));

    std::vector<float> whole = positionMemblock(3);
    std::vector<float> expected(limb0, limb0 + 9);
    expected.insert(expected.end(), limb1, limb1 + 9);
    EXPECT_EQ(whole, expected) << "limb 0 first";
    EXPECT_EQ(hostErrorCount(), 0);
}

TEST_F(HostMeshes, ExistsDeletesAndReset) {
    hostMakeObjectCube(1, 1.0f);
    EXPECT_EQ(host.getMeshExist(7), 0);
    host.meshFromObject(7, 1);
    EXPECT_EQ(host.getMeshExist(7), 1);
    EXPECT_EQ(host.memblockExist(9), 0);
    host.memblockFromMesh(9, 7);
    EXPECT_EQ(host.memblockExist(9), 1);
    host.deleteMesh(7);
    host.deleteMemblock(9);
    EXPECT_EQ(host.getMeshExist(7), 0);
    EXPECT_EQ(host.memblockExist(9), 0);
    EXPECT_EQ(hostErrorCount(), 0);

    // Both calls name mesh 7, which is gone, and each counts as one host error.
    host.deleteMesh(7);
    host.memblockFromMesh(9, 7);
    EXPECT_EQ(host.memblockExist(9), 0) << "no memblock from a mesh that does not exist";
    EXPECT_EQ(hostErrorCount(), 2);

    host.meshFromObject(2, 1);
    host.memblockFromMesh(2, 2);
    host.checklist(1);
    // The reset must clear a mesh, a memblock and a filled checklist together. The function
    // pointers stay usable after it, as the next checklist call shows.
    hostReset();
    EXPECT_EQ(hostMeshCount(), 0);
    EXPECT_EQ(hostMemblockCount(), 0);
    EXPECT_EQ(host.checklistQuantity(), 0);
}

// DBPro turns a mesh by its object's rotation and not by its position, and
// an object made of a limb of a turned object gives the same turned mesh:
// vertex 0 of a 16 x 0.5 x 4 box turned by -20 degrees about z.
TEST_F(HostMeshes, MeshesAreTurnedByTheirObjectNotMoved) {
    hostMakeObjectBox(1, 16.0f, 0.5f, 4.0f);
    hostRotateObject(1, 0.0f, 0.0f, -20.0f);
    hostPositionObject(1, 3.0f, 4.0f, 5.0f);
    std::vector<float> whole = positionMemblock(1);
    // The first corner of DBPro's box is (-w/2, h/2, -d/2).
    const float c = std::cos(-0.34906585f), s = std::sin(-0.34906585f);
    // Rotation about z gives x' = x c - y s and y' = x s + y c. For the corner (-8, 0.25, -2) at
    // -20 degrees that is about (-7.43, 2.97, -2). Had the position (3, 4, 5) been added, x would
    // be near -4.43.
    EXPECT_NEAR(whole[0], -8.0f * c - 0.25f * s, 1e-5f);
    EXPECT_NEAR(whole[1], -8.0f * s + 0.25f * c, 1e-5f);
    EXPECT_EQ(whole[2], -2.0f);
    // The rotation must survive both the clone and the making of an object from its limb, and be
    // applied once only; the result is compared exactly with the direct mesh.
    host.clone(2, 1);
    host.objectFromLimb(3, 2, 0);
    EXPECT_EQ(positionMemblock(3), whole);
}

}  // namespace
