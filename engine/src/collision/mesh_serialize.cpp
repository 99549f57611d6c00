#include "collision/mesh_serialize.h"

#include <cmath>
#include <cstring>

#include "core/settings.h"

namespace engine {

namespace {

constexpr uint32_t kMagic = 0x545A574Bu;  // "KWZT" in file order
constexpr int kHeaderWords = 6;
constexpr int kTriangleWords = 14;
constexpr int kNodeWords = 8;

uint32_t getWord(const unsigned char* at);

// FNV-1a over 32-bit little-endian words with a 64-bit state, folded to 32
// bits; size is a multiple of 4.
uint32_t checksum(const unsigned char* bytes, int size) {
    uint64_t hash = 14695981039346656037ull;
    for (int i = 0; i + 4 <= size; i += 4) hash = (hash ^ getWord(bytes + i)) * 1099511628211ull;
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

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

float wordFloat(uint32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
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
        putWord(buffer + used, checksum(buffer, used));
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

// Body words come in chunk by chunk, each checked before any word of it is
// used. remaining counts the body bytes still to come.
struct ChunkReader {
    MeshReadFunction read;
    void* handle;
    unsigned char* buffer;
    long long remaining;
    int size = 0;
    int at = 0;

    bool word(uint32_t* w) {
        if (at == size) {
            if (remaining <= 0) return false;
            size = remaining < kMeshChunkBytes ? static_cast<int>(remaining) : kMeshChunkBytes;
            remaining -= size;
            std::memset(buffer, 0, static_cast<size_t>(size) + 4);
            read(handle, buffer, size + 4);
            if (getWord(buffer + size) != checksum(buffer, size)) return false;
            at = 0;
        }
        *w = getWord(buffer + at);
        at += 4;
        return true;
    }
    bool real(float* f) {
        uint32_t w;
        if (!word(&w)) return false;
        *f = wordFloat(w);
        return std::isfinite(*f);
    }
    bool vec(Vec3* v) { return real(&v->x) && real(&v->y) && real(&v->z); }
};

bool readTriangle(ChunkReader& in, MeshTriangle* t) {
    uint32_t attribute, edges;
    if (!in.vec(&t->vertices[0]) || !in.vec(&t->vertices[1]) || !in.vec(&t->vertices[2]) || !in.vec(&t->normal) ||
        !in.word(&attribute) || !in.word(&edges)) {
        return false;
    }
    t->attribute = static_cast<int32_t>(attribute);
    t->activeEdges = edges;
    return edges <= kAllEdgesActive && std::fabs(lengthSquared(t->normal) - 1.0f) < 1.0e-3f;
}

bool readNode(ChunkReader& in, BvhNode* n, int triangleCount) {
    uint32_t first, count;
    if (!in.vec(&n->box.min) || !in.vec(&n->box.max) || !in.word(&first) || !in.word(&count)) return false;
    n->first = static_cast<int32_t>(first);
    n->count = static_cast<int32_t>(count);
    if (!(n->box.min.x <= n->box.max.x && n->box.min.y <= n->box.max.y && n->box.min.z <= n->box.max.z)) return false;
    if (n->count == 0) return true;
    return n->count > 0 && n->count <= kBvhLeafTriangles && n->first >= 0 && n->first <= triangleCount - n->count;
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

bool writeMesh(const TriangleMesh& mesh, MeshWriteFunction write, void* handle) {
    if (!mesh.built || write == nullptr) return false;
    unsigned char* buffer = static_cast<unsigned char*>(mesh.allocator->alloc(kMeshChunkBytes + 4));
    if (buffer == nullptr) return false;
    unsigned char header[4 * kHeaderWords];
    const uint32_t words[kHeaderWords - 1] = {kMagic, kMeshFormatVersion, static_cast<uint32_t>(mesh.triangles.size()),
                                              static_cast<uint32_t>(mesh.nodes.size()),
                                              static_cast<uint32_t>(mesh.droppedFaces)};
    for (int i = 0; i < kHeaderWords - 1; ++i) putWord(header + 4 * i, words[i]);
    putWord(header + 4 * (kHeaderWords - 1), checksum(header, 4 * (kHeaderWords - 1)));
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
        getWord(header + 20) != checksum(header, 20)) {
        return false;
    }
    if (triangles > static_cast<uint32_t>(kMaxMeshTriangles) || dropped > 0x7FFFFFFFu) return false;
    if (triangles == 0 ? nodes != 0 : (nodes == 0 || nodes > 2 * triangles - 1)) return false;

    unsigned char* buffer = static_cast<unsigned char*>(mesh->allocator->alloc(kMeshChunkBytes + 4));
    if (buffer == nullptr) return false;
    long long body = 4LL * (kTriangleWords * static_cast<long long>(triangles) + kNodeWords * static_cast<long long>(nodes));
    ChunkReader in{read, handle, buffer, body};
    bool ok = true;
    for (uint32_t i = 0; ok && i < triangles; ++i) {
        MeshTriangle t;
        ok = readTriangle(in, &t);
        int before = mesh->triangles.size();
        if (ok) mesh->triangles.push_back(t);
        ok = ok && mesh->triangles.size() > before;
    }
    for (uint32_t i = 0; ok && i < nodes; ++i) {
        BvhNode n;
        ok = readNode(in, &n, static_cast<int>(triangles));
        int before = mesh->nodes.size();
        if (ok) mesh->nodes.push_back(n);
        ok = ok && mesh->nodes.size() > before;
    }
    mesh->allocator->free(buffer, kMeshChunkBytes + 4);
    if (!ok || !isTree(*mesh)) {
        beginMeshBuild(mesh);
        return false;
    }
    mesh->droppedFaces = static_cast<int>(dropped);
    mesh->built = true;
    return true;
}

}  // namespace engine
