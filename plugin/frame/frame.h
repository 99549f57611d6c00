// The command frame: identifier checks, the failure result and float
// results. Every command file includes this header.
#pragma once

#include <cstring>

namespace kwz {

// Result of a value command after a failed identifier check: all 32 bits
// set, which is -1 as an integer and a NaN pattern as a float word.
constexpr int kFailedInt = -1;
constexpr unsigned long kFailedFloat = 0xFFFFFFFFul;

// A float result travels as its 32-bit pattern in the integer result.
inline unsigned long floatResult(float value) {
    unsigned int bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Identifier checks: true when the entry is defined; otherwise the error
// box with the check's message and false. Identifiers outside a table fail
// like undefined ones.
bool checkBody(int body);
bool checkJoint(int joint);
bool checkBallSocket(int joint);
bool checkHinge(int joint);
bool checkSlider(int joint);
bool checkCorkscrew(int joint);
bool checkUpVector(int joint);
bool checkCollision(int collision);
bool checkRagDoll(int ragDoll);
bool checkBone(int bone);

}  // namespace kwz
