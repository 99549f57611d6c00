// Contact recording: the three contact callbacks fill one record per pair
// the engine reports, and the two queries read them after the update.
#include "body/body_table.h"
#include "frame/frame.h"
#include "frame/world.h"
#include "material/contact_table.h"
#include "math/registers.h"
#include "resources/commands.h"

using namespace kwz;

namespace {

// The record of the pair being reported, or null when the table had no
// free record for it: then its contacts are not recorded anywhere.
ContactRecord* currentContact = nullptr;

// Normal speeds below this leave no record for the pair.
constexpr double kMinimumNormalSpeed = 0.001;

int contactBegin(const NewtonMaterial*, const NewtonBody* body0, const NewtonBody* body1) {
    currentContact = takeContact();
    if (currentContact != nullptr) {
        currentContact->body0 = bodyIdOf(body0);
        currentContact->body1 = bodyIdOf(body1);
    }
    return 1;
}

int contactProcess(const NewtonMaterial* material, const NewtonContact* contact) {
    ContactRecord* r = currentContact;
    if (r == nullptr) return 1;
    float s = NewtonMaterialGetContactNormalSpeed(material, contact);
    if (s > r->normalSpeed) {
        r->normalSpeed = s;
        NewtonMaterialGetContactPositionAndNormal(material, &r->position.x, &r->normal.x);
    }
    float t0 = NewtonMaterialGetContactTangentSpeed(material, contact, 0);
    float t1 = NewtonMaterialGetContactTangentSpeed(material, contact, 1);
    if (t0 > r->tangentSpeed0 || t1 > r->tangentSpeed1) {
        r->tangentSpeed0 = t0;
        r->tangentSpeed1 = t1;
        NewtonMaterialGetContactTangentDirections(material, &r->tangentDir0.x, &r->tangentDir1.x);
    }
    return 1;
}

void contactEnd(const NewtonMaterial*) {
    if (currentContact != nullptr && currentContact->normalSpeed < kMinimumNormalSpeed) releaseContact(*currentContact);
    currentContact = nullptr;
}

void copyWithW(Vector4& target, const Vector4& source, float w) {
    target = source;
    target.w = w;
}

}  // namespace

void KWZ_NewtonMaterialSetCollisionCallback(int groupA, int groupB) {
    if (!checkWorld()) return;
    NewtonMaterialSetCollisionCallback(worldHandle, groupA, groupB, nullptr, contactBegin, contactProcess, contactEnd);
}

int KWZ_GetCollision(int bodyA, int bodyB) {
    for (int i = 1; i < kContactTableSize; ++i) {
        const ContactRecord& r = contactTable[i];
        if ((r.body0 == bodyA && r.body1 == bodyB) || (r.body0 == bodyB && r.body1 == bodyA)) return i;
    }
    return 0;
}

void KWZ_GetCollisionData(int index) {
    if (index < 0 || index >= kContactTableSize) return;
    const ContactRecord& r = contactTable[index];
    vectorRegister(1) = r.position;
    copyWithW(vectorRegister(2), r.normal, r.normalSpeed);
    copyWithW(vectorRegister(3), r.tangentDir0, r.tangentSpeed0);
    copyWithW(vectorRegister(4), r.tangentDir1, r.tangentSpeed1);
}
