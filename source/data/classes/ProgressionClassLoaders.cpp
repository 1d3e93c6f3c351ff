// The element grammars of the building, chapter, journal and map data classes.
#include "data/classes/ProgressionClassLoaders.h"

#include "data/ClassLoaderRegistry.h"
#include "data/classes/LevelClasses.h"
#include "engine/Params.h"

TagTable VelmarisBuildingClassLoader::s_tagTable(&VelmarisBuildingClassLoader::registerTagHandlers);

VelmarisBuildingClassLoader::VelmarisBuildingClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisBuildingClassLoader::create(DataSet* target) {
    return new VelmarisBuildingClassLoader(target);
}

void VelmarisBuildingClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"tier", "timepct", "bonustier", "component"},
                          &VelmarisBuildingClassLoader::acceptElement);
    table.addOpenHandlers("timepct", {"component"}, &VelmarisBuildingClassLoader::acceptElement);
    table.addOpenHandlers("tier", {"fulltier", "predelay", "rankcommon", "postdelay", "finish", "postfinish", "rank"},
                          &VelmarisBuildingClassLoader::acceptElement);
    table.addOpenHandlers("fulltier", {"component"}, &VelmarisBuildingClassLoader::acceptElement);
    table.addOpenHandlers("predelay", {"component"}, &VelmarisBuildingClassLoader::acceptElement);
    table.addOpenHandlers("rankcommon", {"component"}, &VelmarisBuildingClassLoader::acceptElement);
    table.addOpenHandlers("postdelay", {"component"}, &VelmarisBuildingClassLoader::acceptElement);
    table.addOpenHandlers("finish", {"component"}, &VelmarisBuildingClassLoader::acceptElement);
    table.addOpenHandlers("postfinish", {"component"}, &VelmarisBuildingClassLoader::acceptElement);
    table.addOpenHandlers("rank", {"component"}, &VelmarisBuildingClassLoader::acceptElement);
    table.addCloseHandlers({"tier", "fulltier", "predelay", "rankcommon", "postdelay", "finish", "postfinish", "rank"},
                           &VelmarisBuildingClassLoader::acceptClose);
}

TagTable VelmarisChapterClassLoader::s_tagTable(&VelmarisChapterClassLoader::registerTagHandlers);

VelmarisChapterClassLoader::VelmarisChapterClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisChapterClassLoader::create(DataSet* target) {
    return new VelmarisChapterClassLoader(target);
}

void VelmarisChapterClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "gamelevel", &VelmarisChapterClassLoader::openGameLevel);
    table.addOpenHandler("__root", "bonuslevel", &VelmarisChapterClassLoader::openBonusLevel);
    table.addOpenHandlers("wreathworldpointmap", {"tier"}, &VelmarisChapterClassLoader::acceptElement);
    table.addOpenHandlers("autogamestats", {"autostat"}, &VelmarisChapterClassLoader::acceptElement);
    table.addContainers("__root", {"wreathworldpointmap", "autogamestats"});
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
    table.addOpenHandlers("__root", {"hidecomponent", "showcomponent", "keypoint"},
                          &VelmarisMapClassLoader::acceptElement);
    table.addOpenHandlers("bonusstatuemap", {"statue"}, &VelmarisMapClassLoader::acceptElement);
    table.addOpenHandlers("statue", {"rank"}, &VelmarisMapClassLoader::acceptElement);
    table.addContainers("__root", {"bonusstatuemap"});
    table.addCloseHandlers({"statue"}, &VelmarisMapClassLoader::acceptClose);
}
