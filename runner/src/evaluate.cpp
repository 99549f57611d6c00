// Expression evaluation and command calls, the half of the machine that
// computes values.
#include <cmath>
#include <cstring>

#include "cdecl_call.h"
#include "machine.h"

namespace kwzrun {
namespace {

// The limit is inclusive: a string of exactly this length passes checkString.
constexpr size_t kMaxStringLength = 1000000;


// Gives 1 or 0, the integers a program sees as the result of a comparison. Strings compare
// character by character, so case matters and a prefix comes before the longer string.
template <typename T>
int32_t compare(Operator op, const T& a, const T& b) {
    switch (op) {
        case Operator::Equal: return a == b;
        case Operator::NotEqual: return a != b;
        case Operator::Less: return a < b;
        case Operator::Greater: return a > b;
        case Operator::LessEqual: return a <= b;
        case Operator::GreaterEqual: return a >= b;
        default: return 0;
    }
}

// Depends on the order of the enumeration: the comparison operators must stay together, from Equal
// first to GreaterEqual last.
bool isComparison(Operator op) { return op >= Operator::Equal && op <= Operator::GreaterEqual; }

}  // namespace

bool Machine::checkString(const Value& v, SourcePos pos) {
    if (v.s.size() <= kMaxStringLength) return true;
    return failRuntime(pos, 107, "a string would be longer than " + std::to_string(kMaxStringLength) + " characters");
}

// Walks the tree recursively and leaves the value in out. False means an operand, a call or an
// index has failed; callers pass it up at once and must not use out.
bool Machine::eval(const Expr& e, Value& out) {
    switch (e.kind) {
        case ExprKind::Constant:
            out = e.constant;
            return true;
        case ExprKind::Variable:
            out = variable(e.local, e.slot);
            return true;
        case ExprKind::ArrayElement: {
            const Array& array = arrays_[static_cast<size_t>(e.slot)];
            size_t cell = 0;
            if (!evalIndex(array, e.children, e.currentIndex, e.pos, cell)) return false;
            out = array.cells[cell];
            return true;
        }
        case ExprKind::ArrayCount: {
            // The highest index of a one-dimensional array; one less than
            // the element count of any array.
            const Array& array = arrays_[static_cast<size_t>(e.slot)];
            if (!array.dimensioned) return failRuntime(e.pos, 118, "array count of an array that has no dim");
            out = Value::ofInt(static_cast<int32_t>(array.cells.size()) - 1);
            return true;
        }
        case ExprKind::FunctionCall:
            return callFunction(e, out);
        case ExprKind::Unary:
            if (!eval(*e.children[0], out)) return false;
            if (e.op == Operator::Not) {
                // Works on the bits and not on truth values: 0 gives -1 and 1 gives -2. A float is
                // made an integer first.
                out = Value::ofInt(~asInt(out));
            } else if (out.type != ValueType::Float) {
                out.type = ValueType::Int;
                // Subtracting as unsigned wraps where signed negation would be undefined:
                // -2147483648 gives itself. A dword comes out as an integer.
                out.i = static_cast<int32_t>(0u - static_cast<uint32_t>(out.i));
            } else {
                out.f = -out.f;
            }
            return true;
        case ExprKind::Binary:
            return evalBinary(e, out);
        case ExprKind::Call:
            return evalCall(*e.row, e.children, e.pos, out);
    }
    return false;
}

// Integer division by zero is DBPro's runtime error 119; a float divided
// by zero gives 0, as DBPro gives it.
bool Machine::evalBinary(const Expr& e, Value& out) {
    // Both operands are evaluated before the operator is looked at, so "and" and "or" do not
    // short-circuit: a function called on the right runs whatever the left side gives.
    Value a, b;
    if (!eval(*e.children[0], a) || !eval(*e.children[1], b)) return false;
    const Operator op = e.op;
    // Only the left operand's type is tested, so strings must come in pairs. Whatever is not a
    // comparison joins them.
    if (a.type == ValueType::String) {
        if (isComparison(op)) {
            out = Value::ofInt(compare(op, a.s, b.s));
            return true;
        }
        out = Value::ofString(a.s + b.s);
        return checkString(out, e.pos);
    }
    if (op == Operator::And || op == Operator::Or || op == Operator::Xor || op == Operator::ShiftLeft ||
        op == Operator::ShiftRight) {
        // Shifts fill with zeros, so -8 shifted right by 1 gives 2147483644. Counts of 32 or more,
        // undefined in C++, give 0, and so does a negative count, which is huge as unsigned.
        uint32_t x = static_cast<uint32_t>(asInt(a)), y = static_cast<uint32_t>(asInt(b));
        uint32_t r = 0;
        switch (op) {
            case Operator::And: r = x & y; break;
            case Operator::Or: r = x | y; break;
            case Operator::Xor: r = x ^ y; break;
            case Operator::ShiftLeft: r = y >= 32 ? 0 : x << y; break;
            default: r = y >= 32 ? 0 : x >> y; break;
        }
        out = Value::ofInt(static_cast<int32_t>(r));
        return true;
    }
    if (a.type != ValueType::Float && b.type != ValueType::Float) {
        // Wrapping arithmetic on the 32-bit patterns, as the machine does it.
        uint32_t x = static_cast<uint32_t>(a.i), y = static_cast<uint32_t>(b.i);
        if (isComparison(op)) {
            // Uses the signed values; compared as the patterns x and y, -1 would come out greater
            // than 0.
            out = Value::ofInt(compare(op, a.i, b.i));
            return true;
        }
        switch (op) {
            case Operator::Add: out = Value::ofInt(static_cast<int32_t>(x + y)); return true;
            case Operator::Subtract: out = Value::ofInt(static_cast<int32_t>(x - y)); return true;
            case Operator::Multiply: out = Value::ofInt(static_cast<int32_t>(x * y)); return true;
            case Operator::Divide:
            case Operator::Modulo:
                if (b.i == 0) return failRuntime(e.pos, 119);
                // Dividing -2147483648 by -1 overflows and can stop the process, so this divisor
                // is handled apart: the quotient wraps back to -2147483648 and the remainder is 0.
                if (b.i == -1) {
                    out = Value::ofInt(op == Operator::Divide ? static_cast<int32_t>(0u - x) : 0);
                } else {
                    out = Value::ofInt(op == Operator::Divide ? a.i / b.i : a.i % b.i);
                }
                return true;
            // Computed in double, which holds a 32-bit integer exactly; 2 to the power -1 is 0.5
            // before truncateToInt.
            case Operator::Power: out = Value::ofInt(truncateToInt(std::pow(double(a.i), double(b.i)))); return true;
            default: break;
        }
        return failAt(e.pos, "operator cannot be applied to integers");
    }
    // One float operand is enough to bring both here: 7 / 2 is 3 above, while 7 / 2.0 is 3.5.
    float x = asFloat(a), y = asFloat(b);
    if (isComparison(op)) {
        out = Value::ofInt(compare(op, x, y));
        return true;
    }
    switch (op) {
        case Operator::Add: out = Value::ofFloat(x + y); return true;
        case Operator::Subtract: out = Value::ofFloat(x - y); return true;
        case Operator::Multiply: out = Value::ofFloat(x * y); return true;
        case Operator::Divide: out = Value::ofFloat(y == 0.0f ? 0.0f : x / y); return true;
        // The remainder takes the sign of the left operand: -7.5 against 2 gives -1.5.
        case Operator::Modulo: out = Value::ofFloat(y == 0.0f ? 0.0f : std::fmod(x, y)); return true;
        case Operator::Power: out = Value::ofFloat(static_cast<float>(std::pow(double(x), double(y)))); return true;
        default: break;
    }
    return failAt(e.pos, "operator cannot be applied to floats");
}

// Arguments are evaluated left to right and converted to the row's parameter types, so the row
// must have at least as many parameters as there are arguments.
bool Machine::evalCall(const CommandRow& row, const std::vector<ExprPtr>& args, SourcePos pos, Value& out) {
    std::vector<Value> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        Value v;
        if (!eval(*args[i], v)) return false;
        values[i] = convertValue(v, row.params[i]);
    }
    // Set after the arguments, because a command called inside one of them sets it to its own
    // position.
    current_ = pos;
    if (row.handler != nullptr) {
        // A handler that leaves its result alone thus gives 0.
        out = Value::ofInt(0);
        if (!row.handler(*this, values, out)) return failAt(pos, "command failed");
        if (row.returnsValue) out = convertValue(out, row.result);
        return true;
    }
    uint32_t words[kMaxCallArguments] = {};
    for (size_t i = 0; i < values.size(); ++i) {
        const Value& v = values[i];
        switch (v.type) {
            case ValueType::Int:
            case ValueType::Dword: words[i] = static_cast<uint32_t>(v.i); break;
            case ValueType::Float: words[i] = floatBits(v.f); break;
            // The pointer leads into values, which is not changed again before the call, so the
            // text stays in place until the command returns.
            case ValueType::String: words[i] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v.s.c_str())); break;
        }
    }
    uint32_t word = callCdecl(row.address, words, static_cast<int>(values.size()));
    // The listener is told before the error check, so it also hears of a call that raised an
    // error.
    if (pluginListener_ != nullptr) pluginListener_->onPluginCall(row, values, word);
    // The counter is compared with the last count seen and then stored, so one host error stops
    // one call and is not reported again.
    if (hostErrors_ != nullptr && hostErrors_() > hostErrorsSeen_) {
        hostErrorsSeen_ = hostErrors_();
        return failRuntime(pos, 7008);
    }
    // The word is read as a float's bit pattern or else as an integer, matching the F and L
    // results that parsePluginRow accepts.
    out = row.result == ValueType::Float ? Value::ofFloat(bitsFloat(word)) : Value::ofInt(static_cast<int32_t>(word));
    return true;
}

}  // namespace kwzrun
