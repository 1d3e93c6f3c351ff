// The element grammars of the building, chapter, journal and map data classes.
#include "data/classes/ProgressionClassLoaders.h"

#include "data/ClassLoaderRegistry.h"
#include "data/ElementReaders.h"
#include "data/classes/BonusLevelClasses.h"
#include "data/classes/LevelClasses.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"
#include "engine/ParseXmlFile.h"
#include "engine/PathDocHandler.h"
#include "engine/Text.h"

TagTable VelmarisChapterClassLoader::s_tagTable(&VelmarisChapterClassLoader::registerTagHandlers);

VelmarisChapterClassLoader::VelmarisChapterClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisChapterClassLoader::create(DataSet* target) {
    return new VelmarisChapterClassLoader(target);
}

void VelmarisChapterClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "gamelevel", &VelmarisChapterClassLoader::openGameLevel);
    table.addOpenHandler("__root", "bonuslevel", &VelmarisChapterClassLoader::openBonusLevel);
    table.addOpenHandler("wreathworldpointmap", "tier", &VelmarisChapterClassLoader::openWreathTier);
    table.addOpenHandler("autogamestats", "autostat", &VelmarisChapterClassLoader::openAutoStat);
    table.addContainers("__root", {"wreathworldpointmap", "autogamestats"});
}

void VelmarisChapterClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    VelmarisChapterClass& chapter = *m_typedItem;
    chapter.preChapterDelay = 0.01f;
    std::string baseName;
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("CHAPTER CLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    if (const engine::Ref<DataSet> baseLevels = chapter.privateDataSet) {
        // Named with the base's prefix, which says which kind of inline level came first.
        const std::string& baseSetName = baseLevels->getName();
        const std::string prefix = baseSetName.substr(0, baseSetName.find('/') + 1);
        chapter.privateDataSet = nullptr;
        DataSet* const levels = privateDataSet(prefix);
        for (const auto& [key, item] : baseLevels->getEntries()) {
            levels->addItem(key, item.get());
        }
    }
    chapter.name = getItemName();
    chapter.explicitBonusLevel = attributes.getString("explicitselectbonuslevel", chapter.explicitBonusLevel);
    chapter.introLayout = attributes.getString("introlayout", chapter.introLayout);
    chapter.chapterDataSet = attributes.getString("chapterdataset", chapter.chapterDataSet);
    chapter.chapterPreDataSet = attributes.getString("chapterpredataset", chapter.chapterPreDataSet);
    chapter.outroLayout = attributes.getString("outrolayout", chapter.outroLayout);
    chapter.buildingScript = attributes.getString("buildingscript", chapter.buildingScript);
    chapter.buildingLayout = attributes.getString("buildinglayout", chapter.buildingLayout);
    chapter.preChapterDelay = attributes.getFloat("prechapterdelay", chapter.preChapterDelay);
    chapter.introBackgroundLayout = attributes.getString("introbackgroundlayout", chapter.introBackgroundLayout);
    chapter.unlocksHeroMode = attributes.getBool("unlockheromode", false);
    chapter.description = attributes.getString("description", "");
    chapter.mapKeypoint = engine::toLowerCopy(attributes.getString("mapkeypoint", getItemName()));
    readOrderedListAttribute(chapter.levelProgression, attributes, "levelprogression");
    readOrderedListAttribute(chapter.introJournalPages, attributes, "introjournalpages");
    readOrderedListAttribute(chapter.outroJournalPages, attributes, "outrojournalpages");
    chapter.introMusic = attributes.getString("intromusic", chapter.introMusic);
    chapter.outroMusic = attributes.getString("outromusic", chapter.outroMusic);
}

bool VelmarisChapterClassLoader::openWreathTier(const engine::Params& attributes) {
    const std::string image = attributes.getString("image", "");
    const int worldPoints = attributes.getInt("worldpoints", 0);
    if (!image.empty()) {
        m_typedItem->wreathImages[worldPoints] = image;
        m_typedItem->wreathThresholds.insert(worldPoints);
    }
    return true;
}

bool VelmarisChapterClassLoader::openAutoStat(const engine::Params& attributes) {
    const std::string statName = attributes.getString("name", "");
    const float value = attributes.getFloat("value", 0.0f);
    if (statName.empty()) {
        raiseDataError("NAMELESS AUTO STAT!");
    }
    m_typedItem->autoStats[statName] = value;
    return true;
}

DataSet* VelmarisChapterClassLoader::privateDataSet(const std::string& namePrefix) {
    DataSet* const target = getTargetDataSet();
    if (!m_typedItem->privateDataSet) {
        m_typedItem->privateDataSet =
            new DataSet(namePrefix + getItemName(), target ? target->getReportOnDestroy() : 0);
        m_typedItem->privateDataSet->setParent(target);
    }
    return m_typedItem->privateDataSet.get();
}

