// The class loaders of the level, HUD, meter and bonus-level data classes. Each registers its class's element grammar;
// the elements whose content the class reads get their readers with the records' fields.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/LevelClasses.h"

// "gamelevel". Its "board" children are read by a board loader into the level's private set.
class GameLevelClassLoader : public DataItemLoader<GameLevelClass> {
public:
    explicit GameLevelClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

    // Cuts the private set from the set being loaded, then stores the level.
    bool endItem() override;

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;

    bool openBoard(const engine::Params& attributes);

public:
    void readItemAttributes(const engine::Params& attributes) override;

private:
    bool openSpawningPool(const engine::Params& attributes);
    bool openPathIdPool(const engine::Params& attributes);
    bool openAutoSpawner(const engine::Params& attributes);
    bool openCellLimiter(const engine::Params& attributes);
    bool openCellCooldown(const engine::Params& attributes);
    bool openPathIdLimiter(const engine::Params& attributes);
    bool openTimedRank(const engine::Params& attributes);
    bool openUntimedRank(const engine::Params& attributes);
    bool openTimedZone(const engine::Params& attributes);
    bool openUntimedZone(const engine::Params& attributes);
    bool readRank(const engine::Params& attributes, bool untimed);
    bool readZone(const engine::Params& attributes, bool untimed);
};

// "hudclass"
class VelmarisHUDClassLoader : public DataItemLoader<VelmarisHUDClass> {
public:
    explicit VelmarisHUDClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static TagTable s_tagTable;
};

// "pathlengthmeterclass"
class PathLengthMeterClassLoader : public DataItemLoader<PathLengthMeterClass> {
public:
    explicit PathLengthMeterClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};

// "bonuslevel"
class BonusLevelClassLoader : public DataItemLoader<BonusLevelClass> {
public:
    explicit BonusLevelClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static TagTable s_tagTable;
};

// "bonuslevelsequence"
class BonusLevelThingySequenceClassLoader : public DataItemLoader<BonusLevelThingySequenceClass> {
public:
    explicit BonusLevelThingySequenceClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};
