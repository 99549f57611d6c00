#include "material/contact_table.h"

namespace kwz {

ContactRecord contactTable[kContactTableSize];

void clearContactsInUse() {
    for (int i = 1; i < kContactTableSize; ++i) {
        if (contactTable[i].inUse == 1) contactTable[i] = ContactRecord();
    }
}

void clearAllContacts() {
    for (int i = 1; i < kContactTableSize; ++i) contactTable[i] = ContactRecord();
}

}  // namespace kwz
