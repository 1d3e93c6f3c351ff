// The records of the scoring-event and HUD-instrument data classes. The content definitions complete
// their fields.
#pragma once

#include "data/DataClassRecord.h"

class ClickFrenzyMeterClass : public DataClassRecord {};
class VelmarisScoringEventClass : public DataClassRecord {};
class CoinScaleClass : public DataClassRecord {};
class GameTimerClass : public DataClassRecord {};
