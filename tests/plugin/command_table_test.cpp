// The command table as DBPro reads it: every row letter for letter, every
// row resolving to its command, and the rules of the released compiler.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "plugin_harness.h"

using kwz_test::Plugin;

namespace {

// The expected rows, by string id.
const std::map<int, std::string> kExpectedRows = {
    {101, "KWZ_SetMatrixIdentityMatrix%0%?KWZ_SetMatrixIdentityMatrix@@YAXXZ"},
    {102, "KWZ_SetMatrixMidRow%0%?KWZ_SetMatrixMidRow@@YAXXZ"},
    {103, "KWZ_SetMatrixZeroMatrix%0%?KWZ_SetMatrixZeroMatrix@@YAXXZ"},
    {104, "KWZ_SetVector%FFFF%?KWZ_SetVector@@YAXMMMM@Z%x, y, z, w"},
    {105, "KWZ_GetVector_X[%F%?KWZ_GetVector_X@@YAKXZ"},
    {106, "KWZ_GetVector_Y[%F%?KWZ_GetVector_Y@@YAKXZ"},
    {107, "KWZ_GetVector_Z[%F%?KWZ_GetVector_Z@@YAKXZ"},
    {108, "KWZ_GetVector_W[%F%?KWZ_GetVector_W@@YAKXZ"},
    {109, "KWZ_NewtonCreate%0%?KWZ_NewtonCreate@@YAXXZ"},
    {110, "KWZ_NewtonDestroy%0%?KWZ_NewtonDestroy@@YAXXZ"},
    {111, "KWZ_NewtonBodyGetLinearDamping[%FL%?KWZ_NewtonBodyGetLinearDamping@@YAKH@Z"},
    {112, "KWZ_NewtonSetMinimumFrameRate%F%?KWZ_NewtonSetMinimumFrameRate@@YAXM@Z"},
    {113, "KWZ_NewtonDestroyAllBodies%0%?KWZ_NewtonDestroyAllBodies@@YAXXZ"},
    {114, "KWZ_NewtonSetWorldSize%0%?KWZ_NewtonSetWorldSize@@YAXXZ"},
    {115, "KWZ_NewtonMaterialGetDefaultGroupID[%L%?KWZ_NewtonMaterialGetDefaultGroupID@@YAHXZ"},
    {116, "KWZ_NewtonMaterialCreateGroupID[%L%?KWZ_NewtonMaterialCreateGroupID@@YAHXZ"},
    {117, "KWZ_NewtonMaterialDestroyAllGroupID%0%?KWZ_NewtonMaterialDestroyAllGroupID@@YAXXZ"},
    {118, "KWZ_NewtonMaterialSetDefaultCollidable%LLL%?KWZ_NewtonMaterialSetDefaultCollidable@@YAXHHH@Z"},
    {119, "KWZ_NewtonMaterialSetDefaultFriction%LLFF%?KWZ_NewtonMaterialSetDefaultFriction@@YAXHHMM@Z"},
    {120, "KWZ_NewtonMaterialSetDefaultElasticity%LLF%?KWZ_NewtonMaterialSetDefaultElasticity@@YAXHHM@Z"},
    {121, "KWZ_NewtonMaterialSetDefaultSoftness%LLF%?KWZ_NewtonMaterialSetDefaultSoftness@@YAXHHM@Z"},
    {122, "KWZ_NewtonCreateSphere[%LFL%?KWZ_NewtonCreateSphere@@YAHMH@Z"},
    {123, "KWZ_NewtonCreateBox[%LFFFL%?KWZ_NewtonCreateBox@@YAHMMMH@Z"},
    {124, "KWZ_NewtonReleaseCollision%L%?KWZ_NewtonReleaseCollision@@YAXH@Z"},
    {125, "KWZ_NewtonCreateBody[%LL%?KWZ_NewtonCreateBody@@YAHH@Z"},
    {126, "KWZ_GetMatrix%0%?KWZ_GetMatrix@@YAXXZ"},
    {127, "KWZ_NewtonBodySetAngularDamping%L%?KWZ_NewtonBodySetAngularDamping@@YAXH@Z"},
    {128, "KWZ_NewtonBodySetDestructorCallback%L%?KWZ_NewtonBodySetDestructorCallback@@YAXH@Z"},
    {129, "KWZ_NewtonBodySetForceAndTorqueCallback%L%?KWZ_NewtonBodySetForceAndTorqueCallback@@YAXH@Z"},
    {130, "KWZ_NewtonBodySetLinearDamping%LF%?KWZ_NewtonBodySetLinearDamping@@YAXHM@Z"},
    {131, "KWZ_NewtonBodySetMassMatrix%LFFFF%?KWZ_NewtonBodySetMassMatrix@@YAXHMMMM@Z"},
    {132, "KWZ_NewtonBodySetMaterialGroupID%LL%?KWZ_NewtonBodySetMaterialGroupID@@YAXHH@Z"},
    {133, "KWZ_NewtonBodySetMatrix%L%?KWZ_NewtonBodySetMatrix@@YAXH@Z"},
    {134, "KWZ_NewtonBodySetOmega%L%?KWZ_NewtonBodySetOmega@@YAXH@Z"},
    {135, "KWZ_NewtonBodySetTransformCallback%L%?KWZ_NewtonBodySetTransformCallback@@YAXH@Z"},
    {136, "KWZ_NewtonBodySetVelocity%L%?KWZ_NewtonBodySetVelocity@@YAXH@Z"},
    {137, "KWZ_NewtonBodyGetVelocity%L%?KWZ_NewtonBodyGetVelocity@@YAXH@Z"},
    {138, "KWZ_NewtonBodyGetOmega%L%?KWZ_NewtonBodyGetOmega@@YAXH@Z"},
    {139, "KWZ_NewtonBodyGetAngularDamping%L%?KWZ_NewtonBodyGetAngularDamping@@YAXH@Z"},
    {140, "KWZ_SetMatrixPosRow%0%?KWZ_SetMatrixPosRow@@YAXXZ"},
    {141, "KWZ_SetMatrixTopRow%0%?KWZ_SetMatrixTopRow@@YAXXZ"},
    {142, "KWZ_SetMatrixBotRow%0%?KWZ_SetMatrixBotRow@@YAXXZ"},
    {143, "KWZ_NewtonSetEulerAngle%0%?KWZ_NewtonSetEulerAngle@@YAXXZ"},
    {144, "KWZ_SetVectortoRadians%0%?KWZ_SetVectortoRadians@@YAXXZ"},
    {145, "KWZ_SetVector%LFFFF%?KWZ_SetVector@@YAXHMMMM@Z"},
    {146, "KWZ_GetVector_W[%FL%?KWZ_GetVector_W@@YAKH@Z"},
    {147, "KWZ_GetVector_X[%FL%?KWZ_GetVector_X@@YAKH@Z"},
    {148, "KWZ_GetVector_Y[%FL%?KWZ_GetVector_Y@@YAKH@Z"},
    {149, "KWZ_NewtonUpdate%F%?KWZ_NewtonUpdate@@YAXM@Z"},
    {150, "KWZ_SetVectortoRadians%L%?KWZ_SetVectortoRadians@@YAXH@Z"},
    {151, "KWZ_NewtonUpdate%0%?KWZ_NewtonUpdate@@YAXXZ"},
    {152, "KWZ_GetElapsedTimeInSec[%F%?KWZ_GetElapsedTimeInSec@@YAKXZ"},
    {153, "KWZ_GetVersion[%F%?KWZ_GetVersion@@YAKXZ"},
    {154, "KWZ_NewtonBodyGetMaterialGroupID[%LL%?KWZ_NewtonBodyGetMaterialGroupID@@YAHH@Z"},
    {155, "KWZ_NewtonBodySetAutoFreeze%LL%?KWZ_NewtonBodySetAutoFreeze@@YAXHH@Z"},
    {156, "KWZ_NewtonBodyGetAutoFreeze[%LL%?KWZ_NewtonBodyGetAutoFreeze@@YAHH@Z"},
    {157, "KWZ_GetVector_Z[%FL%?KWZ_GetVector_Z@@YAKH@Z"},
    {158, "KWZ_SetVector%LFFF%?KWZ_SetVector@@YAXHMMM@Z"},
    {159, "KWZ_SetVector%FFF%?KWZ_SetVector@@YAXMMM@Z"},
    {160, "KWZ_NewtonWorldFreezeBody%L%?KWZ_NewtonWorldFreezeBody@@YAXH@Z"},
    {161, "KWZ_NewtonWorldUnfreezeBody%L%?KWZ_NewtonWorldUnfreezeBody@@YAXH@Z"},
    {162, "KWZ_NewtonDestroyJoint%L%?KWZ_NewtonDestroyJoint@@YAXH@Z"},
    {163, "KWZ_NewtonAddBodyImpulse%L%?KWZ_NewtonAddBodyImpulse@@YAXH@Z"},
    {164, "KWZ_NewtonCreateSphere[%LF%?KWZ_NewtonCreateSphere@@YAHM@Z"},
    {165, "KWZ_NewtonCreateBox[%LFFF%?KWZ_NewtonCreateBox@@YAHMMM@Z"},
    {166, "KWZ_NewtonCreateBox[%L%?KWZ_NewtonCreateBox@@YAHXZ"},
    {167, "KWZ_NewtonDestroyBody%L%?KWZ_NewtonDestroyBody@@YAXH@Z"},
    {168, "KWZ_NewtonBodyGetMassMatrix[%FL%?KWZ_NewtonBodyGetMassMatrix@@YAKH@Z"},
    {169, "KWZ_NewtonBodyGetInvMass[%FL%?KWZ_NewtonBodyGetInvMass@@YAKH@Z"},
    {170, "KWZ_NewtonBodyGetMatrix%L%?KWZ_NewtonBodyGetMatrix@@YAXH@Z"},
    {171, "KWZ_NewtonBodySetCollision%LL%?KWZ_NewtonBodySetCollision@@YAXHH@Z"},
    {172, "KWZ_NewtonBodyGetCollision[%LL%?KWZ_NewtonBodyGetCollision@@YAHH@Z"},
    {173, "KWZ_NewtonBodyGetJointRecursiveCollision[%LL%?KWZ_NewtonBodyGetJointRecursiveCollision@@YAHH@Z"},
    {174, "KWZ_NewtonBodySetFreezeTreshold%LL%?KWZ_NewtonBodySetFreezeTreshold@@YAXHH@Z"},
    {175, "KWZ_NewtonBodyGetFreezeTreshold%L%?KWZ_NewtonBodyGetFreezeTreshold@@YAXH@Z"},
    {176, "KWZ_NewtonConstraintCreateBall[%LLL%?KWZ_NewtonConstraintCreateBall@@YAHHH@Z"},
    {177, "KWZ_NewtonBallSetConeLimits%LFF%?KWZ_NewtonBallSetConeLimits@@YAXHMM@Z"},
    {178, "KWZ_CalculateMISphereHollow%FF%?KWZ_CalculateMISphereHollow@@YAXMM@Z"},
    {179, "KWZ_CalculateMISphereSolid%FF%?KWZ_CalculateMISphereSolid@@YAXMM@Z"},
    {180, "KWZ_NewtonBallGetJointAngle%L%?KWZ_NewtonBallGetJointAngle@@YAXH@Z"},
    {181, "KWZ_NewtonBallGetJointOmega%L%?KWZ_NewtonBallGetJointOmega@@YAXH@Z"},
    {182, "KWZ_NewtonBallGetJointForce%L%?KWZ_NewtonBallGetJointForce@@YAXH@Z"},
    {183, "KWZ_NewtonConstraintCreateHinge[%LLL%?KWZ_NewtonConstraintCreateHinge@@YAHHH@Z"},
    {184, "KWZ_CalculateMIBoxSolid%F%?KWZ_CalculateMIBoxSolid@@YAXM@Z"},
    {185, "KWZ_CalculateMIBoxSolid%FFFF%?KWZ_CalculateMIBoxSolid@@YAXMMMM@Z"},
    {186, "KWZ_NewtonHingeGetJointAngle[%FL%?KWZ_NewtonHingeGetJointAngle@@YAKH@Z"},
    {187, "KWZ_NewtonHingeGetJointOmega[%FL%?KWZ_NewtonHingeGetJointOmega@@YAKH@Z"},
    {188, "KWZ_NewtonHingeGetJointForce%L%?KWZ_NewtonHingeGetJointForce@@YAXH@Z"},
    {189, "KWZ_NewtonConstraintCreateSlider[%LLL%?KWZ_NewtonConstraintCreateSlider@@YAHHH@Z"},
    {190, "KWZ_CalculateMICubeSolid%FF%?KWZ_CalculateMICubeSolid@@YAXMM@Z"},
    {191, "KWZ_CalculateMICylinderSolid%FFF%?KWZ_CalculateMICylinderSolid@@YAXMMM@Z"},
    {192, "KWZ_NewtonSliderGetJointPosit[%FL%?KWZ_NewtonSliderGetJointPosit@@YAKH@Z"},
    {193, "KWZ_NewtonSliderGetJointVeloc[%FL%?KWZ_NewtonSliderGetJointVeloc@@YAKH@Z"},
    {194, "KWZ_NewtonSliderGetJointForce%L%?KWZ_NewtonSliderGetJointForce@@YAXH@Z"},
    {195, "KWZ_NewtonCreateTreeCollision[%LL%?KWZ_NewtonCreateTreeCollision@@YAHH@Z"},
    {196, "KWZ_NewtonSetBodyLeaveWorldEvent%L%?KWZ_NewtonSetBodyLeaveWorldEvent@@YAXH@Z"},
    {197, "KWZ_NewtonCreateBox[%LL%?KWZ_NewtonCreateBox@@YAHH@Z"},
    {198, "KWZ_StartCompoundCollision%0%?KWZ_StartCompoundCollision@@YAXXZ"},
    {199, "KWZ_AddCollisionToArray%L%?KWZ_AddCollisionToArray@@YAXH@Z"},
    {200, "KWZ_NewtonCreateCompoundCollision[%L%?KWZ_NewtonCreateCompoundCollision@@YAHXZ"},
    {201, "KWZ_SetStandardGravity%0%?KWZ_SetStandardGravity@@YAXXZ"},
    {202, "KWZ_NewtonBodySetForceAndTorqueCallback%LL%?KWZ_NewtonBodySetForceAndTorqueCallback@@YAXHH@Z"},
    {203, "KWZ_BodySetGravity%L%?KWZ_BodySetGravity@@YAXH@Z"},
    {204, "KWZ_BodySetTorque%L%?KWZ_BodySetTorque@@YAXH@Z"},
    {205, "KWZ_BodyGetGravity%L%?KWZ_BodyGetGravity@@YAXH@Z"},
    {206, "KWZ_BodyGetTorque%L%?KWZ_BodyGetTorque@@YAXH@Z"},
    {207, "KWZ_GetStandardGravity%0%?KWZ_GetStandardGravity@@YAXXZ"},
    {208, "KWZ_NewtonBodyRayIntersect[%FL%?KWZ_NewtonBodyRayIntersect@@YAKH@Z"},
    {209, "KWZ_SetVectortoDegrees%0%?KWZ_SetVectortoDegrees@@YAXXZ"},
    {210, "KWZ_SetVectortoDegrees%L%?KWZ_SetVectortoDegrees@@YAXH@Z"},
    {211, "KWZ_NewtonGetEulerAngle%0%?KWZ_NewtonGetEulerAngle@@YAXXZ"},
    {212, "KWZ_NewtonCreateRagDoll[%L%?KWZ_NewtonCreateRagDoll@@YAHXZ"},
    {213, "KWZ_NewtonDestroyRagDoll%L%?KWZ_NewtonDestroyRagDoll@@YAXH@Z"},
    {214, "KWZ_NewtonRagDollBegin%L%?KWZ_NewtonRagDollBegin@@YAXH@Z"},
    {215, "KWZ_NewtonRagDollEnd%L%?KWZ_NewtonRagDollEnd@@YAXH@Z"},
    {216, "KWZ_NewtonRagDollAddBone[%LLLF%?KWZ_NewtonRagDollAddBone@@YAHHHM@Z"},
    {217, "KWZ_RagDollBoneSetDBProData%LLL%?KWZ_RagDollBoneSetDBProData@@YAXHHH@Z"},
    {218, "KWZ_NewtonRagDollSetTransformCallback%L%?KWZ_NewtonRagDollSetTransformCallback@@YAXH@Z"},
    {219, "KWZ_NewtonRagDollBoneSetLimits%LFFF%?KWZ_NewtonRagDollBoneSetLimits@@YAXHMMM@Z"},
    {220, "KWZ_NewtonRagDollSetForceAndTorqueCallback%L%?KWZ_NewtonRagDollSetForceAndTorqueCallback@@YAXH@Z"},
    {221, "KWZ_NewtonBodySetMassMatrix%LF%?KWZ_NewtonBodySetMassMatrix@@YAXHM@Z"},
    {222, "KWZ_SetHingeLimits%LFF%?KWZ_SetHingeLimits@@YAXHMM@Z"},
    {223, "KWZ_SetHingeMotorAccel%LF%?KWZ_SetHingeMotorAccel@@YAXHM@Z"},
    {224, "KWZ_GetHingeMax[%FL%?KWZ_GetHingeMax@@YAKH@Z"},
    {225, "KWZ_GetHingeMin[%FL%?KWZ_GetHingeMin@@YAKH@Z"},
    {226, "KWZ_GetHingeMotorAcceleration[%FL%?KWZ_GetHingeMotorAcceleration@@YAKH@Z"},
    {227, "KWZ_NewtonHingeSetUserCallback%LL%?KWZ_NewtonHingeSetUserCallback@@YAXHH@Z"},
    {228, "KWZ_SetSliderLimits%LFF%?KWZ_SetSliderLimits@@YAXHMM@Z"},
    {229, "KWZ_SetSliderMotorAccel%LF%?KWZ_SetSliderMotorAccel@@YAXHM@Z"},
    {230, "KWZ_GetSliderMax[%FL%?KWZ_GetSliderMax@@YAKH@Z"},
    {231, "KWZ_GetSliderMin[%FL%?KWZ_GetSliderMin@@YAKH@Z"},
    {232, "KWZ_GetSliderMotorAcceleration[%FL%?KWZ_GetSliderMotorAcceleration@@YAKH@Z"},
    {233, "KWZ_NewtonSliderSetUserCallback%LL%?KWZ_NewtonSliderSetUserCallback@@YAXHH@Z"},
    {234, "KWZ_NewtonJointGetCollisionState[%LL%?KWZ_NewtonJointGetCollisionState@@YAHH@Z"},
    {235, "KWZ_NewtonJointSetCollisionState%LL%?KWZ_NewtonJointSetCollisionState@@YAXHH@Z"},
    {236, "KWZ_NewtonConstraintCreateCorkscrew[%LLL%?KWZ_NewtonConstraintCreateCorkscrew@@YAHHH@Z"},
    {237, "KWZ_NewtonCorkscrewGetJointPosit[%FL%?KWZ_NewtonCorkscrewGetJointPosit@@YAKH@Z"},
    {238, "KWZ_NewtonCorkscrewGetJointVeloc[%FL%?KWZ_NewtonCorkscrewGetJointVeloc@@YAKH@Z"},
    {239, "KWZ_NewtonCorkscrewGetJointAngle[%FL%?KWZ_NewtonCorkscrewGetJointAngle@@YAKH@Z"},
    {240, "KWZ_NewtonCorkscrewGetJointOmega[%FL%?KWZ_NewtonCorkscrewGetJointOmega@@YAKH@Z"},
    {241, "KWZ_NewtonCorkscrewGetJointForce%L%?KWZ_NewtonCorkscrewGetJointForce@@YAXH@Z"},
    {242, "KWZ_SetCorkscrewLimits%LFFFF%?KWZ_SetCorkscrewLimits@@YAXHMMMM@Z"},
    {243, "KWZ_GetCorkscrewMaxAngle[%FL%?KWZ_GetCorkscrewMaxAngle@@YAKH@Z"},
    {244, "KWZ_GetCorkscrewMinAngle[%FL%?KWZ_GetCorkscrewMinAngle@@YAKH@Z"},
    {245, "KWZ_GetCorkscrewMaxDist[%FL%?KWZ_GetCorkscrewMaxDist@@YAKH@Z"},
    {246, "KWZ_GetCorkscrewMinDist[%FL%?KWZ_GetCorkscrewMinDist@@YAKH@Z"},
    {247, "KWZ_NewtonMaterialSetCollisionCallback%LL%?KWZ_NewtonMaterialSetCollisionCallback@@YAXHH@Z"},
    {248, "KWZ_GetCollision[%LLL%?KWZ_GetCollision@@YAHHH@Z"},
    {249, "KWZ_GetCollisionData%L%?KWZ_GetCollisionData@@YAXH@Z"},
    {250, "KWZ_NewtonConstraintCreateUpVector[%LL%?KWZ_NewtonConstraintCreateUpVector@@YAHH@Z"},
    {251, "KWZ_NewtonUpVectorGetPin%L%?KWZ_NewtonUpVectorGetPin@@YAXH@Z"},
    {252, "KWZ_NewtonUpVectorSetPin%L%?KWZ_NewtonUpVectorSetPin@@YAXH@Z"},
    {253, "KWZ_NewtonUpVectorSetPin%LL%?KWZ_NewtonUpVectorSetPin@@YAXHH@Z"},
    {254, "KWZ_NewtonBodySetAutoactiveCallback%L%?KWZ_NewtonBodySetAutoactiveCallback@@YAXH@Z"},
    {255, "KWZ_BodySetDBProData%LL%?KWZ_BodySetDBProData@@YAXHH@Z"},
    {256, "KWZ_GetBody[%LL%?KWZ_GetBody@@YAHH@Z"},
    {257, "KWZ_GetDBPro[%LL%?KWZ_GetDBPro@@YAHH@Z"},
    {258, "KWZ_SetCorkscrewMotors%LFF%?KWZ_SetCorkscrewMotors@@YAXHMM@Z"},
    {259, "KWZ_GetCorkscrewAngleMotor[%FL%?KWZ_GetCorkscrewAngleMotor@@YAKH@Z"},
    {260, "KWZ_GetCorkscrewDistMotor[%FL%?KWZ_GetCorkscrewDistMotor@@YAKH@Z"},
    {261, "KWZ_BodyExist[%LL%?KWZ_BodyExist@@YAHH@Z"},
    {262, "KWZ_JointExist[%LL%?KWZ_JointExist@@YAHH@Z"},
    {263, "KWZ_BodyActive[%LL%?KWZ_BodyActive@@YAHH@Z"},
    {264, "KWZ_RagDollBoneSetOffset%L%?KWZ_RagDollBoneSetOffset@@YAXH@Z"},
    {265, "KWZ_BuildMatrix%FFFFFF%?KWZ_BuildMatrix@@YAXMMMMMM@Z"},
    {266, "KWZ_NewtonCorkscrewSetUserCallback%LL%?KWZ_NewtonCorkscrewSetUserCallback@@YAXHH@Z"},
    {267, "KWZ_NormalizeVector%0%?KWZ_NormalizeVector@@YAXXZ"},
    {268, "KWZ_NormalizeVector%L%?KWZ_NormalizeVector@@YAXH@Z"},
    {269, "KWZ_BodyGetPosition%L%?KWZ_BodyGetPosition@@YAXH@Z"},
    {270, "KWZ_BodyGetRotation%L%?KWZ_BodyGetRotation@@YAXH@Z"},
    {271, "KWZ_RagDollBoneGetBody[%LL%?KWZ_RagDollBoneGetBody@@YAHH@Z"},
    {272, "KWZ_SetMatrix%0%?KWZ_SetMatrix@@YAXXZ"},
    {273, "KWZ_NewtonBodySetJointRecursiveCollision%LL%?KWZ_NewtonBodySetJointRecursiveCollision@@YAXHH@Z"},
    {274, "KWZ_BodySetBuoyancy%LL%?KWZ_BodySetBuoyancy@@YAXHH@Z"},
    {275, "KWZ_BodySetBuoyancyPlane%L%?KWZ_BodySetBuoyancyPlane@@YAXH@Z"},
    {276, "KWZ_GetStandardLiquid%0%?KWZ_GetStandardLiquid@@YAXXZ"},
    {277, "KWZ_BodyGetBuoyancy[%LL%?KWZ_BodyGetBuoyancy@@YAHH@Z"},
    {278, "KWZ_BodyGetBuoyancyPlane%L%?KWZ_BodyGetBuoyancyPlane@@YAXH@Z"},
    {279, "KWZ_BodySetLiquid%LFFF%?KWZ_BodySetLiquid@@YAXHMMM@Z"},
    {280, "KWZ_BodyGetLiquid%L%?KWZ_BodyGetLiquid@@YAXH@Z"},
    {281, "KWZ_NewtonCreateTreeCollision[%LLL%?KWZ_NewtonCreateTreeCollision@@YAHHH@Z"},
    {282, "KWZ_SetStandardLiquid%FFF%?KWZ_SetStandardLiquid@@YAXMMM@Z"},
    {283, "KWZ_RagDollExist[%LL%?KWZ_RagDollExist@@YAHH@Z"},
    {284, "KWZ_RagDollBoneExist[%LL%?KWZ_RagDollBoneExist@@YAHH@Z"},
    {285, "KWZ_RagDollSetGravity%L%?KWZ_RagDollSetGravity@@YAXH@Z"},
    {286, "KWZ_RagDollGetGravity%L%?KWZ_RagDollGetGravity@@YAXH@Z"},
    {287, "KWZ_NewtonRagDollSetForceAndTorqueCallback%LL%?KWZ_NewtonRagDollSetForceAndTorqueCallback@@YAXHH@Z"},
    {288, "KWZ_NewtonCreateTreeCollisionFromSerialization[%LS%?KWZ_NewtonCreateTreeCollisionFromSerialization@@YAHPAD@Z"},
    {289, "KWZ_NewtonTreeCollisionSerialize%LS%?KWZ_NewtonTreeCollisionSerialize@@YAXHPAD@Z"},
    {290, "KWZ_NewtonTreeCollisionAddFace%L%?KWZ_NewtonTreeCollisionAddFace@@YAXH@Z"},
    {291, "KWZ_NewtonTreeCollisionBeginBuild%L%?KWZ_NewtonTreeCollisionBeginBuild@@YAXH@Z"},
    {292, "KWZ_NewtonTreeCollisionEndBuild%LL%?KWZ_NewtonTreeCollisionEndBuild@@YAXHH@Z"},
    {293, "KWZ_NewtonCreateTreeCollision[%L%?KWZ_NewtonCreateTreeCollision@@YAHXZ"},
};

}  // namespace

