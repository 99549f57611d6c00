/*
 * Joins file, position and message into one line, such as "main.dba:3:7: expected a variable".
 */
#include "diagnostic.h"

namespace kwzrun {

std::string formatDiagnostic(const std::string& file, const Diagnostic& diagnostic) {
    return file + ":" + std::to_string(diagnostic.pos.line) + ":" + std::to_string(diagnostic.pos.column) + ": " +
           diagnostic.message;
}

}  // namespace kwzrun
