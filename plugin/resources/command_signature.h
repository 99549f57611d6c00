// Derives a command's row of the command table from its C++ signature, so
// the letters and the decorated name cannot drift from the function.
//
//   C++ type         letter   decoration
//   void (result)    -        X
//   int              L        H
//   float            F        M
//   char* (param)    S        PAD
//   unsigned long    F        K   (result only: a float's 32-bit pattern)
#pragma once

#include <cstddef>

namespace kwz {

// A fixed-capacity string that can be built at compile time.
template <std::size_t Capacity>
struct FixedString {
    char text[Capacity] = {};
    std::size_t length = 0;

    constexpr void append(const char* s) {
        while (*s != '\0') text[length++] = *s++;
    }
    constexpr void append(char c) { text[length++] = c; }
};

template <typename T> struct TypeCode;
template <> struct TypeCode<void> { static constexpr char letter = 0; static constexpr const char* decoration = "X"; static constexpr const char* itanium = "v"; };
template <> struct TypeCode<int> { static constexpr char letter = 'L'; static constexpr const char* decoration = "H"; static constexpr const char* itanium = "i"; };
template <> struct TypeCode<float> { static constexpr char letter = 'F'; static constexpr const char* decoration = "M"; static constexpr const char* itanium = "f"; };
template <> struct TypeCode<char*> { static constexpr char letter = 'S'; static constexpr const char* decoration = "PAD"; static constexpr const char* itanium = "Pc"; };
template <> struct TypeCode<unsigned long> { static constexpr char letter = 'F'; static constexpr const char* decoration = "K"; static constexpr const char* itanium = nullptr; };

// The longest row any command can have fits easily: the released compiler
// reads at most 254 characters of a row.
constexpr std::size_t kRowCapacity = 256;

template <typename Signature> struct CommandSignature;

template <typename Result, typename... Params>
struct CommandSignature<Result(Params...)> {
    static constexpr std::size_t parameterCount = sizeof...(Params);

    // Type letters: the result first (if any), then one per parameter; "0"
    // for a command with neither.
    static constexpr FixedString<16> letters() {
        FixedString<16> s;
        if (TypeCode<Result>::letter != 0) s.append(TypeCode<Result>::letter);
        (s.append(TypeCode<Params>::letter), ...);
        if (s.length == 0) s.append('0');
        return s;
    }

    // Microsoft decoration of a cdecl free function.
    static constexpr FixedString<96> decoratedName(const char* name) {
        FixedString<96> s;
        s.append('?');
        s.append(name);
        s.append("@@YA");
        s.append(TypeCode<Result>::decoration);
        if (parameterCount == 0) {
            s.append("XZ");
        } else {
            (s.append(TypeCode<Params>::decoration), ...);
            s.append("@Z");
        }
        return s;
    }

    // Itanium mangling of the same function, the name the GNU toolchains
    // give it; the export list maps each decorated name onto it.
    static constexpr FixedString<96> itaniumName(const char* name) {
        FixedString<96> s;
        s.append("_Z");
        std::size_t length = 0;
        while (name[length] != '\0') ++length;
        char digits[4] = {};
        int count = 0;
        for (std::size_t n = length; n > 0; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
        while (count > 0) s.append(digits[--count]);
        s.append(name);
        if (parameterCount == 0) s.append('v');
        (s.append(TypeCode<Params>::itanium), ...);
        return s;
    }

    static constexpr bool returnsValue = TypeCode<Result>::letter != 0;
};

// A whole row: name (with "[" when the command returns a value), letters,
// decorated name, and an optional parameter description.
template <typename Signature>
constexpr FixedString<kRowCapacity> commandRow(const char* name, const char* description) {
    using Traits = CommandSignature<Signature>;
    FixedString<kRowCapacity> row;
    row.append(name);
    if (Traits::returnsValue) row.append('[');
    row.append('%');
    row.append(Traits::letters().text);
    row.append('%');
    row.append(Traits::decoratedName(name).text);
    if (description != nullptr) {
        row.append('%');
        row.append(description);
    }
    return row;
}

}  // namespace kwz
