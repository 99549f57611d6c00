/*
 * Supplies the command that starts the runner, a single word fixed at build time.
 */
#include "runner_process.h"

namespace kwzrun_test {

std::vector<std::string> runnerCommand() { return {KWZRUN_NATIVE}; }

}  // namespace kwzrun_test
