// The game's factory list: every data class whose items the running game makes by name finds its factory, so that no
// screen of the story (a chapter's statistics page among them) stops the game with "NO INSTANCE FACTORY".
#include "game/GameFactories.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/classes/ApplicationClasses.h"
#include "data/classes/BonusLevelClasses.h"
#include "data/classes/GameStatsClasses.h"
#include "data/classes/HudInstrumentClasses.h"
#include "data/classes/LevelClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "data/classes/SceneClasses.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Registers the game's factories and exits with 0 when each class has one, printing those without.
[[noreturn]] void registerAndExit() {
    registerGameFactories();
    const std::vector<std::string> classes = {
        classNameOf<VelmarisAppClass>(),          classNameOf<VelmarisGameMgrClass>(),
        classNameOf<VelmarisChapterClass>(),      classNameOf<GameLevelClass>(),
        classNameOf<BonusLevelClass>(),           classNameOf<VelmarisMapClass>(),
        classNameOf<VelmarisJournalClass>(),      classNameOf<GameStatsClass>(),
        classNameOf<GameStatsScreenClass>(),      classNameOf<VelmarisTooltipClass>(),
        classNameOf<VelmarisScoringEventClass>(), classNameOf<VelmarisHUDClass>(),
    };
    std::string missing;
    for (const std::string& name : classes) {
        if (!InstanceFactoryRegistry::instance().findFactory(name)) {
            missing += name + " ";
        }
    }
    std::fputs(missing.c_str(), stderr);
    std::exit(missing.empty() ? 0 : 1);
}

// Registering is for the whole process: it runs in a child, which leaves the fakes other tests register alone.
TEST(GameFactoriesTest, EveryClassTheStoryMakesByNameHasItsFactory) {
    EXPECT_EXIT(registerAndExit(), ::testing::ExitedWithCode(0), "^$");
}

} // namespace
