// The command table, built at compile time from the command list. The
// resource generator compiles this file without the commands themselves.
#include "resources/command_table.h"

#include "resources/commands.h"

namespace kwz {

#ifdef KWZ_TABLE_WITHOUT_FUNCTIONS
#define KWZ_COMMAND_ADDRESS(result, name, parameters) nullptr
#else
#define KWZ_COMMAND_ADDRESS(result, name, parameters) \
    reinterpret_cast<void*>(static_cast<result(*) parameters>(&name))
#endif

#define KWZ_COMMAND_ENTRY(id, result, name, parameters, description)                                  \
    {id, #name, commandRow<result parameters>(#name, description),                                   \
     CommandSignature<result parameters>::decoratedName(#name),                                      \
     CommandSignature<result parameters>::itaniumName(#name), KWZ_COMMAND_ADDRESS(result, name, parameters)},

const CommandEntry kCommandTable[] = {
#define KWZ_COMMAND(id, result, name, parameters) KWZ_COMMAND_ENTRY(id, result, name, parameters, nullptr)
#define KWZ_COMMAND_DESCRIBED(id, result, name, parameters, description) \
    KWZ_COMMAND_ENTRY(id, result, name, parameters, description)
#include "resources/commands.inc"
};

const int kCommandCount = sizeof kCommandTable / sizeof kCommandTable[0];

}  // namespace kwz
