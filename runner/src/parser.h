// Turns a program's text into a Program, or into the first error found.
#pragma once

#include <string>

#include "catalog.h"
#include "diagnostic.h"
#include "program.h"

namespace kwzrun {

struct ParseResult {
    bool ok = false;
    Diagnostic error;
    Program program;
};

// The catalog must outlive the program: calls refer to its rows.
ParseResult parseProgram(const std::string& source, const Catalog& catalog);

}  // namespace kwzrun
