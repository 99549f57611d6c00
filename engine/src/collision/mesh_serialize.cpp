#include "collision/mesh_serialize.h"

#include <cmath>
#include <algorithm>
#include <cstring>

#include "core/settings.h"

namespace engine {

namespace {

constexpr uint32_t kMagic = 0x545A574Bu;  // "KWZT" in file order
constexpr int kHeaderWords = 6;
constexpr int kTriangleWords = 14;
constexpr int kNodeWords = 8;

void putWord(unsigned char* at, uint32_t word) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(word >> (8 * i));
}

uint32_t getWord(const unsigned char* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

uint32_t floatWord(float f) {
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// Body words go out through a chunk buffer; each full chunk leaves with its
// checksum.
struct ChunkWriter {
    MeshWriteFunction write;
    void* handle;
    unsigned char* buffer;  // kMeshChunkBytes + 4
    int used = 0;

    void flush() {
        if (used == 0) return;
        putWord(buffer + used, meshChecksum(buffer, used));
        write(handle, buffer, used + 4);
        used = 0;
    }
    void word(uint32_t w) {
        putWord(buffer + used, w);
        used += 4;
        if (used == kMeshChunkBytes) flush();
    }
    void vec(const Vec3& v) {
        word(floatWord(v.x));
        word(floatWord(v.y));
        word(floatWord(v.z));
    }
};

// The body's records are the structs' own layout in little-endian words
// (every target of the engine is little-endian x86), so a checked body is
// copied as it stands and then checked field by field.
static_assert(sizeof(MeshTriangle) == 4 * kTriangleWords, "a triangle record is its struct");
static_assert(sizeof(BvhNode) == 4 * kNodeWords, "a node record is its struct");

bool finiteVec(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool validTriangle(const MeshTriangle& t) {
    return finiteVec(t.vertices[0]) && finiteVec(t.vertices[1]) && finiteVec(t.vertices[2]) && finiteVec(t.normal) &&
           t.activeEdges <= kAllEdgesActive && std::fabs(lengthSquared(t.normal) - 1.0f) < 1.0e-3f;
}

bool validNode(const BvhNode& n, int triangleCount) {
    if (!finiteVec(n.box.min) || !finiteVec(n.box.max)) return false;
    if (!(n.box.min.x <= n.box.max.x && n.box.min.y <= n.box.max.y && n.box.min.z <= n.box.max.z)) return false;
    if (n.count == 0) return true;
    return n.count > 0 && n.count <= kBvhLeafTriangles && n.first >= 0 && n.first <= triangleCount - n.count;
}

// Copies bytes [from, from + size) of a region of records (the triangle or
// node section of the body) into the array, grown to hold every record the
// bytes reach: memory grows with checked bytes only.
template <class T>
bool copyRecords(Array<T>* records, long long from, const unsigned char* bytes, int size) {
    if (size <= 0) return true;
    int reach = static_cast<int>((from + size + static_cast<long long>(sizeof(T)) - 1) / static_cast<long long>(sizeof(T)));
    if (records->size() < reach) records->resize(reach);
    if (records->size() < reach) return false;
    std::memcpy(reinterpret_cast<unsigned char*>(records->data()) + from, bytes, static_cast<size_t>(size));
    return true;
}

// Reads the body chunk by chunk, each chunk checked before its bytes are
// used and before the next is asked for, into the triangles and the nodes.
bool readBody(MeshReadFunction read, void* handle, long long triangleBytes, long long nodeBytes, TriangleMesh* mesh) {
    unsigned char* buffer = static_cast<unsigned char*>(mesh->allocator->alloc(kMeshChunkBytes + 4));
    if (buffer == nullptr) return false;
    bool ok = true;
    for (long long at = 0; ok && at < triangleBytes + nodeBytes;) {
        long long left = triangleBytes + nodeBytes - at;
        int chunk = left < kMeshChunkBytes ? static_cast<int>(left) : kMeshChunkBytes;
        std::memset(buffer, 0, static_cast<size_t>(chunk) + 4);
        read(handle, buffer, chunk + 4);
        ok = getWord(buffer + chunk) == meshChecksum(buffer, chunk);
        // The part of the chunk before the node section, then the rest.
        int inTriangles = at < triangleBytes ? static_cast<int>(std::min<long long>(chunk, triangleBytes - at)) : 0;
        ok = ok && copyRecords(&mesh->triangles, at, buffer, inTriangles);
        ok = ok && copyRecords(&mesh->nodes, at + inTriangles - triangleBytes, buffer + inTriangles, chunk - inTriangles);
        at += chunk;
    }
    mesh->allocator->free(buffer, kMeshChunkBytes + 4);
    return ok;
}

// The nodes form one tree in depth-first order: every inner node's children
// are the next node and a later one, every node is reached exactly once and
// no path is deeper than kMaxBvhDepth.
bool isTree(const TriangleMesh& mesh) {
    int n = mesh.nodes.size();
    if (n == 0) return mesh.triangles.empty();
    int stack[kMaxBvhDepth];
    int depths[kMaxBvhDepth];
    int top = 0, visited = 0, expected = 0;
    stack[top] = 0;
    depths[top++] = 1;
    // Depth-first order means the walk meets the nodes as 0, 1, 2, ...
    while (top > 0) {
        int node = stack[--top], depth = depths[top];
        if (node != expected || depth > kMaxBvhDepth) return false;
        ++expected;
        ++visited;
        const BvhNode& b = mesh.nodes[node];
        if (b.count > 0) continue;
        if (node + 1 >= n || b.first <= node + 1 || b.first >= n || top + 2 > kMaxBvhDepth) return false;
        stack[top] = b.first;
        depths[top++] = depth + 1;
        stack[top] = node + 1;
        depths[top++] = depth + 1;
    }
    return visited == n;
}

}  // namespace

uint32_t meshChecksum(const unsigned char* bytes, int size) {
    constexpr uint64_t kOffset = 14695981039346656037ull, kPrime = 1099511628211ull;
    // Four lanes of 64-bit words side by side, then the lanes and the tail.
    uint64_t lanes[4] = {kOffset, kOffset ^ 1u, kOffset ^ 2u, kOffset ^ 3u};
    int i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int k = 0; k < 4; ++k) {
            uint64_t word;
            std::memcpy(&word, bytes + i + 8 * k, sizeof word);
            lanes[k] = (lanes[k] ^ word) * kPrime;
        }
    }
    uint64_t hash = kOffset;
    for (uint64_t lane : lanes) hash = (hash ^ lane) * kPrime;
    for (; i + 4 <= size; i += 4) hash = (hash ^ getWord(bytes + i)) * kPrime;
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

bool writeMesh(const TriangleMesh& mesh, MeshWriteFunction write, void* handle) {
    if (!mesh.built || write == nullptr) return false;
    unsigned char* buffer = static_cast<unsigned char*>(mesh.allocator->alloc(kMeshChunkBytes + 4));
    if (buffer == nullptr) return false;
    unsigned char header[4 * kHeaderWords];
    const uint32_t words[kHeaderWords - 1] = {kMagic, kMeshFormatVersion, static_cast<uint32_t>(mesh.triangles.size()),
                                              static_cast<uint32_t>(mesh.nodes.size()),
                                              static_cast<uint32_t>(mesh.droppedFaces)};
    for (int i = 0; i < kHeaderWords - 1; ++i) putWord(header + 4 * i, words[i]);
    putWord(header + 4 * (kHeaderWords - 1), meshChecksum(header, 4 * (kHeaderWords - 1)));
    write(handle, header, sizeof header);

    ChunkWriter out{write, handle, buffer};
    for (const MeshTriangle& t : mesh.triangles) {
        for (const Vec3& v : t.vertices) out.vec(v);
        out.vec(t.normal);
        out.word(static_cast<uint32_t>(t.attribute));
        out.word(t.activeEdges);
    }
    for (const BvhNode& n : mesh.nodes) {
        out.vec(n.box.min);
        out.vec(n.box.max);
        out.word(static_cast<uint32_t>(n.first));
        out.word(static_cast<uint32_t>(n.count));
    }
    out.flush();
    mesh.allocator->free(buffer, kMeshChunkBytes + 4);
    return true;
}

bool readMesh(TriangleMesh* mesh, MeshReadFunction read, void* handle) {
    beginMeshBuild(mesh);
    if (read == nullptr) return false;
    unsigned char header[4 * kHeaderWords] = {};
    read(handle, header, sizeof header);
    uint32_t triangles = getWord(header + 8), nodes = getWord(header + 12), dropped = getWord(header + 16);
    if (getWord(header) != kMagic || getWord(header + 4) != kMeshFormatVersion ||
        getWord(header + 20) != meshChecksum(header, 20)) {
        return false;
    }
    if (triangles > static_cast<uint32_t>(kMaxMeshTriangles) || dropped > 0x7FFFFFFFu) return false;
    if (triangles == 0 ? nodes != 0 : (nodes == 0 || nodes > 2 * triangles - 1)) return false;

    long long size = 4LL * (kTriangleWords * static_cast<long long>(triangles) + kNodeWords * static_cast<long long>(nodes));
    long long triangleBytes = static_cast<long long>(sizeof(MeshTriangle)) * triangles;
    bool ok = readBody(read, handle, triangleBytes, size - triangleBytes, mesh) &&
              mesh->triangles.size() == static_cast<int>(triangles) && mesh->nodes.size() == static_cast<int>(nodes);
    for (int i = 0; ok && i < mesh->triangles.size(); ++i) ok = validTriangle(mesh->triangles[i]);
    for (int i = 0; ok && i < mesh->nodes.size(); ++i) ok = validNode(mesh->nodes[i], static_cast<int>(triangles));
    if (!ok || !isTree(*mesh)) {
        beginMeshBuild(mesh);
        return false;
    }
    mesh->droppedFaces = static_cast<int>(dropped);
    mesh->built = true;
    return true;
}

}  // namespace engine
