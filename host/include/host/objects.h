/* The simulated DBPro runtime, as tests and the runner see it: numbered 3D
 * objects with position, rotation in degrees and limbs with geometry, meshes,
 * memblocks, the limb checklist, the core globals, and a log of the host
 * functions the plug-in called. The plug-in itself reaches
 * the host only through the decorated-name functions of host_functions.h. */
#ifndef HOST_OBJECTS_H
#define HOST_OBJECTS_H

#if defined(_WIN32)
#  if defined(HOST_BUILD_DLL)
#    define HOST_API __declspec(dllexport)
#  else
#    define HOST_API __declspec(dllimport)
#  endif
#else
#  define HOST_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum HostObjectKind { HOST_OBJECT_NONE = 0, HOST_OBJECT_BOX = 1, HOST_OBJECT_SPHERE = 2, HOST_OBJECT_OTHER = 3 };

/* Natively: registers the core library and its libraries in the in-process
 * module registry and fills the core globals. Call it before loading the
 * plug-in. On Windows the DLLs are the libraries and this does nothing. */
HOST_API void hostInstall(void);
/* The same, with the core library registered under coreName alone (a
 * program folder whose core library has another of its names). */
HOST_API void hostInstallAs(const char* coreName);
/* Deletes every object, mesh and memblock, empties the checklist and clears
 * the call log and the host errors. */
HOST_API void hostReset(void);

/* Byte offsets of the module handles in the core globals. */
enum { HOST_SYSTEM_MODULE_OFFSET = 72, HOST_MEMBLOCK_MODULE_OFFSET = 84, HOST_OBJECT_MODULE_OFFSET = 100 };
/* Reads or replaces one 32-bit module handle of the globals (0 = the
 * program does not bundle that library). */
HOST_API unsigned hostGetModuleHandle(int offset);
HOST_API void hostSetModuleHandle(int offset, unsigned handle);

/* Vertex format codes (flexible vertex format bits): position only, and the
 * position, normal and one texture coordinate set of a new object. */
enum { HOST_FORMAT_POSITION = 0x002, HOST_FORMAT_NORMAL = 0x010, HOST_FORMAT_DIFFUSE = 0x040,
       HOST_FORMAT_STANDARD = 0x112 };

/* Objects. A make command on a number in use replaces that object, as DBPro
 * reports an error and goes on. Sizes are full lengths. A box's limb 0 holds
 * 36 vertices (12 triangles: faces z-, z+, y+, y-, x+, x-), a sphere's a
 * triangle list of 12 bands by 12 segments; every triangle is wound so that
 * (v1 - v0) x (v2 - v0) points out of the solid. */
HOST_API void hostMakeObjectBox(int id, float width, float height, float depth);
HOST_API void hostMakeObjectCube(int id, float size);
HOST_API void hostMakeObjectSphere(int id, float diameter);
/* An object whose limb 0 holds vertexCount vertices (x, y, z each). */
HOST_API void hostMakeObjectTriangles(int id, const float* positions, int vertexCount);
HOST_API int hostObjectExists(int id);
HOST_API unsigned hostObjectVertexFormat(int id);
HOST_API void hostPositionObject(int id, float x, float y, float z);
HOST_API void hostRotateObject(int id, float x, float y, float z);
HOST_API void hostDeleteObject(int id);
HOST_API void hostColorObject(int id, unsigned rgb);
HOST_API int hostObjectKind(int id);
HOST_API void hostObjectSize(int id, float* whd);
HOST_API unsigned hostObjectColor(int id);
HOST_API void hostObjectPosition(int id, float* xyz);
HOST_API void hostObjectAngles(int id, float* xyz);
/* The lowest existing object number above after, or 0 when there is none. */
HOST_API int hostNextObject(int after);
HOST_API int hostObjectCount(void);

/* Limbs: limb 0 is the object's root; added limbs are numbered from 1. */
HOST_API int hostAddLimb(int id);
HOST_API int hostLimbCount(int id);
HOST_API void hostLimbAngles(int id, int limb, float* xyz);
/* Replaces the geometry of a limb with vertexCount vertices (a plain
 * triangle list, x, y, z each). */
HOST_API void hostSetLimbVertices(int id, int limb, const float* positions, int vertexCount);
HOST_API int hostLimbVertexCount(int id, int limb);

/* Meshes and memblocks that exist now. hostMakeMemblock makes a memblock
 * of the given bytes, as a program's make memblock and writes would. */
HOST_API int hostMeshExists(int mesh);
HOST_API int hostMeshCount(void);
HOST_API int hostMemblockExists(int memblock);
HOST_API int hostMemblockCount(void);
HOST_API void hostMakeMemblock(int memblock, const unsigned char* bytes, int size);
/* Every value ReadMemblockFloat returned since the reset, oldest first. */
HOST_API int hostFloatReadCount(void);
HOST_API float hostFloatRead(int index);

/* Every host function the plug-in called, by decorated name, oldest first. */
HOST_API int hostCallCount(void);
HOST_API const char* hostCallName(int index);
HOST_API void hostClearCalls(void);

/* Runtime errors the host reported (e.g. an object that does not exist). */
HOST_API int hostErrorCount(void);
HOST_API const char* hostErrorText(int index);
HOST_API void hostClearErrors(void);

#ifdef __cplusplus
}
#endif

#endif
