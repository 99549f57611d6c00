// The Windows runner under Wine: its own prefix beside the Windows build,
// no display, no Mono or Gecko prompts, no Wine chatter on stderr.
#include <cstdlib>

#include "runner_process.h"

namespace kwzrun_test {

std::vector<std::string> runnerCommand() {
    static const bool configured = [] {
        setenv("WINEPREFIX", KWZRUN_WINE_PREFIX, 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree=,mshtml=", 1);
        unsetenv("DISPLAY");
        return true;
    }();
    (void)configured;
    return {"wine", KWZRUN_WINDOWS};
}

}  // namespace kwzrun_test
