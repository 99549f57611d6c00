/*
 * Runs a compiled program: execute fetches instructions at pc_ and step carries each one out,
 * evaluating expressions and storing results through store. A function called within an expression
 * runs in a nested execute with its own frame and comes back when returning_ is set. Methods that
 * return false tell their callers to unwind at once; failed_ and stopped_ say whether that was an
 * error or a normal end. The first error is kept in error_ with its position. Steps, frames, array
 * cells, nesting depth and held bytes are all counted against limits.
 */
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
        case ValueType::Dword: return convertValue(Value::ofInt(0), ValueType::Dword);
    }
    return Value{};
}

// Signed overflow is undefined in C++, so the sum is made unsigned: 2147483647 + 1 gives
// -2147483648.
int32_t addWrapping(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

Value convertValue(const Value& v, ValueType to) {
    if (v.type == to) return v;
    if (to == ValueType::Int) return Value::ofInt(asInt(v));
    if (to == ValueType::Dword) {
        // A float outside the dword range, or one that is not a number, becomes 0, since casting
        // it would be undefined. 3000000000.0 fits and is kept as the same 32 bits in i, which
        // read as -1294967296 when signed.
        Value d = Value::ofInt(v.type == ValueType::Float ? static_cast<int32_t>(static_cast<uint32_t>(
                                                                 v.f >= 0.0f && v.f < 4294967296.0f ? v.f : 0.0f))
                                                           : asInt(v));
        d.type = ValueType::Dword;
        return d;
    }
    if (to == ValueType::Float) return Value::ofFloat(asFloat(v));
    return Value::ofString(formatValue(v));
}

constexpr int kFileCount = 32;
constexpr size_t kMaxCallDepth = 1000;

// DBPro's runtime errors that a program of this language can meet.
const char* runtimeErrorName(int number) {
    switch (number) {
        case 101: return "There was not enough memory to make such an array";
        case 105: return "File does not exist";
        case 106: return "File already exists";
        case 107: return "The string is to long";  // DBPro's own spelling
        case 108: return "Stack overflow error";
        case 118: return "Array does not exist or array subscript out of bounds";
        case 119: return "Division by zero";
        case 7006: return "Object number illegal";
        case 7007: return "Object already exists";
        case 7008: return "Object does not exist";
        case 8201: return "Could not open file for reading";
        case 8202: return "Could not open file for writing";
        case 8203: return "File is already open";
        case 8204: return "File is not open";
        case 8211: return "Cannot read from file";
        case 8212: return "Cannot write to file";
        case 8213: return "File number illegal";
        default: return "Runtime error";
    }
}

// files_ has one entry more than kFileCount so that file numbers 1 to 32 can be used directly as
// indices; entry 0 is not used. Variables and arrays are laid out in the program's order, which is
// what the slots in its instructions refer to.
Machine::Machine(const Program& program, std::ostream& out, MachineLimits limits)
    : program_(program), out_(out), limits_(limits), files_(kFileCount + 1) {
    for (const VariableInfo& v : program.variables) variables_.push_back(zeroOf(v.type));
    arrays_.resize(program.arrays.size());
    loopEnd_.resize(static_cast<size_t>(program.loopCount));
    loopStep_.resize(static_cast<size_t>(program.loopCount));
}

// Closes the files that the program left open.
Machine::~Machine() {
    for (OpenFile& file : files_) {
        if (file.handle != nullptr) std::fclose(file.handle);
    }
}

// Returns false, like the other fail methods, so that callers can report and unwind in one return
// statement.
bool Machine::failRuntime(SourcePos pos, int number, const std::string& detail) {
    return failAt(pos, "Runtime Error " + std::to_string(number) + " - " + runtimeErrorName(number) +
                           (detail.empty() ? "" : " (" + detail + ")"));
}

// Reports at current_, the position of the instruction being run, for methods that are given no
// position.
bool Machine::failNumbered(int number, const std::string& detail) { return failRuntime(current_, number, detail); }

// A local slot refers to the innermost frame, so a function must be running. Do not hold the
// reference across an eval: a function call pushes onto frames_ and may move what it points to.
Value& Machine::variable(bool local, int slot) {
    return local ? frames_.back().locals[static_cast<size_t>(slot)] : variables_[static_cast<size_t>(slot)];
}

bool Machine::openFile(int32_t number, const std::string& path, bool writing) {
    if (number < 1 || number > kFileCount) return failNumbered(8213);
    OpenFile& file = files_[static_cast<size_t>(number)];
    if (file.open) return failNumbered(8203);
    if (!writing) {
        // Files are opened in binary mode, so that line ends pass through unchanged on every
        // platform.
        file.handle = std::fopen(path.c_str(), "rb");
        if (file.handle == nullptr) return failNumbered(105);
    } else {
        // DBPro will not write over a file: the program deletes it first.
        std::FILE* existing = std::fopen(path.c_str(), "rb");
        if (existing != nullptr) {
            std::fclose(existing);
            return failNumbered(106);
        }
        file.handle = std::fopen(path.c_str(), "wb");
        if (file.handle == nullptr) return failNumbered(8202);
    }
    // Set only once the handle is good, so a failed open leaves the number free for another try.
    file.open = true;
    file.writing = writing;
    return true;
}

// DBPro ends each string it writes with a carriage return and a line feed.
bool Machine::writeLine(int32_t number, const std::string& text) {
    if (number < 1 || number > kFileCount) return failNumbered(8213);
    OpenFile& file = files_[static_cast<size_t>(number)];
    if (!file.open) return failNumbered(8204);
    if (!file.writing) return failNumbered(8212);
    // The return and line feed are written out here because binary mode adds nothing: "ab" becomes
    // four bytes.
    if (std::fwrite(text.data(), 1, text.size(), file.handle) != text.size() || std::fputs("\r\n", file.handle) < 0) {
        return failNumbered(8212);
    }
    return true;
}

bool Machine::closeFile(int32_t number) {
    if (number < 1 || number > kFileCount) return failNumbered(8213);
    OpenFile& file = files_[static_cast<size_t>(number)];
    if (!file.open) return failNumbered(8204);
    // Buffered text may reach the disk only now, so a failure to close counts as a write error.
    // The entry is cleared first, which frees the number either way.
    bool ok = std::fclose(file.handle) == 0;
    file = OpenFile{};
    return ok || failNumbered(8212);
}

bool Machine::fileAtEnd(int32_t number, int32_t& atEnd) {
    if (number < 1 || number > kFileCount) return failNumbered(8213);
    OpenFile& file = files_[static_cast<size_t>(number)];
    if (!file.open) return failNumbered(8204);
    // As DBPro: true once a read has met the end, not when the last line
    // has been read.
    atEnd = std::feof(file.handle) ? 1 : 0;
    return true;
}

// A line up to CR LF (or LF), without them; nothing at the end of the file.
bool Machine::readLine(const Instruction& in) {
    Value number;
    if (!eval(*in.exprs[0], number)) return false;
    int32_t n = asInt(number);
    // The expression may have called a function, whose instructions moved current_; it is set back
    // so that failNumbered points at this instruction.
    current_ = in.pos;
    if (n < 1 || n > kFileCount) return failNumbered(8213);
    OpenFile& file = files_[static_cast<size_t>(n)];
    if (!file.open) return failNumbered(8204);
    if (file.writing) return failNumbered(8211);
    std::string line;
    for (int c = std::fgetc(file.handle); c != EOF && c != '\n'; c = std::fgetc(file.handle)) {
        // Tested before the character is added, so a line of exactly 1000000 characters still
        // passes. A carriage return before the line feed counts towards it.
        if (line.size() >= 1000000) return failRuntime(in.pos, 107, "a line of the file is longer than 1000000 characters");
        line += static_cast<char>(c);
    }
    // Drops one carriage return at the end: "ab\r\n" gives "ab". At the end of the file the line
    // stays empty and is stored without an error.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return store(in.target, in.pos, Value::ofString(std::move(line)));
}

bool Machine::readData(const Instruction& in) {
    if (dataNext_ >= program_.data.size()) return failAt(in.pos, "read has no data left to read");
    const Value& item = program_.data[dataNext_++];
    // Only a mix of string and number is refused; between number types, store converts.
    if ((item.type == ValueType::String) != (in.target.type == ValueType::String)) {
        return failAt(in.pos, std::string("read found a ") + valueTypeName(item.type) + " for a " +
                                  valueTypeName(in.target.type));
    }
    return store(in.target, in.pos, item);
}

bool Machine::arrayStep(const Instruction& in) {
    Array& array = arrays_[static_cast<size_t>(in.target.slot)];
    if (in.op == OpCode::Undim) {
        if (!array.dimensioned) return failRuntime(in.pos, 118, "undim of an array that has no dim");
        // Both totals are lowered while the cells are still there to be counted.
        heldBytes_ -= heldBy(array);
        arrayCells_ -= array.cells.size();
        array = Array{};
        return true;
    }
    if (!array.dimensioned) return failRuntime(in.pos, 118, "the array has no dim");
    if (array.dimensions != 1) return failAt(in.pos, "inserting and deleting elements needs an array of one dimension");
    // Without an index, an insertion goes to the end and a deletion takes the current element.
    int32_t at = in.op == OpCode::ArrayInsert ? array.size1 : array.current;
    if (!in.exprs.empty()) {
        Value index;
        if (!eval(*in.exprs[0], index)) return false;
        at = asInt(index);
    }
    // An insertion may also go just past the last element. With three elements, 0 to 3 are valid
    // for inserting and 0 to 2 for deleting. With none, last is -1 for a deletion, so every index
    // is refused.
    int32_t last = in.op == OpCode::ArrayInsert ? array.size1 : array.size1 - 1;
    if (at < 0 || at > last) {
        return failRuntime(in.pos, 118, "element " + std::to_string(at) + " of an array of " +
                                            std::to_string(array.size1) + " elements");
    }
    // Taken after the index has been evaluated, since the expression may run further code.
    auto where = array.cells.begin() + at;
    if (in.op == OpCode::ArrayDelete) {
        // Must come before the erase, which destroys the element and makes where invalid.
        heldBytes_ -= sizeof(Value) + where->s.size();
        array.cells.erase(where);
        array.size1 -= 1;
        arrayCells_ -= 1;
        // Keeps the current element inside the array. When the last one goes it becomes -1, which
        // evalIndex refuses.
        if (array.current >= array.size1) array.current = array.size1 - 1;
        return true;
    }
    if (arrayCells_ + 1 > kMaxArrayCells) {
        return failRuntime(in.pos, 101, "arrays would hold more than " + std::to_string(kMaxArrayCells) + " elements");
    }
    if (sizeof(Value) > kMaxHeldBytes - heldBytes_) return failHeld(in.pos);
    array.cells.insert(where, zeroOf(program_.arrays[static_cast<size_t>(in.target.slot)].type));
    array.size1 += 1;
    // The new element becomes the current one, so later accesses without an index reach it.
    array.current = at;
    arrayCells_ += 1;
    // Only the cell itself is added, as a new string element has no characters yet.
    heldBytes_ += sizeof(Value);
    return true;
}

// Arguments are evaluated in the caller's frame, then the function runs in
// a frame of its own until its endfunction or exitfunction.
bool Machine::callFunction(const Expr& call, Value& out) {
    const FunctionInfo& f = program_.functions[static_cast<size_t>(call.slot)];
    std::vector<Value> locals;
    locals.reserve(f.locals.size());
    // Parameters are the first locals, so the arguments below overwrite the leading entries and
    // the rest keep their zero values.
    for (const VariableInfo& v : f.locals) locals.push_back(zeroOf(v.type));
    for (size_t i = 0; i < call.children.size(); ++i) {
        Value arg;
        if (!eval(*call.children[i], arg)) return false;
        locals[i] = convertValue(arg, f.params[i]);
    }
    // Each call nests execute on the C++ stack as well, so this bound also keeps that stack from
    // growing without end.
    if (frames_.size() >= kMaxCallDepth) {
        return failRuntime(call.pos, 108, "functions call each other more than " + std::to_string(kMaxCallDepth) + " deep");
    }
    // The new frame gets as many loop ends and steps as the machine has, so a loopSlot is a valid
    // index in it. It is pushed only after the arguments, which may use the caller's locals.
    frames_.push_back(Frame{std::move(locals), std::vector<Value>(loopEnd_.size()), std::vector<Value>(loopStep_.size())});
    // pc_ already points past the calling instruction. The rest of that instruction is finished by
    // the C++ code that called eval, so nothing is run twice.
    int resume = pc_;
    pc_ = f.entry;
    bool ok = execute();
    frames_.pop_back();
    // execute also returns false when the program ends or reaches its frame limit inside the
    // function. No error is set then; the caller just unwinds.
    if (!ok || !returning_) return false;
    // Cleared here, or the caller's execute would take it for a return of its own.
    returning_ = false;
    pc_ = resume;
    out = f.returnsValue ? convertValue(returned_, f.result) : Value::ofInt(0);
    return true;
}

bool Machine::failHeld(SourcePos pos) {
    return failAt(pos, "strings and arrays would take more than " + std::to_string(kMaxHeldMegabytes) + " MB");
}

bool Machine::failAt(SourcePos pos, std::string message) {
    // Later errors, met while unwinding, must not replace the first.
    if (!failed_) {
        failed_ = true;
        error_ = Diagnostic{pos, std::move(message)};
    }
    return false;
}

bool Machine::fail(std::string message) { return failAt(current_, std::move(message)); }

// Time moves by the frame rate and not by a real clock, so runs are repeatable: at 60 frames a
// second, three frames make 50 ms. A rate of 0 or less counts as 60. The listener is told before
// the limit is tested, so it sees the last frame too.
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
    // Drops the low eight bits, which repeat soonest in a generator of this kind.
    return randomState_ >> 8;
}

