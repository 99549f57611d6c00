// Expression evaluation and command calls, the half of the machine that
// computes values.
#include <cmath>
#include <cstring>

#include "cdecl_call.h"
#include "machine.h"

namespace kwzrun {
namespace {

constexpr size_t kMaxStringLength = 1000000;

bool truth(const Value& v) { return v.type == ValueType::Float ? v.f != 0.0f : v.i != 0; }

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

bool isComparison(Operator op) { return op >= Operator::Equal && op <= Operator::GreaterEqual; }

}  // namespace

bool Machine::checkString(const Value& v, SourcePos pos) {
    if (v.s.size() <= kMaxStringLength) return true;
    return failAt(pos, "a string would be longer than " + std::to_string(kMaxStringLength) + " characters");
}

bool Machine::eval(const Expr& e, Value& out) {
    switch (e.kind) {
        case ExprKind::Constant:
            out = e.constant;
            return true;
        case ExprKind::Variable:
            out = variables_[static_cast<size_t>(e.slot)];
            return true;
        case ExprKind::ArrayElement: {
            const Array& array = arrays_[static_cast<size_t>(e.slot)];
            size_t cell = 0;
            if (!evalIndex(array, e.children, e.pos, program_.arrays[static_cast<size_t>(e.slot)].name, cell)) {
                return false;
            }
            out = array.cells[cell];
            return true;
        }
        case ExprKind::Unary:
            if (!eval(*e.children[0], out)) return false;
            if (e.op == Operator::Not) {
                out = Value::ofInt(truth(out) ? 0 : 1);
            } else if (out.type == ValueType::Int) {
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

bool Machine::evalBinary(const Expr& e, Value& out) {
    Value a, b;
    if (!eval(*e.children[0], a) || !eval(*e.children[1], b)) return false;
    const Operator op = e.op;
    if (op == Operator::And || op == Operator::Or) {
        bool result = op == Operator::And ? truth(a) && truth(b) : truth(a) || truth(b);
        out = Value::ofInt(result ? 1 : 0);
        return true;
    }
    if (a.type == ValueType::String) {
        if (isComparison(op)) {
            out = Value::ofInt(compare(op, a.s, b.s));
            return true;
        }
        out = Value::ofString(a.s + b.s);
        return checkString(out, e.pos);
    }
    if (a.type == ValueType::Int && b.type == ValueType::Int) {
        // Wrapping arithmetic on the 32-bit patterns, as the machine does it.
        uint32_t x = static_cast<uint32_t>(a.i), y = static_cast<uint32_t>(b.i);
        if (isComparison(op)) {
            out = Value::ofInt(compare(op, a.i, b.i));
            return true;
        }
        switch (op) {
            case Operator::Add: out = Value::ofInt(static_cast<int32_t>(x + y)); return true;
            case Operator::Subtract: out = Value::ofInt(static_cast<int32_t>(x - y)); return true;
            case Operator::Multiply: out = Value::ofInt(static_cast<int32_t>(x * y)); return true;
            case Operator::Divide:
            case Operator::Modulo:
                if (b.i == 0) return failAt(e.pos, "division by zero");
                if (b.i == -1) {
                    out = Value::ofInt(op == Operator::Divide ? static_cast<int32_t>(0u - x) : 0);
                } else {
                    out = Value::ofInt(op == Operator::Divide ? a.i / b.i : a.i % b.i);
                }
                return true;
            case Operator::Power: out = Value::ofInt(truncateToInt(std::pow(double(a.i), double(b.i)))); return true;
            default: break;
        }
        return failAt(e.pos, "operator cannot be applied to integers");
    }
    float x = asFloat(a), y = asFloat(b);
    if (isComparison(op)) {
        out = Value::ofInt(compare(op, x, y));
        return true;
    }
    switch (op) {
        case Operator::Add: out = Value::ofFloat(x + y); return true;
        case Operator::Subtract: out = Value::ofFloat(x - y); return true;
        case Operator::Multiply: out = Value::ofFloat(x * y); return true;
        case Operator::Divide:
            if (y == 0.0f) return failAt(e.pos, "division by zero");
            out = Value::ofFloat(x / y);
            return true;
        case Operator::Modulo:
            if (y == 0.0f) return failAt(e.pos, "division by zero");
            out = Value::ofFloat(std::fmod(x, y));
            return true;
        case Operator::Power: out = Value::ofFloat(static_cast<float>(std::pow(double(x), double(y)))); return true;
        default: break;
    }
    return failAt(e.pos, "operator cannot be applied to floats");
}

bool Machine::evalCall(const CommandRow& row, const std::vector<ExprPtr>& args, SourcePos pos, Value& out) {
    std::vector<Value> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        Value v;
        if (!eval(*args[i], v)) return false;
        values[i] = convertValue(v, row.params[i]);
    }
    current_ = pos;
    if (row.handler != nullptr) {
        out = Value::ofInt(0);
        if (!row.handler(*this, values, out)) return failAt(pos, "command failed");
        if (row.returnsValue) out = convertValue(out, row.result);
        return true;
    }
    uint32_t words[kMaxCallArguments] = {};
    for (size_t i = 0; i < values.size(); ++i) {
        const Value& v = values[i];
        switch (v.type) {
            case ValueType::Int: words[i] = static_cast<uint32_t>(v.i); break;
            case ValueType::Float: words[i] = floatBits(v.f); break;
            case ValueType::String: words[i] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v.s.c_str())); break;
        }
    }
    uint32_t word = callCdecl(row.address, words, static_cast<int>(values.size()));
    if (pluginListener_ != nullptr) pluginListener_->onPluginCall(row, values, word);
    out = row.result == ValueType::Float ? Value::ofFloat(bitsFloat(word)) : Value::ofInt(static_cast<int32_t>(word));
    return true;
}

}  // namespace kwzrun
