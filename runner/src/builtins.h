// The language's own functions: DBPro's degree trigonometry, number and
// string conversions, random numbers, rgb and the headless timer.
#pragma once

#include "catalog.h"

namespace kwzrun {

void addLanguageFunctions(Catalog& catalog);

}  // namespace kwzrun
