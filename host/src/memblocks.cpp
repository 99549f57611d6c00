// The memblock library: numbered byte buffers, and the memblock of a mesh.
// A mesh memblock holds the vertex format code, the bytes per vertex and the
// vertex count (32 bits each), then every vertex of the plain triangle list:
// its position as three floats, the rest of the vertex zero.
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "host_functions.h"
#include "store.h"

namespace {

std::map<int, std::vector<unsigned char>>& memblocks() {
    static std::map<int, std::vector<unsigned char>> store;
    return store;
}

std::vector<uint32_t>& floatReads() {
    static std::vector<uint32_t> reads;
    return reads;
}

void clearMemblocks() {
    memblocks().clear();
    floatReads().clear();
}

const bool kResetHooked = (hostAddResetHook(&clearMemblocks), true);

// Bytes per vertex of a flexible vertex format: the position, a normal, a
// diffuse colour and two floats per texture coordinate set.
unsigned bytesPerVertex(unsigned vertexFormat) {
    unsigned bytes = 12;
    if (vertexFormat & HOST_FORMAT_NORMAL) bytes += 12;
    if (vertexFormat & HOST_FORMAT_DIFFUSE) bytes += 4;
    bytes += 8 * ((vertexFormat >> 8) & 0xF);
    return bytes;
}

void put32(std::vector<unsigned char>& block, size_t offset, const void* value) {
    std::memcpy(block.data() + offset, value, 4);
}

// The 4 bytes at offset, or false when they are not all inside the memblock.
bool read32(int memblock, int offset, unsigned long& value, const char* what) {
    auto it = memblocks().find(memblock);
    if (it == memblocks().end()) {
        hostLogError(what, memblock);
        return false;
    }
    if (offset < 0 || static_cast<size_t>(offset) + 4 > it->second.size()) {
        hostLogError("memblock position out of range", offset);
        return false;
    }
    uint32_t word;
    std::memcpy(&word, it->second.data() + offset, 4);
    value = word;
    return true;
}

}  // namespace

namespace host {

int MemblockExist(int memblock) {
    hostLogCall("?MemblockExist@@YAHH@Z");
    return memblocks().count(memblock) != 0 ? 1 : 0;
}

void CreateMemblockFromMesh(int memblock, int mesh) {
    hostLogCall("?CreateMemblockFromMesh@@YAXHH@Z");
    unsigned vertexFormat = 0;
    int vertexCount = 0;
    const float* positions = nullptr;
    if (hostMeshVertices(mesh, &vertexFormat, &vertexCount, &positions) == 0) {
        return hostLogError("make memblock from mesh", mesh);
    }
    unsigned stride = bytesPerVertex(vertexFormat);
    std::vector<unsigned char> block(12 + static_cast<size_t>(stride) * static_cast<size_t>(vertexCount), 0);
    put32(block, 0, &vertexFormat);
    put32(block, 4, &stride);
    put32(block, 8, &vertexCount);
    for (int i = 0; i < vertexCount; ++i) std::memcpy(block.data() + 12 + static_cast<size_t>(stride) * i, positions + 3 * i, 12);
    memblocks()[memblock] = std::move(block);
}

unsigned long ReadMemblockDWord(int memblock, int offset) {
    hostLogCall("?ReadMemblockDWord@@YAKHH@Z");
    unsigned long value = 0;
    return read32(memblock, offset, value, "read dword of memblock") ? value : 0;
}

// The result register carries the float's 32-bit pattern.
unsigned long ReadMemblockFloat(int memblock, int offset) {
    hostLogCall("?ReadMemblockFloat@@YAKHH@Z");
    unsigned long value = 0;
    if (!read32(memblock, offset, value, "read float of memblock")) value = 0;
    floatReads().push_back(static_cast<uint32_t>(value));
    return value;
}

void DeleteMemblock(int memblock) {
    hostLogCall("?DeleteMemblock@@YAXH@Z");
    if (memblocks().erase(memblock) == 0) hostLogError("delete memblock", memblock);
}

}  // namespace host

extern "C" {

int hostMemblockExists(int memblock) { return memblocks().count(memblock) != 0 ? 1 : 0; }

int hostMemblockCount(void) { return static_cast<int>(memblocks().size()); }

int hostFloatReadCount(void) { return static_cast<int>(floatReads().size()); }

float hostFloatRead(int index) {
    if (index < 0 || index >= static_cast<int>(floatReads().size())) return 0.0f;
    float value;
    std::memcpy(&value, &floatReads()[static_cast<size_t>(index)], sizeof value);
    return value;
}

void hostMakeMemblock(int memblock, const unsigned char* bytes, int size) {
    if (size < 0) return;
    memblocks()[memblock].assign(bytes, bytes + size);
}

}  // extern "C"
