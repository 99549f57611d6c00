// The command table and the exports as KWZ.dll presents them to a host.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework.h"
#include "pe_image.h"
#include "wine_plugin.h"

using kwz_wine::Plugin;
using kwz_wine::Row;

namespace {

// The decorated name a row's letters call for: cdecl free function, result
// code X/H/K, parameter codes H/M/PAD.
std::string decorationOfLetters(const Row& row, const std::string& allLetters) {
    std::string name = "?" + row.name + "@@YA";
    std::string parameters = row.letters;
    if (!row.returnsValue) {
        name += 'X';
    } else {
        name += allLetters[0] == 'F' ? 'K' : 'H';
    }
    if (parameters.empty()) return name + "XZ";
    for (char letter : parameters) name += letter == 'L' ? "H" : letter == 'F' ? "M" : "PAD";
    return name + "@Z";
}

BOOL CALLBACK collectBlock(HMODULE, LPCSTR, LPSTR name, LONG_PTR blocks) {
    if (IS_INTRESOURCE(name)) {
        reinterpret_cast<std::vector<int>*>(blocks)->push_back(static_cast<int>(reinterpret_cast<uintptr_t>(name)));
    }
    return TRUE;
}

BOOL CALLBACK collectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages) {
    reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
    return TRUE;
}

}  // namespace

WINE_TEST(EveryRowResolvesAndEveryExportIsARow) {
    Plugin kwz;
    ASSERT_TRUE(kwz.ready());
    ASSERT_TRUE(!kwz.rows().empty());
    std::map<std::string, void*> exports = pe::exportedFunctions(kwz.module());
    std::set<std::string> rowNames;
    for (const Row& row : kwz.rows()) {
        if (row.function == nullptr) FAIL("row " + std::to_string(row.id) + " names no export: " + row.text);
        if (!rowNames.insert(row.decorated).second) FAIL("two rows name " + row.decorated);
        auto exported = exports.find(row.decorated);
        if (exported != exports.end()) EXPECT_TRUE(exported->second == row.function);
    }
    for (const auto& exported : exports) {
        if (rowNames.count(exported.first) == 0) FAIL("export without a row: " + exported.first);
    }
    EXPECT_EQ(exports.size(), rowNames.size());
    // Every function is reachable by a name: no export by ordinal alone.
    EXPECT_EQ(pe::exportedFunctionCount(kwz.module()), static_cast<unsigned>(exports.size()));
}

// What the released DBPro compiler needs to read every row: each fits its
// 255-byte buffer, has a "%", a name and letters; only row 104 carries a
// parameter description; the letters call for the export the row names.
WINE_TEST(RowsAreReadableAsTheCompilerReadsThem) {
    Plugin kwz;
    ASSERT_TRUE(kwz.ready());
    size_t present = 0;
    for (int id = 1; id <= 1000; ++id) {
        char text[4096];
        int length = LoadStringA(kwz.module(), static_cast<UINT>(id), text, sizeof text);
        if (length == 0) continue;
        ++present;
        std::string row(text, static_cast<size_t>(length));
        std::string where = "row " + std::to_string(id) + " \"" + row + "\": ";
        if (length > 254) FAIL(where + "longer than the 255-byte buffer holds");
        size_t first = row.find('%');
        if (first == std::string::npos) {
            FAIL(where + "no %");
            continue;
        }
        size_t second = row.find('%', first + 1);
        size_t lettersEnd = second == std::string::npos ? row.size() : second;
        std::string letters = row.substr(first + 1, lettersEnd - first - 1);
        if (first == 0) FAIL(where + "empty name");
        if (letters.empty()) FAIL(where + "empty letters");
        if (row.compare(0, 4, "KWZ_") != 0) FAIL(where + "name without KWZ_");
        long fields = std::count(row.begin(), row.end(), '%') + 1;
        EXPECT_EQ(fields, id == 104 ? 4L : 3L);
    }
    EXPECT_EQ(present, kwz.rows().size());
    for (const Row& row : kwz.rows()) {
        std::string allLetters = row.text.substr(row.text.find('%') + 1);
        allLetters = allLetters.substr(0, allLetters.find('%'));
        EXPECT_EQ(row.decorated, decorationOfLetters(row, allLetters));
    }
}

// Every string block is in language 0x0411 alone, and the lowest block
// does not begin with a 32-character string (the compiler would take the
// DLL for a licensed plug-in).
WINE_TEST(StringBlocksAreJapaneseAndTheLowestLooksUnlicensed) {
    Plugin kwz;
    ASSERT_TRUE(kwz.ready());
    std::vector<int> blocks;
    EnumResourceNamesA(kwz.module(), RT_STRING, collectBlock, reinterpret_cast<LONG_PTR>(&blocks));
    ASSERT_TRUE(!blocks.empty());
    for (int block : blocks) {
        std::vector<WORD> languages;
        EnumResourceLanguagesA(kwz.module(), RT_STRING, MAKEINTRESOURCEA(block), collectLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        EXPECT_EQ(languages, std::vector<WORD>{MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)});
    }
    int lowest = *std::min_element(blocks.begin(), blocks.end());
    HRSRC resource = FindResourceExA(kwz.module(), RT_STRING, MAKEINTRESOURCEA(lowest),
                                     MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
    ASSERT_TRUE(resource != nullptr);
    // A block holds 16 counted UTF-16 strings, the first for id (block - 1) * 16.
    const WORD* strings = static_cast<const WORD*>(LockResource(LoadResource(kwz.module(), resource)));
    ASSERT_TRUE(strings != nullptr);
    EXPECT_TRUE(strings[0] != 32);
}

// The shipped files need nothing but Windows and each other.
WINE_TEST(ModulesImportOnlyWindowsAndEachOther) {
    Plugin kwz;
    ASSERT_TRUE(kwz.ready());
    const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "msvcrt.dll", "newton.dll",
                                           "dbprocore.dll", "dbprobasic3ddebug.dll", "dbpromemblocksdebug.dll",
                                           "dbprosystemdebug.dll"};
    const char* const modules[] = {"KWZ.dll",           "Newton.dll",          "DBProCore.dll", "DBProBasic3DDebug.dll",
                                   "DBProMemblocksDebug.dll", "DBProSystemDebug.dll", nullptr};
    for (const char* module : modules) {
        HMODULE handle = GetModuleHandleA(module);
        ASSERT_TRUE(handle != nullptr);
        for (std::string imported : pe::importedLibraries(handle)) {
            for (char& c : imported) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (allowed.count(imported) != 0) continue;
            FAIL(std::string(module != nullptr ? module : "the test host") + " imports " + imported);
        }
    }
}
