// Material groups and pair settings as the bodies feel them.
#include <gtest/gtest.h>

#include <vector>

#include "engine_test_support.h"

using namespace engine_test;

namespace {

class MaterialTest : public WorldTest {
protected:
    // Slides a flat box (too flat to tip) at 5 m/s along x for the given
    // number of 1/60 s steps and returns its speed.
    float speedAfterSliding(int group, int steps) {
        // Ground top and box underside both sit at y = 0, so the box starts in contact. Both
        // bodies stay in the world afterwards, so a second call needs a fresh world or its boxes
        // would overlap the first ones.
        NewtonBody* ground = makeStaticBox(100, 1, 100, 0, -0.5f, 0);
        NewtonBodySetMaterialGroupID(ground, group);
        NewtonBody* box = makeBox(1, 0.2f, 1, 1, 0, 0.1f, 0);
        NewtonBodySetMaterialGroupID(box, group);
        // Five steps let the contact settle before the launch, so the measured loss of speed comes
        // from sliding alone.
        step(5);
        const float v0[3] = {5, 0, 0};
        NewtonBodySetVelocity(box, v0);
        step(steps);
        float v[3];
        NewtonBodyGetVelocity(box, v);
        return v[0];
    }
};

TEST_F(MaterialTest, GroupIdsCountUpFromTheDefaultAndRestartAfterDestroyAll) {
    EXPECT_EQ(NewtonMaterialGetDefaultGroupID(world), 0);
    EXPECT_EQ(NewtonMaterialCreateGroupID(world), 1);
    EXPECT_EQ(NewtonMaterialCreateGroupID(world), 2);
    // Numbering restarts, so an id kept from before this call would name whichever group is
    // created next.
    NewtonMaterialDestroyAllGroupID(world);
    EXPECT_EQ(NewtonMaterialCreateGroupID(world), 1);
}

TEST_F(MaterialTest, NonCollidablePairsPassThrough) {
    int ghost = NewtonMaterialCreateGroupID(world);
    int group = NewtonMaterialGetDefaultGroupID(world);
    // Only the ghost/default pair is switched off. The ground and the solid box stay in the
    // default group and still collide with each other.
    NewtonMaterialSetDefaultCollidable(world, group, ghost, 0);
    makeStaticBox(10, 1, 10, 0, -0.5f, 0);
    NewtonBody* solid = makeBox(1, 1, 1, 1, -2, 0.5f, 0);
    NewtonBody* passing = makeBox(1, 1, 1, 1, 2, 0.5f, 0);
    NewtonBodySetMaterialGroupID(passing, ghost);
    EXPECT_EQ(NewtonBodyGetMaterialGroupID(passing), ghost);
    // Half a second of free fall is about 1.25 m, which takes the passing box from 0.5 to roughly
    // -0.75, clear of the -0.5 bound.
    step(30);
    EXPECT_NEAR(positionY(solid), 0.5f, 2e-3f);
    EXPECT_LT(positionY(passing), -0.5f);
}

TEST_F(MaterialTest, FrictionSettingsAndTheirClamps) {
    struct Case {
        float staticFriction, kineticFriction;
        // The last case runs only 6 steps: at the capped coefficient of 2 the box loses 2 m/s in
        // 0.1 s and reads 3, whereas 30 steps would bring it to a halt and hide the cap.
        int steps;
        float expectedSpeed;
    };
    // v = 5 - mu_k g t; a static coefficient below 0.01 turns friction off;
    // static is raised to kinetic; coefficients stop at 2.
    const Case cases[] = {{0.6f, 0.4f, 30, 5.0f - 0.4f * 10 * 0.5f},
                          {0.005f, 0.4f, 30, 5.0f},
                          {0.2f, 0.6f, 30, 5.0f - 0.6f * 10 * 0.5f},
                          {3.0f, 5.0f, 6, 5.0f - 2.0f * 10 * 0.1f}};
    for (const Case& c : cases) {
        // The fixture has already set up a world, so it is torn down first; each case then gets
        // its own world, and the last one is left for the fixture's TearDown.
        WorldTest::TearDown();
        WorldTest::SetUp();
        int group = NewtonMaterialCreateGroupID(world);
        NewtonMaterialSetDefaultFriction(world, group, group, c.staticFriction, c.kineticFriction);
        EXPECT_NEAR(speedAfterSliding(group, c.steps), c.expectedSpeed, 0.08f)
            << "static " << c.staticFriction << " kinetic " << c.kineticFriction;
    }
}

TEST_F(MaterialTest, SofterContactsRecoverFromPenetrationSlower) {
    // Softness is the stiffness of the penetration correction: from 5 cm
    // deep, the default (0.1) pushes a box out within half a second, 0.01
    // (ten times slower) does not.
    int soft = NewtonMaterialCreateGroupID(world);
    int group = NewtonMaterialGetDefaultGroupID(world);
    // Softness belongs to the pair, so the stiff box, in the same group as the ground, keeps the
    // default.
    NewtonMaterialSetDefaultSoftness(world, soft, group, 0.01f);
    makeStaticBox(20, 1, 20, 0, -0.5f, 0);
    NewtonBody* stiff = makeBox(1, 1, 1, 1, -3, 0.45f, 0);
    NewtonBody* slow = makeBox(1, 1, 1, 1, 3, 0.45f, 0);
    NewtonBodySetMaterialGroupID(slow, soft);
    // The slow box creeps outwards, and freezing it on the way would leave it short of the
    // surface.
    NewtonBodySetAutoFreeze(slow, 0);
    step(30);
    // Depth is 0.5 minus the centre height, starting at 0.05: the stiff box may keep 5 mm of it,
    // while the slow one must still have over 30 mm.
    EXPECT_LT(0.5f - positionY(stiff), 0.005f);
    EXPECT_GT(0.5f - positionY(slow), 0.03f);
    step(600);
    EXPECT_LT(0.5f - positionY(slow), 0.005f) << "but it gets there";
}

TEST(Determinism, TheSameCallsGiveTheSameBits) {
    // Each run builds and destroys its own world, so the two share no bodies or shapes.
    auto run = [](std::vector<float>& out) {
        NewtonWorld* world = NewtonCreate(nullptr, nullptr);
        NewtonCollision* box = NewtonCreateBox(world, 1, 1, 1, nullptr);
        NewtonCollision* ball = NewtonCreateSphere(world, 0.4f, nullptr);
        NewtonCollision* ground = NewtonCreateBox(world, 30, 1, 30, nullptr);
        float m[16];
        translation(0, -0.5f, 0, m);
        NewtonBodySetMatrix(NewtonCreateBody(world, ground), m);
        std::vector<NewtonBody*> bodies;
        for (int i = 0; i < 40; ++i) {
            NewtonBody* b = NewtonCreateBody(world, i % 3 ? box : ball);
            const float angles[3] = {0.1f * i, 0.2f * i, 0.05f * i};
            NewtonSetEulerAngle(angles, m);
            // The position goes in after the rotation, since m is reused from the previous body.
            m[12] = 0.3f * (i % 5);
            m[13] = 1.0f + 1.2f * i;
            m[14] = 0.2f * (i % 7);
            NewtonBodySetMatrix(b, m);
            NewtonBodySetMassMatrix(b, 1, 0.2f, 0.2f, 0.2f);
            NewtonBodySetForceAndTorqueCallback(b, [](const NewtonBody* body) {
                // With mass 1 this force gives an acceleration of 10; a different mass above would
                // need a matching force.
                const float g[3] = {0, -10, 0};
                NewtonBodySetForce(body, g);
            });
            bodies.push_back(b);
        }
        // The top body starts at 47.8 m and needs about 3.1 s of free fall, so 4 s covers the
        // pile-up as well.
        for (int s = 0; s < 240; ++s) NewtonUpdate(world, 1.0f / 60.0f);
        for (NewtonBody* b : bodies) {
            NewtonBodyGetMatrix(b, m);
            out.insert(out.end(), m, m + 16);
        }
        for (NewtonCollision* c : {box, ball, ground}) NewtonReleaseCollision(world, c);
        NewtonDestroy(world);
    };
    std::vector<float> first, second;
    run(first);
    run(second);
    ASSERT_EQ(first.size(), second.size());
    // Equality is exact, without tolerance, and a NaN fails it. Each body fills 16 elements in
    // creation order: element 29 is entry 13, the height, of body 1.
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "element " << i;
}

}  // namespace