// Returns true only when a function has returned. An error, a stop and running off the end of the
// code all give false.
bool Machine::execute() {
    const int end = static_cast<int>(program_.code.size());
    while (!failed_ && !stopped_ && pc_ >= 0 && pc_ < end) {
        // The count is shared by nested calls, so a function cannot start it afresh.
        if (++steps_ > limits_.steps) {
            return failAt(program_.code[static_cast<size_t>(pc_)].pos, "the program ran " +
                                                                          std::to_string(limits_.steps) +
                                                                          " steps without ending (a loop without sync?)");
        }
        const Instruction& in = program_.code[static_cast<size_t>(pc_)];
        current_ = in.pos;
        // Moved on before the step, so that jumps can simply overwrite pc_ and gosub can save it
        // as the place to come back to.
        ++pc_;
        if (!step(in)) return false;
        if (returning_) return true;
    }
    return false;
}

RunStatus Machine::run() {
    execute();
    out_.flush();
    if (failed_) return RunStatus::Failed;
    // The End instruction sets stopped_ too, so the frame count is what tells the two apart.
    return stopped_ && frame_ >= limits_.frames ? RunStatus::FrameLimit : RunStatus::Ended;
}

bool Machine::step(const Instruction& in) {
    Value value;
    switch (in.op) {
        case OpCode::Assign:
            return eval(*in.exprs[0], value) && store(in.target, in.pos, value);
        case OpCode::Evaluate:
            return eval(*in.exprs[0], value);
        case OpCode::FunctionReturn:
            if (!in.exprs.empty() && !eval(*in.exprs[0], returned_)) return false;
            returning_ = true;
            return true;
        case OpCode::Read:
            return readData(in);
        case OpCode::ReadString:
            return readLine(in);
        case OpCode::Restore:
            // Here jumpTo is an index into the program's data, not into its code.
            dataNext_ = static_cast<size_t>(in.jumpTo);
            return true;
        case OpCode::Undim:
        case OpCode::ArrayInsert:
        case OpCode::ArrayDelete:
            return arrayStep(in);
        case OpCode::Dim:
            return dimension(in);
        case OpCode::Print: {
            // Each item goes out as it is made: a line of many long strings
            // is never held whole.
            for (const ExprPtr& item : in.exprs) {
                // If an item fails, the ones before it have already been written.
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
            // Compared as a float so that 0.5 counts as true; as an integer it would be cut to 0.
            if (asFloat(value) == 0.0f) pc_ = in.jumpTo;
            return true;
        case OpCode::ForInit: {
            Value start, end, stepBy;
            // All three are evaluated before the variable is set, so "for i = 1 to i" uses the old
            // i as its end.
            if (!eval(*in.exprs[0], start) || !eval(*in.exprs[1], end) || !eval(*in.exprs[2], stepBy)) return false;
            size_t loop = static_cast<size_t>(in.loopSlot);
            loopEnd(static_cast<int>(loop)) = convertValue(end, in.target.type);
            loopStep(static_cast<int>(loop)) = convertValue(stepBy, in.target.type);
            variable(in.target.local, in.target.slot) = convertValue(start, in.target.type);
            // A range that is empty from the start skips the body altogether, as in 5 to 1 with a
            // step of 1.
            if (!forInRange(in)) pc_ = in.jumpTo;
            return true;
        }
        // Adds the step first and then tests, so after a loop from 1 to 3 the variable is left at
        // 4.
        case OpCode::ForNext: {
            Value& v = variable(in.target.local, in.target.slot);
            const Value& by = loopStep(in.loopSlot);
            if (v.type != ValueType::Float) {
                v.i = addWrapping(v.i, asInt(by));
            } else {
                v.f += asFloat(by);
            }
            if (forInRange(in)) pc_ = in.jumpTo;
            return true;
        }
        case OpCode::Gosub:
            if (returnStack_.size() >= kMaxGosubDepth) {
                return failRuntime(in.pos, 108, "gosub is nested more than " + std::to_string(kMaxGosubDepth) + " deep");
            }
            // pc_ is already the instruction after the gosub, which is where return should go on.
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
            stopped_ = true;
            // False makes every execute on the way out stop, even from within nested functions.
            return false;
    }
    return true;
}

// The sign of the step picks the comparison: from 3 to 1 with step -1 runs for 3, 2 and 1. A step
// of 0 counts as upward, so such a loop goes on until something else ends it.
bool Machine::forInRange(const Instruction& in) {
    const Value& v = variable(in.target.local, in.target.slot);
    const Value& end = loopEnd(in.loopSlot);
    const Value& by = loopStep(in.loopSlot);
    if (v.type != ValueType::Float) return asInt(by) >= 0 ? v.i <= asInt(end) : v.i >= asInt(end);
    return asFloat(by) >= 0.0f ? v.f <= asFloat(end) : v.f >= asFloat(end);
}

// A second dim of the same array replaces it: the old contents are dropped and all cells start at
// zero or empty. At most two size expressions are expected.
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
    // "dim a()" has no elements until some are inserted.
    uint64_t size1 = in.exprs.empty() ? 0 : static_cast<uint64_t>(sizes[0]) + 1;
    // So a(3) has 4 cells and a(2, 4) has 3 * 5 = 15. One dimension gets a size2 of 1, which lets
    // evalIndex use one formula for both. The product is at most 2^62 and cannot overflow 64 bits.
    uint64_t size2 = in.exprs.size() == 2 ? static_cast<uint64_t>(sizes[1]) + 1 : 1;
    uint64_t cells = size1 * size2;
    // The array's own old cells are left out of both totals, because they are about to be
    // replaced. This is worked out after the sizes are evaluated, as those expressions may change
    // the totals.
    size_t others = arrayCells_ - array.cells.size();
    // Tested before the byte count and the narrowing casts below, which are within range only for
    // a bounded number of cells.
    if (cells > kMaxArrayCells - others) {
        return failRuntime(in.pos, 101, "arrays would hold more than " + std::to_string(kMaxArrayCells) + " elements");
    }
    size_t heldByOthers = heldBytes_ - heldBy(array);
    if (cells * sizeof(Value) > kMaxHeldBytes - heldByOthers) return failHeld(in.pos);
    array.dimensioned = true;
    array.dimensions = in.exprs.empty() ? 1 : in.exprs.size();
    array.current = 0;
    array.size1 = static_cast<int32_t>(size1);
    array.size2 = static_cast<int32_t>(size2);
    array.cells.assign(static_cast<size_t>(cells), zeroOf(info.type));
    arrayCells_ = others + array.cells.size();
    heldBytes_ = heldByOthers + heldBy(array);
    return true;
}

// Counts the cells and the characters in them. It walks the whole array, so it is kept to dim and
// undim; single elements are accounted for where they change.
size_t Machine::heldBy(const Array& array) const {
    size_t bytes = array.cells.size() * sizeof(Value);
    for (const Value& cell : array.cells) bytes += cell.s.size();
    return bytes;
}

bool Machine::replaceHeld(Value& slot, Value value, SourcePos pos) {
    size_t freed = slot.s.size();
    size_t added = value.s.size();
    // Only growth is tested against the limit. Replacing 10 characters by 4 passes and lowers the
    // total by 6. On failure the old value stays as it was.
    if (added > freed && added - freed > kMaxHeldBytes - heldBytes_) return failHeld(pos);
    heldBytes_ = heldBytes_ - freed + added;
    slot = std::move(value);
    return true;
}

bool Machine::evalIndex(const Array& array, const std::vector<ExprPtr>& indices, bool current, SourcePos pos,
                        size_t& cell) {
    // The name is found by the array's place in arrays_, so the argument must be an element of
    // that vector and not a copy.
    const std::string& name = program_.arrays[static_cast<size_t>(&array - arrays_.data())].name;
    if (!array.dimensioned) return failRuntime(pos, 118, "array " + name + " is used before its dim");
    if (current) {
        if (array.dimensions != 1 || array.current < 0 || array.current >= array.size1) {
            return failRuntime(pos, 118, "array " + name + " has no current element");
        }
        cell = static_cast<size_t>(array.current);
        return true;
    }
    // Also keeps the indices to the number of sizes given in dim, so that at and limit are not
    // overrun.
    if (indices.size() != array.dimensions) {
        return failRuntime(pos, 118, "array " + name + " has " + std::to_string(array.dimensions) +
                                         (array.dimensions == 1 ? " dimension, not " : " dimensions, not ") +
                                         std::to_string(indices.size()));
    }
    int32_t at[2] = {0, 0};
    for (size_t i = 0; i < indices.size(); ++i) {
        Value index;
        if (!eval(*indices[i], index)) return false;
        at[i] = asInt(index);
    }
    // Read after all indices have been evaluated, since an index may call a function that runs
    // further code.
    int32_t limit[2] = {array.size1, array.size2};
    for (size_t i = 0; i < indices.size(); ++i) {
        if (at[i] < 0 || at[i] >= limit[i]) {
            return failRuntime(indices[i]->pos, 118, "index " + std::to_string(at[i]) + " is outside array " + name +
                                                         " (0 to " + std::to_string(limit[i] - 1) + ")");
        }
    }
    // Cells are stored row by row. In an array made by dim a(2, 4), size2 is 5 and a(1, 3) is cell
    // 1 * 5 + 3 = 8.
    cell = static_cast<size_t>(at[0]) * static_cast<size_t>(array.size2) + static_cast<size_t>(at[1]);
    return true;
}

// The value is already known when the indices are evaluated, so the right side of an assignment
// takes effect before the target's index. It is converted first, so that the bytes counted are
// those actually stored.
bool Machine::store(const Target& target, SourcePos pos, const Value& value) {
    Value converted = convertValue(value, target.type);
    if (!target.isArray) return replaceHeld(variable(target.local, target.slot), std::move(converted), pos);
    Array& array = arrays_[static_cast<size_t>(target.slot)];
    size_t cell = 0;
    if (!evalIndex(array, target.indices, target.currentIndex, pos, cell)) return false;
    return replaceHeld(array.cells[cell], std::move(converted), pos);
}

}  // namespace kwzrun
