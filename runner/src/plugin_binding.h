// Registers the plug-in's commands in the catalog from its command table,
// as DBPro's compiler learns them: string ids 1 to 1000, in id order.
#pragma once

#include <ostream>

#include "catalog.h"
#include "plugin_library.h"

namespace kwzrun {

// Rows that cannot be read or whose function is missing are reported on
// warnings and left out. Returns the number of rows registered.
int addPluginCommands(Catalog& catalog, const PluginLibrary& library, std::ostream& warnings);

}  // namespace kwzrun
