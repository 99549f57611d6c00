// DBPro's own commands that physics programs use, carried out by the host
// stand-in: frames, objects and their queries. Headless, so wait and
// wait key return at once.
#pragma once

#include "catalog.h"

namespace kwzrun {

void addHostCommands(Catalog& catalog);

}  // namespace kwzrun
