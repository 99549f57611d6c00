#include "machine.h"

#include <cmath>

namespace kwzrun {
namespace {

// Bounds that keep a runaway program from exhausting memory; each is far
// beyond what a physics program needs.
constexpr size_t kMaxArrayCells = 4000000;  // all arrays together
constexpr size_t kMaxGosubDepth = 10000;
// Everything the program keeps: array cells and the characters of every
// stored string. Each string is bounded on its own, but thousands of long
// ones would still exhaust a 32-bit process; this bound leaves room for the
// temporaries of evaluation and for the plug-in.
constexpr size_t kMaxHeldMegabytes = 256;
constexpr size_t kMaxHeldBytes = kMaxHeldMegabytes << 20;

Value zeroOf(ValueType type) {
    switch (type) {
        case ValueType::Int: return Value::ofInt(0);
        case ValueType::Float: return Value::ofFloat(0.0f);
        case ValueType::String: return Value::ofString("");
    }
    return Value{};
}

int32_t addWrapping(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

Value convertValue(const Value& v, ValueType to) {
    if (v.type == to) return v;
    if (to == ValueType::Int) return Value::ofInt(asInt(v));
    if (to == ValueType::Float) return Value::ofFloat(asFloat(v));
    return Value::ofString(formatValue(v));
}

Machine::Machine(const Program& program, std::ostream& out, MachineLimits limits)
    : program_(program), out_(out), limits_(limits) {
    for (const VariableInfo& v : program.variables) variables_.push_back(zeroOf(v.type));
    arrays_.resize(program.arrays.size());
    loopEnd_.resize(static_cast<size_t>(program.loopCount));
    loopStep_.resize(static_cast<size_t>(program.loopCount));
}

bool Machine::failHeld(SourcePos pos) {
    return failAt(pos, "strings and arrays would take more than " + std::to_string(kMaxHeldMegabytes) + " MB");
}

bool Machine::failAt(SourcePos pos, std::string message) {
    if (!failed_) {
        failed_ = true;
        error_ = Diagnostic{pos, std::move(message)};
    }
    return false;
}

bool Machine::fail(std::string message) { return failAt(current_, std::move(message)); }

void Machine::sync() {
    ++frame_;
    clockMilliseconds_ += 1000.0 / (frameRate_ > 0 ? frameRate_ : 60);
    if (listener_ != nullptr) listener_->onFrame(frame_);
    if (frame_ >= limits_.frames) stopped_ = true;
}

int32_t Machine::timerMilliseconds() const { return truncateToInt(clockMilliseconds_); }

// A linear congruential generator of our own, so that rnd gives the same
// numbers on every platform for the same seed.
uint32_t Machine::nextRandom() {
    randomState_ = randomState_ * 1664525u + 1013904223u;
    return randomState_ >> 8;
}

RunStatus Machine::run() {
    int64_t steps = 0;
    const int end = static_cast<int>(program_.code.size());
    while (!failed_ && !stopped_ && pc_ >= 0 && pc_ < end) {
        if (++steps > limits_.steps) {
            failAt(program_.code[static_cast<size_t>(pc_)].pos,
                   "the program ran " + std::to_string(limits_.steps) + " steps without ending (a loop without sync?)");
            break;
        }
        const Instruction& in = program_.code[static_cast<size_t>(pc_)];
        current_ = in.pos;
        ++pc_;
        if (!step(in)) break;
    }
    out_.flush();
    if (failed_) return RunStatus::Failed;
    return stopped_ && frame_ >= limits_.frames ? RunStatus::FrameLimit : RunStatus::Ended;
}

bool Machine::step(const Instruction& in) {
    Value value;
    switch (in.op) {
        case OpCode::Assign:
            return eval(*in.exprs[0], value) && store(in.target, in.pos, value);
        case OpCode::Dim:
            return dimension(in);
        case OpCode::Print: {
            // Each item goes out as it is made: a line of many long strings
            // is never held whole.
            for (const ExprPtr& item : in.exprs) {
                if (!eval(*item, value)) return false;
                out_ << formatValue(value);
            }
            if (in.newline) out_ << '\n';
            return true;
        }
        case OpCode::Call:
            return evalCall(*in.row, in.exprs, in.pos, value);
        case OpCode::Jump:
            pc_ = in.jumpTo;
            return true;
        case OpCode::JumpIfFalse:
            if (!eval(*in.exprs[0], value)) return false;
            if (asFloat(value) == 0.0f) pc_ = in.jumpTo;
            return true;
        case OpCode::ForInit: {
            Value start, end, stepBy;
            if (!eval(*in.exprs[0], start) || !eval(*in.exprs[1], end) || !eval(*in.exprs[2], stepBy)) return false;
            size_t loop = static_cast<size_t>(in.loopSlot);
            loopEnd_[loop] = convertValue(end, in.target.type);
            loopStep_[loop] = convertValue(stepBy, in.target.type);
            variables_[static_cast<size_t>(in.target.slot)] = convertValue(start, in.target.type);
            if (!forInRange(in)) pc_ = in.jumpTo;
            return true;
        }
        case OpCode::ForNext: {
            Value& v = variables_[static_cast<size_t>(in.target.slot)];
            const Value& by = loopStep_[static_cast<size_t>(in.loopSlot)];
            if (v.type == ValueType::Int) {
                v.i = addWrapping(v.i, asInt(by));
            } else {
                v.f += asFloat(by);
            }
            if (forInRange(in)) pc_ = in.jumpTo;
            return true;
        }
        case OpCode::Gosub:
            if (returnStack_.size() >= kMaxGosubDepth) {
                return failAt(in.pos, "gosub is nested more than " + std::to_string(kMaxGosubDepth) + " deep");
            }
            returnStack_.push_back(pc_);
            pc_ = in.jumpTo;
            return true;
        case OpCode::Return:
            if (returnStack_.empty()) return failAt(in.pos, "return without gosub");
            pc_ = returnStack_.back();
            returnStack_.pop_back();
            return true;
        case OpCode::End:
            pc_ = static_cast<int>(program_.code.size());
            return true;
    }
    return true;
}

bool Machine::forInRange(const Instruction& in) const {
    const Value& v = variables_[static_cast<size_t>(in.target.slot)];
    const Value& end = loopEnd_[static_cast<size_t>(in.loopSlot)];
    const Value& by = loopStep_[static_cast<size_t>(in.loopSlot)];
    if (v.type == ValueType::Int) return asInt(by) >= 0 ? v.i <= asInt(end) : v.i >= asInt(end);
    return asFloat(by) >= 0.0f ? v.f <= asFloat(end) : v.f >= asFloat(end);
}

bool Machine::dimension(const Instruction& in) {
    Array& array = arrays_[static_cast<size_t>(in.target.slot)];
    const VariableInfo& info = program_.arrays[static_cast<size_t>(in.target.slot)];
    int32_t sizes[2] = {0, 0};
    for (size_t i = 0; i < in.exprs.size(); ++i) {
        Value size;
        if (!eval(*in.exprs[i], size)) return false;
        sizes[i] = asInt(size);
        if (sizes[i] < 0) return failAt(in.exprs[i]->pos, "an array size cannot be negative");
    }
    // DBPro's dim a(n) holds the elements 0 to n.
    uint64_t size1 = static_cast<uint64_t>(sizes[0]) + 1;
    uint64_t size2 = in.exprs.size() == 2 ? static_cast<uint64_t>(sizes[1]) + 1 : 1;
    uint64_t cells = size1 * size2;
    size_t others = arrayCells_ - array.cells.size();
    if (cells > kMaxArrayCells - others) {
        return failAt(in.pos, "arrays would hold more than " + std::to_string(kMaxArrayCells) + " elements");
    }
    size_t heldByOthers = heldBytes_ - heldBy(array);
    if (cells * sizeof(Value) > kMaxHeldBytes - heldByOthers) return failHeld(in.pos);
    array.dimensioned = true;
    array.dimensions = in.exprs.size();
    array.size1 = static_cast<int32_t>(size1);
    array.size2 = static_cast<int32_t>(size2);
    array.cells.assign(static_cast<size_t>(cells), zeroOf(info.type));
    arrayCells_ = others + array.cells.size();
    heldBytes_ = heldByOthers + heldBy(array);
    return true;
}

size_t Machine::heldBy(const Array& array) const {
    size_t bytes = array.cells.size() * sizeof(Value);
    for (const Value& cell : array.cells) bytes += cell.s.size();
    return bytes;
}

bool Machine::replaceHeld(Value& slot, Value value, SourcePos pos) {
    size_t freed = slot.s.size();
    size_t added = value.s.size();
    if (added > freed && added - freed > kMaxHeldBytes - heldBytes_) return failHeld(pos);
    heldBytes_ = heldBytes_ - freed + added;
    slot = std::move(value);
    return true;
}

bool Machine::evalIndex(const Array& array, const std::vector<ExprPtr>& indices, SourcePos pos,
                        const std::string& name, size_t& cell) {
    if (!array.dimensioned) return failAt(pos, "array " + name + " is used before its dim");
    if (indices.size() != array.dimensions) {
        return failAt(pos, "array " + name + " has " + std::to_string(array.dimensions) +
                               (array.dimensions == 1 ? " dimension, not " : " dimensions, not ") +
                               std::to_string(indices.size()));
    }
    int32_t at[2] = {0, 0};
    for (size_t i = 0; i < indices.size(); ++i) {
        Value index;
        if (!eval(*indices[i], index)) return false;
        at[i] = asInt(index);
    }
    int32_t limit[2] = {array.size1, array.size2};
    for (size_t i = 0; i < indices.size(); ++i) {
        if (at[i] < 0 || at[i] >= limit[i]) {
            return failAt(indices[i]->pos, "index " + std::to_string(at[i]) + " is outside array " + name + " (0 to " +
                                               std::to_string(limit[i] - 1) + ")");
        }
    }
    cell = static_cast<size_t>(at[0]) * static_cast<size_t>(array.size2) + static_cast<size_t>(at[1]);
    return true;
}

bool Machine::store(const Target& target, SourcePos pos, const Value& value) {
    Value converted = convertValue(value, target.type);
    if (!target.isArray) return replaceHeld(variables_[static_cast<size_t>(target.slot)], std::move(converted), pos);
    Array& array = arrays_[static_cast<size_t>(target.slot)];
    size_t cell = 0;
    if (!evalIndex(array, target.indices, pos, program_.arrays[static_cast<size_t>(target.slot)].name, cell)) {
        return false;
    }
    return replaceHeld(array.cells[cell], std::move(converted), pos);
}

}  // namespace kwzrun
