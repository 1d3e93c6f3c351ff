// The class-loader registry and its registrations of the game's data classes.
#include "data/ClassLoaderRegistry.h"

#include "data/DataSetLoaderClass.h"
#include "data/DataSetLoaderClassLoader.h"
#include "data/ParamSequenceClassLoader.h"
#include "data/classes/ApplicationClassLoaders.h"
#include "data/classes/BoardClassLoaders.h"
#include "data/classes/BonusLevelClassLoaders.h"
#include "data/classes/CellClassLoader.h"
#include "data/classes/CellRewardClassLoaders.h"
#include "data/classes/CharacterClassLoaders.h"
#include "data/classes/HighScoreClassLoaders.h"
#include "data/classes/HudInstrumentClassLoaders.h"
#include "data/classes/LevelClassLoaders.h"
#include "data/classes/ProgressionClassLoaders.h"
#include "data/classes/SceneClassLoaders.h"
#include "engine/Text.h"

#include <mutex>

// A function-local static, so threads that call this at the same time during first use wait for
// the single construction. The registrations in the constructor are done before any caller can
// look anything up.
ClassLoaderRegistry& ClassLoaderRegistry::instance() {
    static ClassLoaderRegistry registry;
    return registry;
}

ClassLoaderRegistry::ClassLoaderRegistry() {
    registerDataClasses();
}

// Each call pairs a loader's create function with the XML tag of its element and the lower-case
// data-class name from classNameOf. None of the tags here repeats, so no entry in this list
// replaces another by tag.
void ClassLoaderRegistry::registerDataClasses() {
    registerLoader(&MidasDudeClassLoader::create, "midasdudeclass", classNameOf<MidasDudeClass>());
    registerLoader(&PathClassLoader::create, "pathclass", classNameOf<PathClass>());
    registerLoader(&PathImageClassLoader::create, "pathimageclass", classNameOf<PathImageClass>());
    registerLoader(&PathLengthMeterClassLoader::create, "pathlengthmeterclass", classNameOf<PathLengthMeterClass>());
    registerLoader(&UnlockProcessorClassLoader::create, "unlockprocessor", classNameOf<UnlockProcessorClass>());
    // createLoader finds this entry through DataSetLoaderClass's name. Without it, the bootstrap
    // in DataAccess gets a null loader for the root set.
    registerLoader(&DataSetLoaderClassLoader::create, "datasetloader", classNameOf<DataSetLoaderClass>());
    // The same TableClassLoader template serves several classes. Each instantiation has its own
    // create function, so every class keeps a separate factory.
    registerLoader(&TableClassLoader<VelmarisHUDClass>::create, "hudclass", classNameOf<VelmarisHUDClass>());
    registerLoader(&VelmarisSceneClassLoader::create, "scene", classNameOf<VelmarisSceneClass>());
    registerLoader(&VelmarisTooltipClassLoader::create, "tooltip", classNameOf<VelmarisTooltipClass>());
    registerLoader(&GameboardClassLoader::create, "board", classNameOf<GameboardClass>());
    registerLoader(&VelmarisBuildingClassLoader::create, "buildingscript", classNameOf<VelmarisBuildingClass>());
    registerLoader(&VelmarisGameMgrClassLoader::create, "gameoptions", classNameOf<VelmarisGameMgrClass>());
    registerLoader(&VelmarisAppClassLoader::create, "appoptions", classNameOf<VelmarisAppClass>());
    registerLoader(&TableClassLoader<VelmarisJournalClass>::create, "journalclass",
                   classNameOf<VelmarisJournalClass>());
    registerLoader(&VelmarisMapClassLoader::create, "mapclass", classNameOf<VelmarisMapClass>());
    registerLoader(&TableClassLoader<VelmarisTooltipBackgroundSetClass>::create, "tooltipbackgroundset",
                   classNameOf<VelmarisTooltipBackgroundSetClass>());
    registerLoader(&BonusLevelClassLoader::create, "bonuslevel", classNameOf<BonusLevelClass>());
    registerLoader(&BonusLevelThingySequenceClassLoader::create, "bonuslevelsequence",
                   classNameOf<BonusLevelThingySequenceClass>());
    registerLoader(&CellClassLoader::create, "cellclass", classNameOf<CellClass>());
    registerLoader(&GameLevelClassLoader::create, "gamelevel", classNameOf<GameLevelClass>());
    registerLoader(&VelmarisChapterClassLoader::create, "chapter", classNameOf<VelmarisChapterClass>());
    registerLoader(&CellSpawningPoolClassLoader::create, "cellspawningpoolclass", classNameOf<CellSpawningPoolClass>());
    // ParamSequenceClassLoader is the other template in this list, used here for PathIDPoolClass.
    registerLoader(&ParamSequenceClassLoader<PathIDPoolClass>::create, "pathidpoolclass",
                   classNameOf<PathIDPoolClass>());
    registerLoader(&GameStringClassLoader::create, "gamestring", classNameOf<GameStringClass>());
    registerLoader(&TableClassLoader<VelmarisSoundClass>::create, "sound", classNameOf<VelmarisSoundClass>());
    registerLoader(&CellRewardClassLoader::create, "cellreward", classNameOf<CellRewardClass>());
    registerLoader(&CellRewardSequenceClassLoader::create, "cellrewardsequence",
                   classNameOf<CellRewardSequenceClass>());
    registerLoader(&CellRewardRandomClassLoader::create, "cellrewardrandom", classNameOf<CellRewardRandomClass>());
    registerLoader(&ClickFrenzyMeterClassLoader::create, "clickfrenzymeter", classNameOf<ClickFrenzyMeterClass>());
    registerLoader(&VelmarisScoringEventClassLoader::create, "scoringevent", classNameOf<VelmarisScoringEventClass>());
    registerLoader(&CoinScaleClassLoader::create, "coinscale", classNameOf<CoinScaleClass>());
    registerLoader(&TableClassLoader<VelmarisDebugManagerClass>::create, "debugmanager",
                   classNameOf<VelmarisDebugManagerClass>());
    registerLoader(&GameTimerClassLoader::create, "gametimer", classNameOf<GameTimerClass>());
    registerLoader(&MouseCursorMgrClassLoader::create, "mousecursormgr", classNameOf<MouseCursorMgrClass>());
    registerLoader(&HighScoreScreenClassLoader::create, "highscorescreen", classNameOf<HighScoreScreenClass>());
    registerLoader(&GameModeClassLoader::create, "gamemode", classNameOf<GameModeClass>());
    registerLoader(&GameStatsClassLoader::create, "gamestats", classNameOf<GameStatsClass>());
    registerLoader(&GameStatsScreenClassLoader::create, "gamestatsscreen", classNameOf<GameStatsScreenClass>());
}

