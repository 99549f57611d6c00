// The system library: the checklist's entry count.
#include "host_functions.h"
#include "store.h"

namespace host {

int ChecklistQuantity() {
    hostLogCall("?ChecklistQuantity@@YAHXZ");
    return hostChecklistCount();
}

}  // namespace host
