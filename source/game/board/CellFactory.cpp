// The cell factory by type, the exclusive view-mode groups, and the cell sound events.
#include "game/board/CellFactory.h"

#include "data/classes/CellClass.h"
#include "engine/Text.h"
#include "game/board/CEnergyCell.h"
#include "game/board/CKrakenCell.h"
#include "game/board/CMedusaCell.h"
#include "game/board/CMinotaurCell.h"
#include "game/board/CPathedCell.h"
#include "tools/IVelmarisApp.h"

#include <vector>

AbstractClassInstance* createCell(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const cellClass = dynamic_cast<CellClass*>(&dataClass);
    if (!cellClass) {
        return nullptr;
    }
    const std::string& type = cellClass->type;
    if (type == "normal") {
        return new CNormalCell(cellClass);
    }
    if (type == "energycell") {
        return new CEnergyCell(cellClass);
    }
    if (type == "medusa") {
        return new CMedusaCell(cellClass);
    }
    if (type == "minotaur") {
        return new CMinotaurCell(cellClass);
    }
    if (type == "kraken") {
        return new CKrakenCell(cellClass);
    }
    // The special cells ("pandora", "medusa", "minotaur", "kraken", "spinner", "siren") and the glob cells
    // ("acidglob", "starglob") join this table as they are built; until then their types make no cell.
    return nullptr;
}

const std::map<std::string, std::set<std::string>>& exclusiveViewModeGroups() {
    static const std::map<std::string, std::set<std::string>> table = [] {
        std::map<std::string, std::set<std::string>> made;
        made["__dummy"];
        for (const char* group :
             {"normal,energized,preview,sparkle", "gold,silver,copper", "waiting,crossed,exited", "rotating,falling"}) {
            std::set<std::string> keys;
            engine::splitList(group, keys);
            for (const std::string& key : keys) {
                made[key] = keys;
            }
        }
        made.erase("__dummy");
        return made;
    }();
    return table;
}

void playCellSoundEvent(const CellSoundEvent& event) {
    if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
        app->playSound(event.sound, event.volume, event.pitch.getRandom());
    }
}
