/*
 * Turns string table rows into catalog rows, each bound to the address of its exported function. A
 * row reaches the catalog only after it parses, has few enough parameters and its export is found,
 * so a row added here has an address that is not null.
 */
#include "plugin_binding.h"

#include "cdecl_call.h"

namespace kwzrun {
namespace {

constexpr int kFirstStringId = 1;
constexpr int kLastStringId = 1000;

}  // namespace

int addPluginCommands(Catalog& catalog, const PluginLibrary& library, std::ostream& warnings) {
    int added = 0;
    for (int id = kFirstStringId; id <= kLastStringId; ++id) {
        std::string text = library.rowText(id);
        // Ids without a row are skipped silently and the scan goes on, so gaps do not end it.
        if (text.empty()) continue;
        PluginRow parsed;
        std::string reason;
        if (!parsePluginRow(text, parsed, reason)) {
            warnings << "kwzrun: command table row " << id << " is left out: " << reason << "\n";
            continue;
        }
        if (parsed.paramLetters.size() > static_cast<size_t>(kMaxCallArguments)) {
            warnings << "kwzrun: command table row " << id << " is left out: more than " << kMaxCallArguments
                     << " parameters\n";
            continue;
        }
        CommandRow row = catalogRow(parsed);
        row.address = library.procAddress(parsed.decoratedName);
        if (row.address == nullptr) {
            warnings << "kwzrun: command table row " << id << " is left out: no export " << parsed.decoratedName << "\n";
            continue;
        }
        catalog.add(std::move(row));
        ++added;
    }
    return added;
}

}  // namespace kwzrun
