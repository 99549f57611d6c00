// The command table as data: one row per command, built at compile time from
// the command list. The native registry, the string-table resource and the
// export list are all made from it.
#pragma once

#include "resources/command_signature.h"

namespace kwz {

struct CommandEntry {
    int id;
    const char* name;           // as BASIC writes it, without "["
    FixedString<kRowCapacity> row;
    FixedString<96> decoratedName;
    FixedString<96> itaniumName;  // empty for commands without one
    void* function;             // null in the generator, which links no commands
};

extern const CommandEntry kCommandTable[];
extern const int kCommandCount;

}  // namespace kwz
