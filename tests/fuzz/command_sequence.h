// A byte string read as a sequence of plug-in commands, run against a fresh
// load of the native plug-in, with the oracles checked after every command:
// no engine contract violation, no body with a NaN or infinity in its
// state, no stopped non-finite motion, no command slower than a bound, and
// no world left once the sequence ends.
//
// Reading the bytes: one byte picks the next step. 0-7 update the world by
// 1/60 s; 8-11 make a moving body (box or sphere, mass 1, gravity) at a
// place given by the next three float arguments; anything else is a command
// of the table, named by its string id (the next two bytes, little-endian,
// modulo 1024; an id without a row picks a row by index). Each parameter
// then takes its value from one byte: integers are identifiers returned
// earlier (live or dead), 0, -1, small ones, 4095, 4096, the extremes or the
// next four bytes; floats are ordinary values, NaN, infinities, 1e38, the
// float limit, denormals, 1e-30, 1e30 or the next four bytes. A missing
// byte reads as 0, so every byte string is a valid sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kwz_fuzz {

// Steps that make up most byte values: so random bytes mostly run commands.
constexpr int kUpdateStepBytes = 8;
constexpr int kBodyStepBytes = 4;

struct Outcome {
    bool ok = true;
    std::string failure;      // what broke, and at which command
    int commands = 0;         // commands run
    double slowestSeconds = 0.0;
    std::string slowestCommand;
};

class SequenceRunner {
public:
    // pluginPath: the native plug-in module. commandSecondsLimit: a command
    // running longer counts as a stall.
    SequenceRunner(std::string pluginPath, double commandSecondsLimit);

    // Loads the plug-in afresh (host reset, tables at their start-up state),
    // runs the sequence, destroys the world and unloads.
    Outcome run(const uint8_t* data, size_t size);

    // The input being run, for a crash handler to save (null between runs).
    static const std::vector<uint8_t>* currentInput();
    // Every command and its arguments to stderr before it runs.
    static void setTrace(bool trace);

private:
    std::string pluginPath_;
    double commandSecondsLimit_;
};

// Every file of a folder (sorted by name), as bytes.
std::vector<std::vector<uint8_t>> readCorpus(const std::string& folder);

}  // namespace kwz_fuzz
