// Contacts of a world: found from the broadphase, updated by the narrowphase
// each sub-step, and ended when the fat boxes part. Only the active contacts
// (those with a simulated body) are visited in a sub-step, so a resting pile
// costs next to nothing; the points of a contact live in a pooled block that
// is kept while it rests and supplies the warm-start impulses of the next
// narrowphase.
#pragma once

#include "collision/broadphase.h"
#include "collision/narrowphase.h"
#include "core/memory.h"
#include "core/pair_set.h"
#include "core/pool.h"
#include "core/settings.h"
#include "world/contact.h"

namespace engine {

struct World;

class ContactManager {
public:
    explicit ContactManager(Allocator* allocator);
    ~ContactManager();
    ContactManager(const ContactManager&) = delete;
    ContactManager& operator=(const ContactManager&) = delete;

    // New contacts for the proxies that were re-inserted in the broadphase;
    // a pair of two such proxies is taken up by the second of them.
    void findNewPairs(World& world);
    // Lists the active contacts, then runs the narrowphase on them and ends
    // those whose fat boxes no longer overlap. Velocities must already hold
    // the forces of this sub-step (the point speeds are measured here).
    void update(World& world, float dt);
    // The contacts with a simulated body, each once, in a fixed order: kept
    // from step to step while no contact comes or goes and the same bodies
    // are simulated.
    void collectActive(World& world);
    int activeCount() const { return active_.size(); }
    Contact* active(int i) { return active_[i]; }
    // The active contacts that the last narrowphase gave points, in the
    // order of the active list; callbacks may since have taken points away.
    // Most active contacts of a pile are fat boxes that overlap, not shapes
    // that touch, so the later stages of a sub-step walk this list instead.
    int withPointsCount() const { return withPoints_.size(); }
    Contact* withPoints(int i) { return withPoints_[i]; }
    // False when memory cut the last list of active contacts short: some
    // contacts of simulated bodies then missed the narrowphase.
    bool activeListComplete() const { return activeValid_; }

    void destroyContactsOf(Body& body);
    // Ends the contacts of a body made static with other static bodies:
    // destroys them, or where contacts are being walked (destroy false)
    // leaves them untouching until one of the pair is dynamic again.
    void endStaticContactsOf(Body& body, bool destroy);
    void destroyAll();

    ContactPointState* points(const Contact& c) { return c.points; }
    // Drops point i of the contact (a process callback refused it).
    void removePoint(Contact& c, int i);

private:
    struct SmallBlock {
        ContactPointState points[kMaxConvexContacts];
    };
    struct LargeBlock {
        ContactPointState points[kMaxPairPoints];
    };

    Contact* create(Body* a, Body* b);
    void destroy(Contact* contact);
    void collidePair(World& world, Contact& contact, float dt);
    // Adds an active contact with points to withPoints_.
    void listWithPoints(Contact& contact);
    // Gives the contact room for count points (count > 0), keeping none.
    bool reservePoints(Contact& contact, int count);
    void releasePoints(Contact& contact);

    Pool<Contact> pool_;
    Pool<SmallBlock> smallBlocks_;
    Pool<LargeBlock> largeBlocks_;
    Array<Contact*> contacts_;
    Array<Contact*> active_;
    Array<Contact*> withPoints_;
    // The simulated bodies active_ was listed from, whether it still holds,
    // and the scratch list of collectActive.
    Array<Body*> activeBodies_;
    bool activeValid_ = false;
    Array<Body*> bodies_;
    PairSet pairs_;  // the serials of every contact's two bodies
    // Scratch of collidePair, kept here: a local array of points would be
    // cleared at every call, for every pair whose boxes only overlap.
    ContactPoint found_[kMaxPairPoints];
    ContactPointState fresh_[kMaxPairPoints];
    uint32_t stamp_ = 0;
};

}  // namespace engine
