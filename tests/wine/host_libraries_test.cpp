// The host's libraries as real DLLs: the core finds the memblock and system
// libraries beside it and records their handles at offsets 84 and 72, and a
// position-only mesh memblock has the layout the plug-in reads.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "framework.h"
#include "host/objects.h"

namespace {

FARPROC hostFunction(int offset, const char* name) {
    // The host hands out module handles as 32-bit values, so the number is widened to pointer size
    // before it becomes a handle again.
    HMODULE module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(hostGetModuleHandle(offset)));
    return module != nullptr ? GetProcAddress(module, name) : nullptr;
}

// Function must match the export's real signature, as the casts check nothing. A missing module or
// export comes back as null, to be tested before the call.
template <typename Function>
Function bound(int offset, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(hostFunction(offset, name)));
}

}  // namespace

WINE_TEST(HostLibrariesSitAtTheirOffsets) {
    EXPECT_TRUE(hostGetModuleHandle(HOST_SYSTEM_MODULE_OFFSET) ==
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(GetModuleHandleA("DBProSystemDebug.dll"))));
    EXPECT_TRUE(hostGetModuleHandle(HOST_MEMBLOCK_MODULE_OFFSET) ==
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(GetModuleHandleA("DBProMemblocksDebug.dll"))));
    // Two null handles would also compare equal above, so both are checked against 0 as well.
    EXPECT_TRUE(hostGetModuleHandle(HOST_SYSTEM_MODULE_OFFSET) != 0);
    EXPECT_TRUE(hostGetModuleHandle(HOST_MEMBLOCK_MODULE_OFFSET) != 0);
}

WINE_TEST(BoxMeshMemblockThroughTheThreeLibraries) {
    // The decorated names spell out the types to bind: after YA (__cdecl) come the return type and
    // the parameters, with X for void, H for int and K for unsigned long. YAXHK is thus void (int,
    // unsigned long).
    auto clone = bound<void (*)(int, int)>(HOST_OBJECT_MODULE_OFFSET, "?Clone@@YAXHH@Z");
    auto convert = bound<void (*)(int, unsigned long)>(HOST_OBJECT_MODULE_OFFSET, "?CloneMeshToNewFormat@@YAXHK@Z");
    auto checklist = bound<void (*)(int)>(HOST_OBJECT_MODULE_OFFSET, "?PerformCheckListForLimbs@@YAXH@Z");
    auto meshFromObject = bound<void (*)(int, int)>(HOST_OBJECT_MODULE_OFFSET, "?MakeMeshFromObject@@YAXHH@Z");
    auto memblockFromMesh = bound<void (*)(int, int)>(HOST_MEMBLOCK_MODULE_OFFSET, "?CreateMemblockFromMesh@@YAXHH@Z");
    auto readDWord = bound<unsigned long (*)(int, int)>(HOST_MEMBLOCK_MODULE_OFFSET, "?ReadMemblockDWord@@YAKHH@Z");
    auto readFloat = bound<unsigned long (*)(int, int)>(HOST_MEMBLOCK_MODULE_OFFSET, "?ReadMemblockFloat@@YAKHH@Z");
    auto quantity = bound<int (*)()>(HOST_SYSTEM_MODULE_OFFSET, "?ChecklistQuantity@@YAHXZ");
    ASSERT_TRUE(clone && convert && checklist && meshFromObject && memblockFromMesh && readDWord && readFloat && quantity);

    hostMakeObjectBox(1, 2.0f, 2.0f, 2.0f);
    hostAddLimb(1);
    clone(2, 1);
    convert(2, HOST_FORMAT_POSITION);
    checklist(2);
    EXPECT_EQ(quantity(), 2);
    meshFromObject(1, 2);
    memblockFromMesh(1, 1);
    // The vertices start at byte 12, after these three words. Each takes 12 bytes, three floats of
    // position, and there are 36 because six faces of two triangles share no vertices.
    EXPECT_EQ(readDWord(1, 0), 2ul);
    EXPECT_EQ(readDWord(1, 4), 12ul);
    EXPECT_EQ(readDWord(1, 8), 36ul);
    // The first face is z-: every vertex of its first triangle has z = -1.
    for (int v = 0; v < 3; ++v) {
        // z is the third float of a vertex, so for v = 2 it sits at 12 + 24 + 8 = 44. The export
        // returns the float's bits in an integer, hence the memcpy: converting the number would
        // turn -1.0f into 3212836864.
        uint32_t bits = static_cast<uint32_t>(readFloat(1, 12 + 12 * v + 8));
        float z;
        std::memcpy(&z, &bits, sizeof z);
        EXPECT_EQ(z, -1.0f);
    }
    EXPECT_EQ(hostMemblockCount(), 1);
    EXPECT_EQ(hostMeshCount(), 1);
    hostReset();
    EXPECT_EQ(hostMemblockCount(), 0);
    EXPECT_EQ(hostErrorCount(), 0);
}
