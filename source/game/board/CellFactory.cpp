// The cell factory by type, the exclusive view-mode groups, and the cell sound events.
#include "game/board/CellFactory.h"

#include "data/classes/CellClass.h"
#include "engine/ErrorReport.h"
#include "engine/Text.h"
#include "game/board/CEnergyCell.h"
#include "game/board/CGlobCell.h"
#include "game/board/CKrakenCell.h"
#include "game/board/CMedusaCell.h"
#include "game/board/CMinotaurCell.h"
#include "game/board/CPandoraCell.h"
#include "game/board/CPathedCell.h"
#include "game/board/CSirenCell.h"
#include "game/board/CSpinnerCell.h"
#include "tools/IVelmarisApp.h"

#include <string_view>
#include <utility>
#include <vector>

namespace {

using CellMaker = CBaseCell* (*)(CellClass* cellClass);

// Instantiated once for each row of kCellKinds, so every row holds a plain function that matches
// CellMaker; each call returns a new heap object built from the class.
template <class Cell>
CBaseCell* makeCell(CellClass* cellClass) {
    return new Cell(cellClass);
}

// Every kind of cell by its "type", in the order the types are compared; one line a kind.
// clang-format off
constexpr std::pair<std::string_view, CellMaker> kCellKinds[] = {
    {"normal", &makeCell<CNormalCell>},
    {"energycell", &makeCell<CEnergyCell>},
    {"pandora", &makeCell<CPandoraCell>},
    {"medusa", &makeCell<CMedusaCell>},
    {"minotaur", &makeCell<CMinotaurCell>},
    {"kraken", &makeCell<CKrakenCell>},
    {"spinner", &makeCell<CSpinnerCell>},
    {"siren", &makeCell<CSirenCell>},
    {"acidglob", &makeCell<CAcidGlobCell>},
    {"starglob", &makeCell<CStarGlobCell>},
};
// clang-format on

} // namespace

// Returns null when the data class is not a CellClass, and the persist key is not used. The type
// is compared with each row of kCellKinds in order, and the first exact match builds the cell.
AbstractClassInstance* createCell(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const cellClass = dynamic_cast<CellClass*>(&dataClass);
    if (!cellClass) {
        return nullptr;
    }
    const std::string& type = cellClass->type;
    for (const auto& [name, make] : kCellKinds) {
        if (type == name) {
            return make(cellClass);
        }
    }
    // Reached only when no row matched, for example for a type of "Normal" or "kraken ", since the
    // comparison is exact and case-sensitive.
    raiseDataError("CELL CLASS \"%s\": \"%s\" IS NO KIND OF CELL%s", cellClass->name.c_str(), type.c_str(),
                   cellClass->sourceFileLine().c_str());
}

const std::map<std::string, std::set<std::string>>& exclusiveViewModeGroups() {
    static const std::map<std::string, std::set<std::string>> table = [] {
        std::map<std::string, std::set<std::string>> made;
        // The placeholder entry is erased again before the table is returned, so lookups never see
        // it.
        made["__dummy"];
        for (const char* group :
             {"normal,energized,preview,sparkle", "gold,silver,copper", "waiting,crossed,exited", "rotating,falling"}) {
            std::set<std::string> keys;
            engine::splitList(group, keys);
            for (const std::string& key : keys) {
                // Every member of a group maps to the whole group, so "silver" maps to {copper,
                // gold, silver}; a key listed in two groups would keep the later group's set.
                made[key] = keys;
            }
        }
        made.erase("__dummy");
        return made;
    }();
    return table;
}

void playCellSoundEvent(const CellSoundEvent& event) {
    // Without an app instance, the event is dropped silently.
    if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
        app->playSound(event.sound, event.volume, event.pitch.getRandom());
    }
}