// Compares the whole table with the expected map. A row reads name, "%", type letters, "%",
// decorated function name. A "[" after the name marks a command with a result, whose type is then
// the first letter: in row 123, "[%LFFFL" returns an integer and takes three floats and an
// integer. The decorated name repeats this in Visual C++ encoding, where H is int, M float, X void
// and K unsigned long, so "YAHMMMH" matches those letters. Commands with a float result are
// declared with K, although their letter is F.
TEST(CommandTable, EveryRowIsExpectedLetterForLetter) {
    // No world is created in these tests, because reading the table runs no command.
    Plugin kwz;
    std::map<int, std::string> actual;
    // The scan covers far more than the expected ids 101 to 293, so a row added at an id outside
    // that range is also caught.
    for (int id = 1; id <= 1000; ++id) {
        std::string text = kwz.rowText(id);
        // Ids without text are left out of the map. Storing them as empty strings would add
        // entries that the expected map lacks, and the comparison would fail for a correct table.
        if (!text.empty()) actual[id] = text;
    }
    // Map equality compares the size and then each id with its text, so a missing row, an extra
    // row, a moved id or one changed letter fails. Adding or altering a command therefore means
    // editing the expected rows in the same change.
    EXPECT_EQ(actual, kExpectedRows);
}

// Checks that rows and functions pair off one to one. Overloads share the visible name, as rows
// 123, 165, 166 and 197 do for KWZ_NewtonCreateBox, so the visible name cannot tell rows apart.
// Only the decorated name, which encodes the parameter types, can.
TEST(CommandTable, EveryRowResolvesToItsOwnCommand) {
    Plugin kwz;
    // Sets keep one copy of equal values, so a duplicate shows up later as a set smaller than the
    // list of rows.
    std::set<void*> functions;
    std::set<std::string> decorated;
    for (const kwz_test::Row& row : kwz.rows()) {
        // The null check is needed beside the counts below: a single unresolved row would add one
        // null pointer to the set, which counts as a distinct value and leaves the size right. The
        // check does not stop the loop, so one run names each row that failed to resolve.
        EXPECT_NE(row.function, nullptr) << row.decorated;
        functions.insert(row.function);
        decorated.insert(row.decorated);
    }
    // If two rows led to the same address, the set would hold one entry fewer than there are rows.
    // This catches an overload bound to its sibling's function, which the null check would let
    // pass.
    EXPECT_EQ(functions.size(), kwz.rows().size());
    // Two rows with the same decorated name would ask for the same function. Checking the names
    // separately tells a copied row in the table apart from two different names that resolve to
    // one address.
    EXPECT_EQ(decorated.size(), kwz.rows().size());
}

