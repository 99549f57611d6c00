/*
 * Expands the help list into a constant array, turning each subsystem word into a string, and
 * finds an entry by scanning for its id; the first match wins.
 */
#include "resources/command_help.h"

namespace kwz {

const CommandHelp kCommandHelp[] = {
#define KWZ_HELP(id, subsystem, summary, parameters, registers, result, failure) \
    {id, #subsystem, summary, parameters, registers, result, failure},
#include "resources/command_help.inc"
};

const int kCommandHelpCount = sizeof kCommandHelp / sizeof kCommandHelp[0];

const CommandHelp* findCommandHelp(int id) {
    for (int i = 0; i < kCommandHelpCount; ++i) {
        if (kCommandHelp[i].id == id) return &kCommandHelp[i];
    }
    return nullptr;
}

}  // namespace kwz
