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

// The globals structure of the core library.
unsigned char* globals();

}  // namespace host
