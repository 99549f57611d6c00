// Declarations of every exported command, from the command list.
#pragma once

#define KWZ_COMMAND(id, result, name, parameters) result name parameters;
#include "resources/commands.inc"
