// The module-level objects that need work at load, in their start-up order.
// Registers, tables and standard values before them are constant-initialised
// and so exist before any of these run. Shut-down runs in reverse: the host
// core library is released first.
#include "frame/frame_timer.h"
#include "frame/host_binding.h"

namespace kwz {

FrameTimer frameTimer;
HostCoreBinding hostCore;

}  // namespace kwz
