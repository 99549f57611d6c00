/*
 * Turns the DLL's string rows into a list of callable commands; each call then searches that list
 * by name and parameter letters. The constructor loads, patches and reads rows in that order, and
 * stops early if loading fails. Recorded message boxes sit in one list shared by all Plugin
 * objects, so constructing another empties it.
 */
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
    // A null text or caption becomes "", because std::string must not be built from a null
    // pointer.
    boxes.push_back({owner != nullptr, text != nullptr ? text : "", caption != nullptr ? caption : "", type});
    return IDOK;
}

void failOnViolation(const char* function, const char* message) {
    wine_test::fail(__FILE__, __LINE__, std::string("engine contract violation in ") + function + ": " + message);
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
        // Gives 0 for an id without a string, so gaps are skipped; a 300-character row would
        // arrive cut to 254.
        int length = LoadStringA(module_, static_cast<UINT>(id), text, kRowBuffer);
        Row row;
        if (length > 0 && kwz_rows::parseRow(id, std::string(text, static_cast<size_t>(length)), &row)) {
            // An unresolved name leaves function null, yet the row is kept so that tests can
            // report it.
            row.function = reinterpret_cast<void*>(GetProcAddress(module_, row.decorated.c_str()));
            rows_.push_back(row);
        }
    }
}

Plugin::~Plugin() {
    if (module_ != nullptr) FreeLibrary(module_);
}

uint32_t Plugin::invoke(const char* name, const char* letters, const uint32_t* words, int count) {
    for (const Row& row : rows_) {
        // Letters tell overloads apart: KWZ_NewtonCreateTreeCollision called with (1) needs "L",
        // with (1, 0) "LL".
        if (row.name == name && row.letters == letters && row.function != nullptr) {
            return kwz_rows::invoke(row.function, words, count);
        }
    }
    wine_test::fail(__FILE__, __LINE__, std::string("no row ") + name + " with parameters \"" + letters + "\"");
    return 0;
}

bool captureErrorBoxes(HMODULE module) {
    return pe::patchImport(module, "user32.dll", "MessageBoxA", reinterpret_cast<void*>(&recordMessageBox));
}

// Refers to the live list, so later boxes and clears show through it.
const std::vector<ErrorBox>& errorBoxes() { return boxes; }

std::vector<std::string> errorTexts() {
    std::vector<std::string> texts;
    for (const ErrorBox& box : boxes) texts.push_back(box.text);
    return texts;
}

void clearErrorBoxes() { boxes.clear(); }

}  // namespace kwz_wine
