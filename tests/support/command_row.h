// What a host reads from a row of the plug-in's command table and how it
// calls the command a row names: the same on Linux and under Wine.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace kwz_rows {

struct Row {
    int id = 0;
    std::string text;
    std::string name;  // without "["
    bool returnsValue = false;
    std::string letters;  // parameter letters only ("" for none)
    std::string decorated;
    void* function = nullptr;  // resolved by the loader
};

// Splits "name[%letters%decorated[%description]"; false without two "%".
inline bool parseRow(int id, const std::string& text, Row* row) {
    size_t first = text.find('%');
    if (first == std::string::npos) return false;
    size_t second = text.find('%', first + 1);
    if (second == std::string::npos) return false;
    size_t third = text.find('%', second + 1);
    row->id = id;
    row->text = text;
    row->name = text.substr(0, first);
    row->returnsValue = !row->name.empty() && row->name.back() == '[';
    if (row->returnsValue) row->name.pop_back();
    std::string letters = text.substr(first + 1, second - first - 1);
    if (letters == "0") letters.clear();
    if (row->returnsValue && !letters.empty()) letters.erase(0, 1);
    row->letters = letters;
    row->decorated = text.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
    return true;
}

inline uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

inline float floatOf(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// A C++ argument as the row letter it matches and the word passed for it.
inline char letterOf(int) { return 'L'; }
inline char letterOf(float) { return 'F'; }
inline char letterOf(const char*) { return 'S'; }
inline uint32_t wordOf(int v) { return static_cast<uint32_t>(v); }
inline uint32_t wordOf(float v) { return bitsOf(v); }
inline uint32_t wordOf(const char* v) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v)); }

// cdecl with 32-bit arguments: every command is callable as count words
// returning one word (a float result as its bit pattern).
inline uint32_t invoke(void* f, const uint32_t* w, int count) {
    using W = uint32_t;
    switch (count) {
        case 0: return reinterpret_cast<W (*)()>(f)();
        case 1: return reinterpret_cast<W (*)(W)>(f)(w[0]);
        case 2: return reinterpret_cast<W (*)(W, W)>(f)(w[0], w[1]);
        case 3: return reinterpret_cast<W (*)(W, W, W)>(f)(w[0], w[1], w[2]);
        case 4: return reinterpret_cast<W (*)(W, W, W, W)>(f)(w[0], w[1], w[2], w[3]);
        case 5: return reinterpret_cast<W (*)(W, W, W, W, W)>(f)(w[0], w[1], w[2], w[3], w[4]);
        case 6: return reinterpret_cast<W (*)(W, W, W, W, W, W)>(f)(w[0], w[1], w[2], w[3], w[4], w[5]);
        case 7: return reinterpret_cast<W (*)(W, W, W, W, W, W, W)>(f)(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
        default: return 0;
    }
}

}  // namespace kwz_rows
