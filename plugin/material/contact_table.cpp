#include "material/contact_table.h"

namespace kwz {

ContactRecord contactTable[kContactTableSize];

namespace {

// Every record below this one is in use, so the search for the lowest free
// record starts here rather than at 1.
int lowestFree = 1;

}  // namespace

ContactRecord* takeContact() {
    for (int i = lowestFree; i < kContactTableSize; ++i) {
        if (contactTable[i].inUse == 0) {
            contactTable[i].inUse = 1;
            lowestFree = i + 1;
            return &contactTable[i];
        }
    }
    lowestFree = kContactTableSize;
    return nullptr;
}

void releaseContact(ContactRecord& record) {
    record = ContactRecord();
    int index = static_cast<int>(&record - contactTable);
    if (index < lowestFree) lowestFree = index;
}

void clearContactsInUse() {
    for (int i = 1; i < kContactTableSize; ++i) {
        if (contactTable[i].inUse == 1) contactTable[i] = ContactRecord();
    }
    lowestFree = 1;
}

void clearAllContacts() {
    for (int i = 1; i < kContactTableSize; ++i) contactTable[i] = ContactRecord();
    lowestFree = 1;
}

}  // namespace kwz
