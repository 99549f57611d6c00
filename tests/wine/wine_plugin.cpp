#include "wine_plugin.h"

#include "framework.h"
#include "host/objects.h"
#include "newton_debug.h"
#include "pe_image.h"

namespace kwz_wine {
namespace {

// The buffer the released DBPro compiler reads each row into.
constexpr int kRowBuffer = 255;

std::vector<ErrorBox> boxes;

int WINAPI recordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    boxes.push_back({owner != nullptr, text != nullptr ? text : "", caption != nullptr ? caption : "", type});
    return IDOK;
}

void failOnViolation(const char* function, const char* message) {
    wine_test::fail(__FILE__, __LINE__, std::string("engine contract violation in ") + function + ": " + message);
}

bool parseRow(int id, const std::string& text, HMODULE module, Row* row) {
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
    row->function = reinterpret_cast<void*>(GetProcAddress(module, row->decorated.c_str()));
    return true;
}

}  // namespace

Plugin::Plugin() {
    NewtonSetViolationHook(failOnViolation);
    hostReset();
    boxes.clear();
    module_ = LoadLibraryA("KWZ.dll");
    if (module_ == nullptr) {
        wine_test::fail(__FILE__, __LINE__, "cannot load KWZ.dll, error " + std::to_string(GetLastError()));
        return;
    }
    boxPatched_ = captureErrorBoxes(module_);
    if (!boxPatched_) wine_test::fail(__FILE__, __LINE__, "KWZ.dll does not import user32.dll!MessageBoxA");
    for (int id = 1; id <= 1000; ++id) {
        char text[kRowBuffer];
        int length = LoadStringA(module_, static_cast<UINT>(id), text, kRowBuffer);
        Row row;
        if (length > 0 && parseRow(id, std::string(text, static_cast<size_t>(length)), module_, &row)) {
            rows_.push_back(row);
        }
    }
}

Plugin::~Plugin() {
    if (module_ != nullptr) FreeLibrary(module_);
}

uint32_t Plugin::invoke(const char* name, const char* letters, const uint32_t* w, int count) {
    for (const Row& row : rows_) {
        if (row.name != name || row.letters != letters || row.function == nullptr) continue;
        // cdecl with 32-bit arguments: every row is callable as N words.
        using W = uint32_t;
        void* f = row.function;
        switch (count) {
            case 0: return reinterpret_cast<W (*)()>(f)();
            case 1: return reinterpret_cast<W (*)(W)>(f)(w[0]);
            case 2: return reinterpret_cast<W (*)(W, W)>(f)(w[0], w[1]);
            case 3: return reinterpret_cast<W (*)(W, W, W)>(f)(w[0], w[1], w[2]);
            case 4: return reinterpret_cast<W (*)(W, W, W, W)>(f)(w[0], w[1], w[2], w[3]);
            case 5: return reinterpret_cast<W (*)(W, W, W, W, W)>(f)(w[0], w[1], w[2], w[3], w[4]);
            case 6: return reinterpret_cast<W (*)(W, W, W, W, W, W)>(f)(w[0], w[1], w[2], w[3], w[4], w[5]);
            default: break;
        }
    }
    wine_test::fail(__FILE__, __LINE__, std::string("no row ") + name + " with parameters \"" + letters + "\"");
    return 0;
}

bool captureErrorBoxes(HMODULE module) {
    return pe::patchImport(module, "user32.dll", "MessageBoxA", reinterpret_cast<void*>(&recordMessageBox));
}

const std::vector<ErrorBox>& errorBoxes() { return boxes; }

std::vector<std::string> errorTexts() {
    std::vector<std::string> texts;
    for (const ErrorBox& box : boxes) texts.push_back(box.text);
    return texts;
}

void clearErrorBoxes() { boxes.clear(); }

}  // namespace kwz_wine
