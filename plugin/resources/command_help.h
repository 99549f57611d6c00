// The help text of every command, from the help list (command_help.inc),
// keyed by command id like the command table.
#pragma once

namespace kwz {

struct CommandHelp {
    int id;
    const char* subsystem;   // world, math, collision, body, material, joint or ragdoll
    const char* summary;
    const char* parameters;  // "name: meaning" per parameter, separated by "|"
    const char* registers;
    const char* result;
    const char* failure;
};

extern const CommandHelp kCommandHelp[];
extern const int kCommandHelpCount;

// The entry of a command id, or null when the help list lacks it.
const CommandHelp* findCommandHelp(int id);

}  // namespace kwz
