// The stored mesh: a round trip keeps every bit, and a stream that the
// writer did not make (truncated, corrupt, another version, absurd counts,
// a source that delivers nothing) loads as no mesh, never as a crash or an
// out-of-bounds read. The fuzz case mutates real streams at random.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "collision/mesh_pairs.h"
#include "collision/mesh_serialize.h"
#include "core/settings.h"
#include "test_meshes.h"
#include "test_shapes.h"

namespace engine {
namespace {

using test::addGrid;
using test::CountingAllocator;
using test::place;
using test::ShapeRef;

using Bytes = std::vector<unsigned char>;

void appendBytes(void* handle, const void* bytes, int size) {
    auto* out = static_cast<Bytes*>(handle);
    const auto* b = static_cast<const unsigned char*>(bytes);
    out->insert(out->end(), b, b + size);
}

// Reads from a byte vector; past its end a read delivers what is left.
struct Source {
    const Bytes* bytes;
    size_t at = 0;
    int reads = 0;
};

void readBytes(void* handle, void* buffer, int size) {
    auto* in = static_cast<Source*>(handle);
    ++in->reads;
    size_t n = std::min(static_cast<size_t>(size), in->bytes->size() - std::min(in->at, in->bytes->size()));
    if (n > 0) std::memcpy(buffer, in->bytes->data() + in->at, n);
    in->at += static_cast<size_t>(size);
}

float hills(float x, float z) { return 0.5f * std::sin(0.3f * x) + 0.4f * std::cos(0.25f * z); }

class MeshSerializeTest : public ::testing::Test {
protected:
    void build(TriangleMesh* mesh, int cells) {
        beginMeshBuild(mesh);
        addGrid(mesh, cells, 0.5f, hills);
        const float degenerate[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
        addMeshFace(mesh, 3, degenerate, 12, 1);
        ASSERT_TRUE(endMeshBuild(mesh, 1));
    }
    Bytes stored(const TriangleMesh& mesh) {
        Bytes out;
        EXPECT_TRUE(writeMesh(mesh, appendBytes, &out));
        return out;
    }
    bool load(const Bytes& bytes, TriangleMesh* mesh) {
        Source source{&bytes};
        return readMesh(mesh, readBytes, &source);
    }

    Allocator allocator_ = CountingAllocator::make();
};

TEST_F(MeshSerializeTest, RoundTripKeepsEveryBitAndEveryContact) {
    // 80 x 80 cells: 12800 triangles, a body of several chunks.
    TriangleMesh built(&allocator_);
    build(&built, 80);
    Bytes bytes = stored(built);
    TriangleMesh loaded(&allocator_);
    ASSERT_TRUE(load(bytes, &loaded));
    ASSERT_EQ(loaded.triangles.size(), built.triangles.size());
    ASSERT_EQ(loaded.nodes.size(), built.nodes.size());
    EXPECT_EQ(loaded.droppedFaces, 1);
    EXPECT_EQ(std::memcmp(loaded.triangles.data(), built.triangles.data(), sizeof(MeshTriangle) * built.triangles.size()), 0);
    EXPECT_EQ(std::memcmp(loaded.nodes.data(), built.nodes.data(), sizeof(BvhNode) * built.nodes.size()), 0);
    EXPECT_EQ(stored(loaded), bytes);

    ShapeRef box(&allocator_, createBox(&allocator_, {1, 0.6f, 2}, {}));
    for (int k = 0; k < 20; ++k) {
        float x = 1.0f + 1.9f * static_cast<float>(k), z = 38.0f - 1.7f * static_cast<float>(k);
        Transform at = place({x, hills(x, z) + 0.25f, z}, test::rotation({0.3f, 1, 0.2f}, 0.1f * static_cast<float>(k)));
        ContactPoint a[kMaxPairPoints], b[kMaxPairPoints];
        int na = collideMeshConvex(built, {}, box.get(), at, a, kMaxPairPoints);
        int nb = collideMeshConvex(loaded, {}, box.get(), at, b, kMaxPairPoints);
        ASSERT_EQ(na, nb);
        EXPECT_GT(na, 0);
        EXPECT_EQ(std::memcmp(a, b, sizeof(ContactPoint) * static_cast<size_t>(na)), 0);
    }
}

TEST_F(MeshSerializeTest, EmptyMeshRoundTrips) {
    TriangleMesh empty(&allocator_);
    beginMeshBuild(&empty);
    endMeshBuild(&empty, 0);
    Bytes bytes = stored(empty);
    EXPECT_EQ(bytes.size(), 24u);
    TriangleMesh loaded(&allocator_);
    EXPECT_TRUE(load(bytes, &loaded));
    EXPECT_TRUE(loaded.triangles.empty());
    TriangleMesh unbuilt(&allocator_);
    Bytes none;
    EXPECT_FALSE(writeMesh(unbuilt, appendBytes, &none));
    EXPECT_TRUE(none.empty());
}

// Rewrites a header word and its checksum, as a crafted file would.
void setHeaderWord(Bytes* bytes, int word, uint32_t value) {
    std::memcpy(bytes->data() + 4 * word, &value, 4);
    uint32_t hash = meshChecksum(bytes->data(), 20);
    std::memcpy(bytes->data() + 20, &hash, 4);
}

TEST_F(MeshSerializeTest, StreamsItDidNotWriteAreRefused) {
    TriangleMesh built(&allocator_);
    build(&built, 12);
    const Bytes good = stored(built);
    TriangleMesh loaded(&allocator_);

    for (size_t cut = 0; cut < good.size(); cut += 1 + cut / 3) {
        EXPECT_FALSE(load(Bytes(good.begin(), good.begin() + static_cast<long>(cut)), &loaded)) << "cut at " << cut;
        EXPECT_TRUE(loaded.triangles.empty() && loaded.nodes.empty());
    }
    struct Crafted {
        int word;
        uint32_t value;
    };
    const Crafted crafted[] = {
        {1, 2u},                   // another version
        {2, 0xFFFFFFFFu},          // absurd triangle count
        {2, 1u << 24},             // one past the most triangles
        {3, 0u},                   // a mesh of triangles without a hierarchy
        {3, 0x7FFFFFFFu},          // more nodes than any tree of these triangles
        {2, 0u},                   // no triangles, but nodes
    };
    for (const Crafted& c : crafted) {
        Bytes bad = good;
        setHeaderWord(&bad, c.word, c.value);
        EXPECT_FALSE(load(bad, &loaded)) << c.word << " = " << c.value;
    }
    Bytes notATree = good;
    notATree[0] = 'X';
    EXPECT_FALSE(load(notATree, &loaded));
    Bytes flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    EXPECT_FALSE(load(flipped, &loaded));
    EXPECT_TRUE(load(good, &loaded)) << "the refusals leave the reader usable";
    EXPECT_EQ(CountingAllocator::blocks, 4) << "two meshes of two arrays each, nothing else outstanding";
}

// A hierarchy whose chunks check out but whose links do not make a tree:
// the stream is rewritten with valid checksums around the bad links.
TEST_F(MeshSerializeTest, HierarchyLinksAreChecked) {
    TriangleMesh built(&allocator_);
    build(&built, 3);
    ASSERT_GT(built.nodes.size(), 3);
    struct Edit {
        int node;
        int32_t first, count;
    };
    const Edit edits[] = {
        {0, 0, 0},                        // right child is the node itself
        {0, 1, 0},                        // right child equals the left one
        {0, 100000, 0},                   // right child past the end
        {1, -3, 2},                       // leaf before the first triangle
        {1, 17, 4},                       // leaf past the last triangle
        {1, 0, 9},                        // leaf larger than any the build makes
    };
    for (const Edit& e : edits) {
        TriangleMesh bad(&allocator_);
        beginMeshBuild(&bad);
        for (const MeshTriangle& t : built.triangles) bad.triangles.push_back(t);
        for (const BvhNode& n : built.nodes) bad.nodes.push_back(n);
        bad.built = true;
        // Turn node e.node into the edited form; a leaf made an inner node
        // and back are both covered by the cases.
        bad.nodes[e.node].first = e.first;
        bad.nodes[e.node].count = e.count;
        Bytes bytes;
        ASSERT_TRUE(writeMesh(bad, appendBytes, &bytes));
        TriangleMesh loaded(&allocator_);
        EXPECT_FALSE(load(bytes, &loaded)) << e.node << ": " << e.first << ", " << e.count;
    }
}

// A read callback that delivers nothing at all (a closed or empty source).
TEST_F(MeshSerializeTest, SourceThatDeliversNothing) {
    TriangleMesh loaded(&allocator_);
    auto nothing = [](void*, void*, int) {};
    EXPECT_FALSE(readMesh(&loaded, nothing, nullptr));
    EXPECT_FALSE(readMesh(&loaded, nullptr, nullptr));
}

struct Random {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    size_t below(size_t n) { return static_cast<size_t>(next()) % n; }
};

// Random bit flips, byte runs, cuts and splices of real streams. Checked
// chunks make almost every mutation a refusal; whatever loads must be a
// mesh the queries can walk.
TEST_F(MeshSerializeTest, FuzzedStreamsNeverCrash) {
    TriangleMesh small(&allocator_), large(&allocator_);
    build(&small, 4);
    build(&large, 70);
    const Bytes streams[2] = {stored(small), stored(large)};
    Random random{0x9E3779B9u};
    ShapeRef ball(&allocator_, createSphere(&allocator_, 0.7f, {}));
    int loadedCount = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = streams[round % 2];
        int mutations = 1 + static_cast<int>(random.below(4));
        for (int m = 0; m < mutations; ++m) {
            size_t at = random.below(bytes.size());
            switch (random.below(4)) {
                case 0:
                    bytes[at] ^= static_cast<unsigned char>(1u << random.below(8));
                    break;
                case 1:
                    for (size_t k = at; k < std::min(bytes.size(), at + 1 + random.below(64)); ++k) {
                        bytes[k] = static_cast<unsigned char>(random.next());
                    }
                    break;
                case 2:
                    bytes.resize(at);
                    break;
                default:
                    bytes.insert(bytes.begin() + static_cast<long>(at), streams[0].begin(), streams[0].end());
                    break;
            }
            if (bytes.empty()) break;
        }
        TriangleMesh loaded(&allocator_);
        if (!load(bytes, &loaded)) continue;
        ++loadedCount;
        ContactPoint p[kMaxPairPoints];
        collideMeshConvex(loaded, {}, ball.get(), place({2, 0.5f, 2}), p, kMaxPairPoints);
        float t;
        Vec3 n;
        rayCastMesh(loaded, {1, 5, 1}, {1, -5, 1}, &t, &n);
    }
    EXPECT_LT(loadedCount, 300) << "checksums refuse nearly every mutation";
}

}  // namespace
}  // namespace engine
