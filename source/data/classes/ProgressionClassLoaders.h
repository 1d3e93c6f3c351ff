// The class loaders of the building, chapter, journal and map data classes. Each registers its class's element grammar;
// the elements whose content the class reads get their readers with the records' fields.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/ProgressionClasses.h"

#include <string>

// "buildingscript"
class VelmarisBuildingClassLoader : public DataItemLoader<VelmarisBuildingClass> {
public:
    explicit VelmarisBuildingClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};

// "chapter". Its "gamelevel" and "bonuslevel" children are read by the loaders of those classes into
// the chapter's private set.
class VelmarisChapterClassLoader : public DataItemLoader<VelmarisChapterClass> {
public:
    explicit VelmarisChapterClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

    // Cuts the private set from the set being loaded, then stores the chapter.
    bool endItem() override;

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;

    bool openGameLevel(const engine::Params& attributes);
    bool openBonusLevel(const engine::Params& attributes);
    // The private set, made by the first level child and named after its kind.
    DataSet* privateDataSet(const std::string& namePrefix);
};

// "journalclass"
class VelmarisJournalClassLoader : public DataItemLoader<VelmarisJournalClass> {
public:
    explicit VelmarisJournalClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

    // Every attribute with its fixed default, not the field's value.
    void readItemAttributes(const engine::Params& attributes) override;

private:
    static TagTable s_tagTable;
};

// "mapclass"
class VelmarisMapClassLoader : public DataItemLoader<VelmarisMapClass> {
public:
    explicit VelmarisMapClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};
