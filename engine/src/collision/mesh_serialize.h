// The stored form of a built triangle mesh: its triangles and its hierarchy
// as they stand, so a load skips the build.
//
// Layout, little-endian 32-bit words: a header of magic "KWZT", version,
// triangle count, node count, dropped-face count and the header's checksum;
// then the body (per triangle: nine vertex floats, three normal floats, the
// attribute and the active-edge bits; per node: six box floats, first and
// count) cut into chunks of kMeshChunkBytes (the last one shorter), each
// followed by its checksum (meshChecksum).
#pragma once

#include "collision/triangle_mesh.h"

namespace engine {

constexpr uint32_t kMeshFormatVersion = 1;
constexpr int kMeshChunkBytes = 65536;

// The caller's byte sink and source. A read that cannot deliver leaves the
// buffer as it was; the reader zeroes it first, so a short source shows up
// as a checksum mismatch.
using MeshWriteFunction = void (*)(void* handle, const void* bytes, int size);
using MeshReadFunction = void (*)(void* handle, void* buffer, int size);

// FNV-1a style over little-endian words: four lanes of 64-bit words, then
// the 32-bit words left, folded to 32 bits. size is a multiple of 4.
uint32_t meshChecksum(const unsigned char* bytes, int size);

// False (and nothing written) when the mesh is not built or memory ran out.
bool writeMesh(const TriangleMesh& mesh, MeshWriteFunction write, void* handle);
// Reads what writeMesh wrote. Anything else (truncated, corrupt, another
// version, counts out of range, a hierarchy that is not a tree over the
// triangles) gives false and an empty mesh. Memory grows only with chunks
// whose checksum holds, never with a count taken on trust.
bool readMesh(TriangleMesh* mesh, MeshReadFunction read, void* handle);

}  // namespace engine
