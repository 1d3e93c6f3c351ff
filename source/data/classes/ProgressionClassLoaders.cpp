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

// "gamelevel" and "bonuslevel" accept any attributes because they are handed whole to other
// loaders. "tier" and "autostat" are only accepted inside their containers.
void VelmarisChapterClassLoader::registerTagHandlers(TagTable& table) {
    static const FieldTable tierAttributes{known("image worldpoints")};
    static const FieldTable statAttributes{known("name value")};
    // The levels' own loaders check their elements.
    table.addOpenHandler("__root", "gamelevel", &VelmarisChapterClassLoader::openGameLevel, TagTable::kAnyAttributes);
    table.addOpenHandler("__root", "bonuslevel", &VelmarisChapterClassLoader::openBonusLevel, TagTable::kAnyAttributes);
    table.addOpenHandler("wreathworldpointmap", "tier", &VelmarisChapterClassLoader::openWreathTier, tierAttributes);
    table.addOpenHandler("autogamestats", "autostat", &VelmarisChapterClassLoader::openAutoStat, statAttributes);
    table.addContainers("__root", {"wreathworldpointmap", "autogamestats"});
}

// The base's values are applied first, and then this element's attributes are read over them.
void VelmarisChapterClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    VelmarisChapterClass& chapter = *m_typedItem;
    std::string baseName;
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("CHAPTER CLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    // A set already held at this point is the base's. It is kept as baseLevels while a set of this
    // chapter's own replaces it.
    if (const engine::Ref<DataSet> baseLevels = chapter.privateDataSet) {
        // Named with the base's prefix, which says which kind of inline level came first.
        const std::string& baseSetName = baseLevels->getName();
        // The prefix is kept up to and including the first '/'. For example,
        // "__chapterclasslevelprivate/base" gives "__chapterclasslevelprivate/". With no '/', find
        // returns npos, npos + 1 wraps to 0, and the prefix is empty.
        const std::string prefix = baseSetName.substr(0, baseSetName.find('/') + 1);
        // Clearing the field first makes privateDataSet() build a new set instead of returning the
        // base's.
        chapter.privateDataSet = nullptr;
        DataSet* const levels = privateDataSet(prefix);
        // Every entry of the base set is added to the new set under the same key, so the derived
        // chapter sees the base's levels. Inline levels read later go into the new set only.
        for (const auto& [key, item] : baseLevels->getEntries()) {
            levels->addItem(key, item.get());
        }
    }
    // The name is set before the fields are read, so that the field table's error context already
    // names the chapter.
    chapter.name = getItemName();
    VelmarisChapterClass::fields().read(chapter, attributes, {"CHAPTER CLASS", &getItemName()});
    // The table marks mapkeypoint as read by code, so it is read here. When absent it defaults to
    // the item name; an item "Forest" gives "forest".
    chapter.mapKeypoint = engine::toLowerCopy(attributes.getString("mapkeypoint", getItemName()));
}

// A tier without an image is skipped. A missing worldpoints counts as 0. A repeated worldpoints
// value replaces the earlier image, and the threshold stays once in the set. The image and its
// threshold are always stored together, which wreathImageFor relies on.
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
    // A missing value counts as 0.0. A repeated name overwrites the earlier value.
    const float value = attributes.getFloat("value", 0.0f);
    if (statName.empty()) {
        raiseDataError("NAMELESS AUTO STAT!");
    }
    m_typedItem->autoStats[statName] = value;
    return true;
}

// Only the first call builds the set, named by prefix plus item name, for example
// "__chapterclasslevelprivate/" followed by the chapter name. Later calls return that set whatever
// prefix they pass, so the first level kind fixes the name that readItemAttributes later reads
// back.
DataSet* VelmarisChapterClassLoader::privateDataSet(const std::string& namePrefix) {
    DataSet* const target = getTargetDataSet();
    if (!m_typedItem->privateDataSet) {
        m_typedItem->privateDataSet =
            new DataSet(namePrefix + getItemName(), target ? target->getReportOnDestroy() : 0);
        m_typedItem->privateDataSet->setParent(target);
    }
    return m_typedItem->privateDataSet.get();
}

// Each "gamelevel" gets a new level loader that targets the chapter's set. That loader's openBoard
// then uses this set as the parent of the level's own private set.
bool VelmarisChapterClassLoader::openGameLevel(const engine::Params& attributes) {
    DataSet* const levels = privateDataSet("__chapterclasslevelprivate/");
    return handOff("gamelevel", ClassLoaderRegistry::instance().createLoaderFor<GameLevelClass>(levels), attributes);
}

bool VelmarisChapterClassLoader::openBonusLevel(const engine::Params& attributes) {
    DataSet* const levels = privateDataSet("__chapterclassbonuslevelprivate/");
    return handOff("bonuslevel", ClassLoaderRegistry::instance().createLoaderFor<BonusLevelClass>(levels), attributes);
}

