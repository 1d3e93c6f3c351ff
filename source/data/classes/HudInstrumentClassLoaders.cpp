// The element grammars of the scoring-event and HUD-instrument data classes.
#include "data/classes/HudInstrumentClassLoaders.h"

TagTable ClickFrenzyMeterClassLoader::s_tagTable(nullptr);

ClickFrenzyMeterClassLoader::ClickFrenzyMeterClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* ClickFrenzyMeterClassLoader::create(DataSet* target) {
    return new ClickFrenzyMeterClassLoader(target);
}

TagTable VelmarisScoringEventClassLoader::s_tagTable(&VelmarisScoringEventClassLoader::registerTagHandlers);

VelmarisScoringEventClassLoader::VelmarisScoringEventClassLoader(DataSet* target)
    : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisScoringEventClassLoader::create(DataSet* target) {
    return new VelmarisScoringEventClassLoader(target);
}

void VelmarisScoringEventClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"msgdispatch", "subevent", "sound", "star", "coin", "fx", "splat"},
                          &VelmarisScoringEventClassLoader::acceptElement);
}

TagTable CoinScaleClassLoader::s_tagTable(&CoinScaleClassLoader::registerTagHandlers);

CoinScaleClassLoader::CoinScaleClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* CoinScaleClassLoader::create(DataSet* target) {
    return new CoinScaleClassLoader(target);
}

void CoinScaleClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"stack"}, &CoinScaleClassLoader::acceptElement);
}

TagTable GameTimerClassLoader::s_tagTable(&GameTimerClassLoader::registerTagHandlers);

GameTimerClassLoader::GameTimerClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* GameTimerClassLoader::create(DataSet* target) {
    return new GameTimerClassLoader(target);
}

void GameTimerClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"segment"}, &GameTimerClassLoader::acceptElement);
}
