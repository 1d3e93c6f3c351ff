// The class loaders of the high-score and statistics data classes. Each registers its class's element grammar; the
// elements whose content the class reads get their readers with the records' fields.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/HighScoreClasses.h"

// "highscorescreen"
class HighScoreScreenClassLoader : public RecordLoader<HighScoreScreenClass, HighScoreScreenClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    // "layout", "maxentries".
    void readItemAttributes(const engine::Params& attributes) override;

private:
    // "entry": a named default entry, put in front of the names of its score. Without "score" the
    // score is drawn from the loading thread's own random stream, never the main thread's, so that
    // loading cannot disturb a seeded game.
    bool openEntry(const engine::Params& attributes);
    // "hidecomponent": a named component to hide.
    bool openHideComponent(const engine::Params& attributes);
};

// "gamestats"
class GameStatsClassLoader : public RecordLoader<GameStatsClass, GameStatsClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

private:
    // "stat": the kind of the trimmed name; a stat without a name is ignored.
    bool openStat(const engine::Params& attributes);
};

// "gamestatsscreen"
class GameStatsScreenClassLoader : public RecordLoader<GameStatsScreenClass, GameStatsScreenClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    // "layout", "scoreattach", "finalscoreevent".
    void readItemAttributes(const engine::Params& attributes) override;

private:
    bool openDisplayStat(const engine::Params& attributes);
    // A number that depends on itself would never finish evaluating: refused here, with the stat
    // complete.
    bool closeDisplayStat();
    // "number", "score" and "display": a named number of the display stat opened last.
    bool openNumber(const engine::Params& attributes);
    bool openScore(const engine::Params& attributes);
    bool openDisplay(const engine::Params& attributes);
    void readNumber(const std::string& name, const engine::Params& attributes);
};
