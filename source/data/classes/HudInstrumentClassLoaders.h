// The class loaders of the scoring-event and HUD-instrument data classes. Each registers its class's element grammar;
// the elements whose content the class reads get their readers with the records' fields.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/HudInstrumentClasses.h"

// "clickfrenzymeter"
class ClickFrenzyMeterClassLoader : public DataItemLoader<ClickFrenzyMeterClass> {
public:
    explicit ClickFrenzyMeterClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static TagTable s_tagTable;
};

// "scoringevent"
class VelmarisScoringEventClassLoader : public DataItemLoader<VelmarisScoringEventClass> {
public:
    explicit VelmarisScoringEventClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};

// "coinscale"
class CoinScaleClassLoader : public DataItemLoader<CoinScaleClass> {
public:
    explicit CoinScaleClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};

// "gametimer"
class GameTimerClassLoader : public DataItemLoader<GameTimerClass> {
public:
    explicit GameTimerClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};