// The lock is exclusive, so a registration never runs alongside a lookup. Both keys are
// lower-cased before they are stored, but the finders compare exactly. A lookup of "Board"
// therefore misses the entry stored as "board", while classNameOf's lower-case names always match
// their own entries.
void ClassLoaderRegistry::registerLoader(Factory factory, const std::string& tag, const std::string& typeName) {
    const std::unique_lock guard(m_lock);
    m_byTag[engine::toLowerCopy(tag)] = factory;
    m_byTypeName[engine::toLowerCopy(typeName)] = factory;
}

// A shared lock, so many loading threads can look up at once. The function pointer is returned by
// value, so it stays usable after the lock is released even if a later registration replaces the
// map entry.
ClassLoaderRegistry::Factory ClassLoaderRegistry::findByTag(const std::string& tag) const {
    const std::shared_lock guard(m_lock);
    const auto found = m_byTag.find(tag);
    return found == m_byTag.end() ? nullptr : found->second;
}

// This is the lookup that createLoaderFor uses. A type that was never registered gives null here,
// and so no loader.
ClassLoaderRegistry::Factory ClassLoaderRegistry::findByTypeName(const std::string& typeName) const {
    const std::shared_lock guard(m_lock);
    const auto found = m_byTypeName.find(typeName);
    return found == m_byTypeName.end() ? nullptr : found->second;
}

// This goes by type name rather than by tag. The only dependency is the "datasetloader"
// registration above, so it works the same whatever the data files call that element.
AbstractDataItemLoader* ClassLoaderRegistry::createLoader(DataSet* target) const {
    return createLoaderFor<DataSetLoaderClass>(target);
}
