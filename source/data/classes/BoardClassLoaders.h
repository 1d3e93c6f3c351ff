// The class loaders of the board, cell, path and unlock-processor data classes. Each registers its class's element
// grammar; the elements whose content the class reads get their readers with the records' fields.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/CellClassLoader.h"
#include "engine/Ref.h"

#include <string>

// "board". Its inheritance attribute is "baseboard"; pots, spans and span classes follow the base's.
class GameboardClassLoader : public RecordLoader<GameboardClass, GameboardClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    void readItemAttributes(const engine::Params& attributes) override;

private:
    bool openSpawningPool(const engine::Params& attributes);
    bool openPathIdPool(const engine::Params& attributes);
    bool openPotProps(const engine::Params& attributes);
    bool openSpanClass(const engine::Params& attributes);
    bool openSpanPot(const engine::Params& attributes);
    bool openSpan(const engine::Params& attributes);
    bool openLayoutPot(const engine::Params& attributes);
    bool closeSpanClass();
    // A side pot's own path id must hold the sides 0 to 5, each at most once.
    void checkSidePathId(const PotClass& pot);
    // "pos" of a pot or span: a place written must lie in the grid.
    engine::Vector2<int> readPlace(const engine::Params& attributes, const char* entry);

    engine::Ref<VSpanClass> m_currentSpan;
    std::string m_currentSpanName;
    // The spawning pool of the current span's spawning pot, for its plain pots' first cells.
    std::string m_capturedPool;
    bool m_getFromSpawningPool = false;
};

// "pathclass"
class PathClassLoader : public RecordLoader<PathClass, PathClassLoader> {
public:
    using RecordLoader::RecordLoader;

    void readItemAttributes(const engine::Params& attributes) override;
};

// "pathimageclass"
class PathImageClassLoader : public RecordLoader<PathImageClass, PathImageClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    void readItemAttributes(const engine::Params& attributes) override;

private:
    bool openEndpoint(const engine::Params& attributes);
    bool openConnection(const engine::Params& attributes);
};

// "unlockprocessor"
class UnlockProcessorClassLoader : public RecordLoader<UnlockProcessorClass, UnlockProcessorClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    void readItemAttributes(const engine::Params& attributes) override;

private:
    bool openSparkles(const engine::Params& attributes);
    bool openSparkle(const engine::Params& attributes);
    bool openComboEmotes(const engine::Params& attributes);
    bool openComboEmote(const engine::Params& attributes);
    bool openTrigger(const engine::Params& attributes);
    bool openReq(const engine::Params& attributes);
    bool openTagEventMap(const engine::Params& attributes);
    bool openTagEvent(const engine::Params& attributes);
    bool openPopSound(const engine::Params& attributes);
    bool openEndpointBonus(const engine::Params& attributes);
    bool closeTrigger();

    UnlockProcessorClass::Trigger m_pendingTrigger;
};
