// Contacts of a world: found from the broadphase, updated by the narrowphase
// each sub-step, and ended when the fat boxes part. Points of all contacts
// sit in one buffer rebuilt every sub-step; the previous buffer supplies the
// warm-start impulses of points with the same feature id.
#pragma once

#include "collision/broadphase.h"
#include "core/memory.h"
#include "core/pool.h"
#include "world/contact.h"

namespace engine {

struct World;

class ContactManager {
public:
    explicit ContactManager(Allocator* allocator);
    ~ContactManager();
    ContactManager(const ContactManager&) = delete;
    ContactManager& operator=(const ContactManager&) = delete;

    // New contacts for the proxies that were re-inserted in the broadphase.
    void findNewPairs(World& world);
    // Narrowphase for every contact with a simulated body; ends contacts
    // whose fat boxes no longer overlap. Velocities must already hold the
    // forces of this sub-step (the point speeds are measured here).
    void update(World& world, float dt);

    void destroyContactsOf(Body& body);
    void destroyAll();

    int count() const { return contacts_.size(); }
    Contact* at(int i) { return contacts_[i]; }
    ContactPointState* points(const Contact& c) { return points_.data() + c.pointStart; }
    // Drops point i of the contact (a process callback refused it).
    void removePoint(Contact& c, int i);

private:
    Contact* create(Body* a, Body* b);
    void destroy(Contact* contact);
    void collidePair(World& world, Contact& contact, float dt);

    Allocator* allocator_;
    Pool<Contact> pool_;
    Array<Contact*> contacts_;
    Array<ContactPointState> points_;
    Array<ContactPointState> previous_;
};

}  // namespace engine