// The released compiler reads ids 1 to 1000 into a 255-byte buffer, stops at
// a row with no "%", an empty name or empty letters, and takes a DLL whose
// lowest string block begins with a 32-character string for a licensed one.
TEST(CommandTable, SatisfiesTheReleasedCompilersReader) {
    Plugin kwz;
    // Zero means no row found yet. It cannot be mistaken for an id, because the scan starts at 1.
    int lowest = 0;
    for (int id = 1; id <= 1000; ++id) {
        std::string text = kwz.rowText(id);
        // Gaps are allowed between ids, so an empty one is passed over and not judged by the
        // format rules below.
        if (text.empty()) continue;
        // The ids rise through the loop, so the first one with text is the lowest, and later rows
        // leave it alone.
        if (lowest == 0) lowest = id;
        // The limit is strict because the terminating zero needs a byte too: 254 characters are
        // the most that fit in 255 bytes. The rows stay well below that. Row 288, with its long
        // name written twice, has 108 characters.
        EXPECT_LT(text.size(), 255u) << id;
        size_t first = text.find('%');
        // A failed search returns npos, the largest value of its type, which would pass the
        // greater-than checks further down. Both searches therefore use the fatal form, which ends
        // the test before a position that does not exist is used.
        ASSERT_NE(first, std::string::npos) << id;
        size_t second = text.find('%', first + 1);
        ASSERT_NE(second, std::string::npos) << id;
        // A "%" at position 0 would mean an empty command name.
        EXPECT_GT(first, 0u) << id;
        // The two signs must have at least one character between them. A command with neither
        // arguments nor result satisfies this with the letter 0: in "KWZ_NewtonCreate%0%" the
        // signs stand at 16 and 18, and 18 is greater than 17. Leaving the field blank would put
        // them at 16 and 17 and fail.
        EXPECT_GT(second, first + 1) << id;
        // A third "%" starts the optional argument help, which only row 104 carries, as "x, y, z,
        // w". Comparing two truth values checks both directions: row 104 must have the extra sign,
        // and a row with any other id must not. Giving another command help text means changing
        // this condition as well as its expected row.
        EXPECT_EQ(text.find('%', second + 1) != std::string::npos, id == 104) << id;
    }
    // This has to be fatal, since the next checks are built on it. With no rows at all, lowest
    // would still be 0. With a different first id, the lowest block could be another one, and
    // looking at id 96 would prove nothing.
    ASSERT_EQ(lowest, 101);
    // String block 7 holds ids 96..111; its first string is id 96.
    EXPECT_TRUE(kwz.rowText(96).empty());
    // The first string that has text must not be 32 characters long either. Row 101 has 65: its
    // 27-character name twice, four characters between them and seven after. Renaming the first
    // command, or putting a shorter row before it, changes this length.
    EXPECT_NE(kwz.rowText(lowest).size(), 32u);
}
