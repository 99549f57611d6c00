// The host functions the plug-in binds by decorated name, with the names of
// the C++ functions that carry them. Each library's export list (native
// registry or .def file) maps the decorated name onto the function.
#pragma once

namespace host {

// Core library.
unsigned long GetGlobPtr();  // ?GetGlobPtr@@YAKXZ

// 3D-object library.
int GetExist(int object);                                        // ?GetExist@@YAHH@Z
void Clone(int newObject, int object);                           // ?Clone@@YAXHH@Z
void DeleteEx(int object);                                       // ?DeleteEx@@YAXH@Z
void Position(int object, float x, float y, float z);            // ?Position@@YAXHMMM@Z
void Rotate(int object, float x, float y, float z);              // ?Rotate@@YAXHMMM@Z
void RotateLimb(int object, int limb, float x, float y, float z);  // ?RotateLimb@@YAXHHMMM@Z
int GetMeshExist(int mesh);                                      // ?GetMeshExist@@YAHH@Z
void CloneMeshToNewFormat(int object, unsigned long vertexFormat);  // ?CloneMeshToNewFormat@@YAXHK@Z
void PerformCheckListForLimbs(int object);                       // ?PerformCheckListForLimbs@@YAXH@Z
void MakeObjectFromLimb(int newObject, int object, int limb);    // ?MakeObjectFromLimb@@YAXHHH@Z
void MakeMeshFromObject(int newMesh, int object);                // ?MakeMeshFromObject@@YAXHH@Z
void DeleteMesh(int mesh);                                       // ?DeleteMesh@@YAXH@Z

// Memblock library.
int MemblockExist(int memblock);                                 // ?MemblockExist@@YAHH@Z
void CreateMemblockFromMesh(int memblock, int mesh);             // ?CreateMemblockFromMesh@@YAXHH@Z
unsigned long ReadMemblockDWord(int memblock, int offset);       // ?ReadMemblockDWord@@YAKHH@Z
unsigned long ReadMemblockFloat(int memblock, int offset);       // ?ReadMemblockFloat@@YAKHH@Z
void DeleteMemblock(int memblock);                               // ?DeleteMemblock@@YAXH@Z

// System library.
int ChecklistQuantity();  // ?ChecklistQuantity@@YAHXZ

// The globals structure of the core library.
unsigned char* globals();

}  // namespace host