bool VelmarisChapterClassLoader::endItem() {
    // A chapter without inline levels has no set to detach.
    if (m_typedItem && m_typedItem->privateDataSet) {
        m_typedItem->privateDataSet->setParent(nullptr);
    }
    return DataItemLoader::endItem();
}

// Keypoints are checked against MapKeypointDesc's table. A "statue" takes no attributes, and its
// "rank" children are collected until closeStatue runs at the statue's end.
void VelmarisMapClassLoader::registerTagHandlers(TagTable& table) {
    static const FieldTable componentAttributes{known("name")};
    static const FieldTable rankAttributes{known("attach bonuslevels")};
    table.addOpenHandler("__root", "keypoint", &VelmarisMapClassLoader::openKeypoint, MapKeypointDesc::fields());
    table.addOpenHandler("__root", "hidecomponent", &VelmarisMapClassLoader::openHideComponent, componentAttributes);
    table.addOpenHandler("__root", "showcomponent", &VelmarisMapClassLoader::openShowComponent, componentAttributes);
    table.addContainers("__root", {"bonusstatuemap"});
    table.addOpenHandler("bonusstatuemap", "statue", &VelmarisMapClassLoader::openStatue, noAttributes());
    table.addOpenHandler("statue", "rank", &VelmarisMapClassLoader::openStatueRank, rankAttributes);
    table.addCloseHandler("statue", &VelmarisMapClassLoader::closeStatue);
}

engine::Ref<engine::Path> VelmarisMapClassLoader::readPath(const std::string& file) const {
    const engine::Ref<engine::PathDocHandler> reader(new engine::PathDocHandler());
    // A file that fails to parse is a data error. After that, a spline path is preferred over a
    // linear one.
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
    // Each map item starts with no statue attaches.
    m_statueAttaches.clear();
    VelmarisMapClass& map = *m_typedItem;
    // Read once: a base's path is replaced only by the map's own.
    const std::string spline = attributes.getString("spline", "");
    std::string baseName;
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("MAP CLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    VelmarisMapClass::fields().read(map, attributes, {"MAP CLASS", &getItemName()});
    // This runs on the item's own attributes, before its hidecomponent and showcomponent children
    // are read, so only the names taken from the base are dropped.
    if (attributes.getBool("clearhideshow", false)) {
        map.hiddenComponents.clear();
        map.shownComponents.clear();
    }
    // Without "spline", the path taken from the base is kept.
    if (!spline.empty()) {
        map.path = readPath(spline);
    }
    // Written as a negated comparison so that NaN fails too: a revealtime of 0, -1 or NaN is each
    // a data error.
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
    // The fields are read even when the keypoint turns out to be nameless, so that bad values are
    // still reported.
    MapKeypointDesc::fields().read(keypoint, attributes, {"MAP CLASS", &getItemName(), " KEYPOINT"});
    const std::string keypointName = engine::toLowerCopy(attributes.getString("name", ""));
    if (keypointName.empty()) {
        return true;
    }
    // If two keypoints name the same chapter, the later one replaces the earlier in that chapter's
    // look-up.
    m_typedItem->untimedChapterKeypoints[keypoint.untimedChapter] = keypointName;
    m_typedItem->timedChapterKeypoints[keypoint.timedChapter] = keypointName;
    m_typedItem->keypoints[keypointName] = keypoint;
    return true;
}

// A name repeated across elements is stored once.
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

// The list is cleared so that closeStatue groups only this statue's ranks.
bool VelmarisMapClassLoader::openStatue(const engine::Params&) {
    m_statueAttaches.clear();
    return true;
}

bool VelmarisMapClassLoader::openStatueRank(const engine::Params& attributes) {
    const std::string attach = attributes.getString("attach", "");
    std::set<std::string> bonusLevels;
    readListAttribute(bonusLevels, attributes, "bonuslevels", true, true);
    // A rank must name at least one bonus level; its attach may be empty and is still recorded.
    if (bonusLevels.empty()) {
        raiseDataError("TRIGGER LEVEL EMPTY IN BONUS LEVEL STATUE!");
    }
    // A bonus level named by two ranks ends up mapped to the later rank's attach.
    for (const std::string& level : bonusLevels) {
        m_typedItem->bonusLevelAttaches[level] = attach;
    }
    m_statueAttaches.push_back(attach);
    return true;
}

// For attaches [a, b, c], the index gives a = 0, b = 1, c = 2, and a's siblings are {b, c}.
// Indexes count from 0 within each statue, so different statues reuse the same numbers. An attach
// repeated in a statue keeps the later index, and because the comparison is by value it never
// becomes its own sibling.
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
