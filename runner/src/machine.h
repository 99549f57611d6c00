// Runs a parsed program: variables, arrays, the gosub stack, frames and the
// headless clock. Commands reach the machine through their handlers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "diagnostic.h"
#include "program.h"

namespace kwzrun {

// Told about every frame the program finishes with sync.
class FrameListener {
public:
    virtual ~FrameListener() = default;
    virtual void onFrame(int frame) = 0;
};

// Told about every call of a plug-in command, after it returned.
class PluginCallListener {
public:
    virtual ~PluginCallListener() = default;
    virtual void onPluginCall(const CommandRow& row, const std::vector<Value>& args, uint32_t result) = 0;
};

struct MachineLimits {
    int frames = 600;              // the run stops after this many syncs
    int64_t steps = 200000000;     // instructions, so a loop without sync ends
};

enum class RunStatus { Ended, FrameLimit, Failed };

class Machine {
public:
    Machine(const Program& program, std::ostream& out, MachineLimits limits);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    void setFrameListener(FrameListener* listener) { listener_ = listener; }
    void setPluginCallListener(PluginCallListener* listener) { pluginListener_ = listener; }
    // The host's count of the object errors it has met: one more after a
    // plug-in call stops the program as DBPro stops it.
    void setHostErrorCount(int (*count)()) { hostErrors_ = count; }
    RunStatus run();

    // Reports a runtime error at the command or operator being carried out.
    // Always returns false so handlers can "return machine.fail(...)".
    bool fail(std::string message);
    const Diagnostic& error() const { return error_; }

    // Services for command handlers.
    std::ostream& out() { return out_; }
    void sync();
    int frame() const { return frame_; }
    void setFrameRate(int rate) { frameRate_ = rate; }
    double clockSeconds() const { return clockMilliseconds_ / 1000.0; }
    // The program's files, numbered 1 to 32 as in DBPro.
    bool openFile(int32_t number, const std::string& path, bool writing);
    bool writeLine(int32_t number, const std::string& text);
    bool closeFile(int32_t number);
    bool fileAtEnd(int32_t number, int32_t& atEnd);
    // Stops the program with DBPro's runtime error of that number.
    bool failNumbered(int number, const std::string& detail = "");
    // Milliseconds on the headless clock, which advances one frame period
    // per sync so that programs timing their steps run the same everywhere.
    int32_t timerMilliseconds() const;
    void seedRandom(uint32_t seed) { randomState_ = seed; }
    uint32_t nextRandom();

private:
    struct Array {
        bool dimensioned = false;
        size_t dimensions = 1;
        int32_t size1 = 0;
        int32_t size2 = 1;
        int32_t current = 0;  // the element "a()" names
        std::vector<Value> cells;
    };
    struct OpenFile {
        bool open = false;
        bool writing = false;
        std::FILE* handle = nullptr;
    };

    // Runs instructions until the program stops or, inside a function, until
    // that function returns.
    bool execute();
    bool step(const Instruction& in);
    bool callFunction(const Expr& call, Value& out);
    Value& variable(bool local, int slot);
    Value& loopEnd(int slot) { return (frames_.empty() ? loopEnd_ : frames_.back().loopEnd)[static_cast<size_t>(slot)]; }
    Value& loopStep(int slot) { return (frames_.empty() ? loopStep_ : frames_.back().loopStep)[static_cast<size_t>(slot)]; }
    bool arrayStep(const Instruction& in);
    bool readData(const Instruction& in);
    bool readLine(const Instruction& in);
    bool eval(const Expr& e, Value& out);
    bool evalBinary(const Expr& e, Value& out);
    bool evalCall(const CommandRow& row, const std::vector<ExprPtr>& args, SourcePos pos, Value& out);
    bool evalIndex(const Array& array, const std::vector<ExprPtr>& indices, bool current, SourcePos pos, size_t& cell);
    bool store(const Target& target, SourcePos pos, const Value& value);
    bool dimension(const Instruction& in);
    bool forInRange(const Instruction& in);
    bool failAt(SourcePos pos, std::string message);
    // DBPro's runtime errors, by number and name.
    bool failRuntime(SourcePos pos, int number, const std::string& detail = "");
    bool checkString(const Value& v, SourcePos pos);
    // Stores a value into a variable or a cell, keeping the program within
    // its bound on held memory.
    bool replaceHeld(Value& slot, Value value, SourcePos pos);
    size_t heldBy(const Array& array) const;
    bool failHeld(SourcePos pos);

    const Program& program_;
    std::ostream& out_;
    MachineLimits limits_;
    FrameListener* listener_ = nullptr;
    PluginCallListener* pluginListener_ = nullptr;
    int (*hostErrors_)() = nullptr;
    int hostErrorsSeen_ = 0;
    std::vector<Value> variables_;
    std::vector<Array> arrays_;
    std::vector<Value> loopEnd_;
    std::vector<Value> loopStep_;
    std::vector<int> returnStack_;
    // A running function's locals and the state of its for loops, so that a
    // function may call itself from inside a loop.
    struct Frame {
        std::vector<Value> locals;
        std::vector<Value> loopEnd;
        std::vector<Value> loopStep;
    };
    std::vector<Frame> frames_;
    bool returning_ = false;
    Value returned_;
    size_t dataNext_ = 0;
    std::vector<OpenFile> files_;
    size_t arrayCells_ = 0;
    size_t heldBytes_ = 0;  // array cells and stored strings
    int pc_ = 0;
    int64_t steps_ = 0;
    bool stopped_ = false;
    bool failed_ = false;
    Diagnostic error_;
    SourcePos current_;
    int frame_ = 0;
    int frameRate_ = 60;
    double clockMilliseconds_ = 0.0;
    uint32_t randomState_ = 1;
};

Value convertValue(const Value& v, ValueType to);

}  // namespace kwzrun
