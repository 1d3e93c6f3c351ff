// The class loader of the commenting character.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/CharacterClasses.h"

#include <map>
#include <string>
#include <vector>

// "midasdudeclass". Events go into the event map on top of a stack (the class's own at the bottom, a
// named state's while it is open); visuals and quotes go into the tables of the named state or event
// opened last, and are dropped before there is one.
class MidasDudeClassLoader : public RecordLoader<MidasDudeClass, MidasDudeClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    // The table's attributes; starts the item's parse state.
    void readItemAttributes(const engine::Params& attributes) override;

private:
    using EventMap = std::map<std::string, engine::Ref<MidasDudeEventClass>>;

    bool readEvent(const engine::Params& attributes);
    bool readState(const engine::Params& attributes);
    bool readVisualElement(const engine::Params& attributes);
    bool readQuote(const engine::Params& attributes);
    // Pops the event map only when the closing state pushed one.
    bool closeState();

    // explicit: a "visual" element, which is an image when it names nothing else; false for the
    // visual attributes of a state or event element.
    void readVisual(const engine::Params& attributes, bool isExplicit);
    void addQuote(const std::string& text, const std::string& textAttach, const std::string& sound,
                  const engine::RandomRange& pitchRange, const engine::RandomRange& volumeRange, float weight);
    // The quote a state or event element carries in its own attributes, with weight 1.
    void readOwnQuote(const engine::Params& attributes);
    void makeCurrent(engine::Object* owner, WeightedRefTable<MidasDudeVisualClass>* visuals,
                     WeightedRefTable<MidasDudeQuote>* quotes);

    // Point into records the item holds (the class, its states); reset with every item.
    std::vector<EventMap*> m_eventMaps;
    std::vector<bool> m_statePushed;
    engine::Ref<engine::Object> m_currentOwner;
    WeightedRefTable<MidasDudeVisualClass>* m_currentVisuals = nullptr;
    WeightedRefTable<MidasDudeQuote>* m_currentQuotes = nullptr;
};