bool VelmarisChapterClassLoader::openGameLevel(const engine::Params& attributes) {
    DataSet* const levels = privateDataSet("__chapterclasslevelprivate/");
    return handOff("gamelevel", ClassLoaderRegistry::instance().createLoaderFor<GameLevelClass>(levels), attributes);
}

bool VelmarisChapterClassLoader::openBonusLevel(const engine::Params& attributes) {
    DataSet* const levels = privateDataSet("__chapterclassbonuslevelprivate/");
    return handOff("bonuslevel", ClassLoaderRegistry::instance().createLoaderFor<BonusLevelClass>(levels), attributes);
}

bool VelmarisChapterClassLoader::endItem() {
    if (m_typedItem && m_typedItem->privateDataSet) {
        m_typedItem->privateDataSet->setParent(nullptr);
    }
    return DataItemLoader::endItem();
}

TagTable VelmarisJournalClassLoader::s_tagTable(nullptr);

VelmarisJournalClassLoader::VelmarisJournalClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisJournalClassLoader::create(DataSet* target) {
    return new VelmarisJournalClassLoader(target);
}

void VelmarisJournalClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    VelmarisJournalClass& journal = *m_typedItem;
    journal.fadeTime = attributes.getFloat("fadetime", 1.0f);
    journal.layoutFile = attributes.getString("layoutfile", "");
    journal.scrollSpeedMult = attributes.getFloat("scrollspeedmult", 1.0f);
    journal.openCloseTime = attributes.getFloat("openclosetime", 1.0f);
    journal.backingImage = attributes.getString("backingimage", "");
    journal.margin = attributes.getFloat("margin", 1.0f);
    journal.scrollMinSpeed = attributes.getFloat("scrollminspeed", 0.0f);
    journal.minOpenDistance = attributes.getFloat("minopendistance", 0.0f);
    journal.autoPageUp = attributes.getBool("autopageup", false);
    journal.autoClose = attributes.getBool("autoclose", false);
    journal.autoPageDown = attributes.getBool("autopagedown", false);
}

TagTable VelmarisMapClassLoader::s_tagTable(&VelmarisMapClassLoader::registerTagHandlers);

VelmarisMapClassLoader::VelmarisMapClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisMapClassLoader::create(DataSet* target) {
    return new VelmarisMapClassLoader(target);
}

void VelmarisMapClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "keypoint", &VelmarisMapClassLoader::openKeypoint);
    table.addOpenHandler("__root", "hidecomponent", &VelmarisMapClassLoader::openHideComponent);
    table.addOpenHandler("__root", "showcomponent", &VelmarisMapClassLoader::openShowComponent);
    table.addContainers("__root", {"bonusstatuemap"});
    table.addOpenHandler("bonusstatuemap", "statue", &VelmarisMapClassLoader::openStatue);
    table.addOpenHandler("statue", "rank", &VelmarisMapClassLoader::openStatueRank);
    table.addCloseHandler("statue", &VelmarisMapClassLoader::closeStatue);
}

engine::Ref<engine::Path> VelmarisMapClassLoader::readPath(const std::string& file) const {
    const engine::Ref<engine::PathDocHandler> reader(new engine::PathDocHandler());
    if (!engine::parseXmlFile(file, reader.get())) {
        raiseDataError("MAP CLASS %s CANNOT OPEN SPLINE FILE %s", getItemName().c_str(), file.c_str());
    }
    if (reader->getRecentSplinePath()) {
        return engine::Ref<engine::Path>(reader->getRecentSplinePath());
    }
    if (!reader->getRecentLinearPath()) {
        raiseDataError("MAP CLASS %s: SPLINE FILE %s HOLDS NO PATH", getItemName().c_str(), file.c_str());
    }
    return engine::Ref<engine::Path>(reader->getRecentLinearPath());
}

void VelmarisMapClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    m_statueAttaches.clear();
    VelmarisMapClass& map = *m_typedItem;
    map.fadeTime = 1.0f;
    map.preBuildDelay = 1.0f;
    map.postBuildDelay = 1.0f;
    map.preMoveDelay = 1.0f;
    map.postMoveDelay = 1.0f;
    map.revealTime = 3.0f;
    map.moveSpeed = 100.0f;
    map.midasBaseScale = 1.3f;
    map.revealFx = "bonusFx";
    // Read once: a base's path is replaced only by the map's own.
    const std::string spline = attributes.getString("spline", "");
    std::string baseName;
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("MAP CLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    map.layoutFile = attributes.getString("layoutfile", map.layoutFile);
    map.fadeTime = attributes.getFloat("fadetime", map.fadeTime);
    map.preMoveDelay = attributes.getFloat("premovedelay", map.preMoveDelay);
    map.postMoveDelay = attributes.getFloat("postmovedelay", map.postMoveDelay);
    map.preBuildDelay = attributes.getFloat("prebuilddelay", map.preBuildDelay);
    map.postBuildDelay = attributes.getFloat("postbuilddelay", map.postBuildDelay);
    map.revealTime = attributes.getFloat("revealtime", map.revealTime);
    map.moveSpeed = attributes.getFloat("movespeed", map.moveSpeed);
    map.music = attributes.getString("music", map.music);
    map.figureAnimation = attributes.getString("midasanim", map.figureAnimation);
    map.figureJumpAnimation = attributes.getString("midasjumpanim", map.figureJumpAnimation);
    map.figureDoubleJumpAnimation = attributes.getString("midasdoublejumpanim", map.figureDoubleJumpAnimation);
    map.buildingSound = attributes.getString("buildingsound", map.buildingSound);
    map.walkingSound = attributes.getString("walkingsound", map.walkingSound);
    map.buildingRevealedSound = attributes.getString("buildingrevealedsound", map.buildingRevealedSound);
    map.allowBuildingSelect = attributes.getBool("allowbuildingselect", map.allowBuildingSelect);
    map.midasBaseScale = attributes.getFloat("midasbasescale", map.midasBaseScale);
    map.revealFx = attributes.getString("revealfx", map.revealFx);
    if (attributes.getBool("clearhideshow", false)) {
        map.hiddenComponents.clear();
        map.shownComponents.clear();
    }
    if (!spline.empty()) {
        map.path = readPath(spline);
    }
    if (!(map.revealTime > 0.0f)) {
        raiseDataError("MAP CLASS %s: revealtime %g MUST BE ABOVE 0", getItemName().c_str(),
                       static_cast<double>(map.revealTime));
    }
    if (!(map.moveSpeed > 0.0f)) {
        raiseDataError("MAP CLASS %s: movespeed %g MUST BE ABOVE 0", getItemName().c_str(),
                       static_cast<double>(map.moveSpeed));
    }
}

bool VelmarisMapClassLoader::openKeypoint(const engine::Params& attributes) {
    MapKeypointDesc keypoint;
    keypoint.postAttach = engine::toLowerCopy(attributes.getString("postattach", ""));
    keypoint.nearestPoint = engine::toLowerCopy(attributes.getString("nearestpoint", ""));
    keypoint.preComponent = engine::toLowerCopy(attributes.getString("precomponentname", ""));
    keypoint.selectButton = attributes.getString("selectbutton", "");
    splitList(true, keypoint.glowAttaches, attributes.getString("confxattaches", ""));
    splitList(true, keypoint.fadeInAttaches, attributes.getString("fadeinattaches", ""));
    keypoint.untimedChapter = engine::toLowerCopy(attributes.getString("untimedchapter", ""));
    keypoint.timedChapter = engine::toLowerCopy(attributes.getString("timedchapter", ""));
    keypoint.selectAction = engine::toLowerCopy(attributes.getString("selectaction", ""));
    keypoint.wreathAttachName = engine::toLowerCopy(attributes.getString("wreathattachname", ""));
    const std::string keypointName = engine::toLowerCopy(attributes.getString("name", ""));
    if (keypointName.empty()) {
        return true;
    }
    m_typedItem->untimedChapterKeypoints[keypoint.untimedChapter] = keypointName;
    m_typedItem->timedChapterKeypoints[keypoint.timedChapter] = keypointName;
    m_typedItem->keypoints[keypointName] = keypoint;
    return true;
}

bool VelmarisMapClassLoader::openHideComponent(const engine::Params& attributes) {
    const std::string componentName = attributes.getString("name", "");
    if (componentName.empty()) {
        raiseDataError("NAMELESS HIDECOMPONENT");
    }
    m_typedItem->hiddenComponents.insert(componentName);
    return true;
}

bool VelmarisMapClassLoader::openShowComponent(const engine::Params& attributes) {
    const std::string componentName = attributes.getString("name", "");
    if (componentName.empty()) {
        raiseDataError("NAMELESS SHOWCOMPONENT");
    }
    m_typedItem->shownComponents.insert(componentName);
    return true;
}

bool VelmarisMapClassLoader::openStatue(const engine::Params&) {
    m_statueAttaches.clear();
    return true;
}

bool VelmarisMapClassLoader::openStatueRank(const engine::Params& attributes) {
    const std::string attach = attributes.getString("attach", "");
    std::set<std::string> bonusLevels;
    readListAttribute(bonusLevels, attributes, "bonuslevels", true, true);
    if (bonusLevels.empty()) {
        raiseDataError("TRIGGER LEVEL EMPTY IN BONUS LEVEL STATUE!");
    }
    for (const std::string& level : bonusLevels) {
        m_typedItem->bonusLevelAttaches[level] = attach;
    }
    m_statueAttaches.push_back(attach);
    return true;
}

bool VelmarisMapClassLoader::closeStatue() {
    VelmarisMapClass& map = *m_typedItem;
    for (size_t i = 0; i < m_statueAttaches.size(); ++i) {
        const std::string& attach = m_statueAttaches[i];
        map.statueIndex[attach] = static_cast<int>(i);
        for (const std::string& other : m_statueAttaches) {
            if (other != attach) {
                map.statueSiblings[attach].insert(other);
            }
        }
    }
    return true;
}
