// One row of the command catalog: a command as a program names it, the
// types it takes and returns, and what carries it out. Plug-in rows come from
// the plug-in's command table; the language's own functions and the host
// commands are rows of the same shape, so one overload rule serves all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "value.h"

namespace kwzrun {

class Machine;

// Carries out a built-in row. args are already converted to the row's
// parameter types. Returns false after machine.fail() to stop the program.
using NativeHandler = bool (*)(Machine& machine, const std::vector<Value>& args, Value& result);

struct CommandRow {
    std::string name;         // lower case, words separated by one space
    std::string displayName;  // as registered, for messages
    bool returnsValue = false;
    ValueType result = ValueType::Int;
    std::vector<ValueType> params;
    NativeHandler handler = nullptr;  // built-in rows
    void* address = nullptr;          // plug-in rows: a cdecl function
    int order = 0;                    // registration order, later wins ties
};

// Reads a plug-in command-table row: "name[%letters%decorated[%description]".
// Returns false with a reason for a row this runner cannot call.
struct PluginRow {
    std::string name;         // as written, without "["
    bool returnsValue = false;
    char resultLetter = 0;    // 'L' or 'F' when returnsValue
    std::string paramLetters; // one of L, F, S per parameter
    std::string decoratedName;
};
bool parsePluginRow(const std::string& text, PluginRow& row, std::string& reason);

// The value type a command-table letter stands for.
bool letterType(char letter, ValueType& type);

// The catalog row of a parsed row (name lowered, letters as types), with no
// callee yet.
CommandRow catalogRow(const PluginRow& row);

// A built-in row written the way the command table writes its rows:
// nativeRow("object exist[", "LL", handler). The letters must be valid.
CommandRow nativeRow(const char* name, const char* letters, NativeHandler handler);

}  // namespace kwzrun
