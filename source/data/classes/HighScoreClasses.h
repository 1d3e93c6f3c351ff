// The records of the high-score and statistics data classes. The content definitions complete their
// fields.
#pragma once

#include "data/DataClassRecord.h"

class HighScoreScreenClass : public DataClassRecord {};
class GameStatsClass : public DataClassRecord {};
class GameStatsScreenClass : public DataClassRecord {};
