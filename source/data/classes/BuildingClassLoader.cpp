// The element grammar and readers of the building script.
#include "data/classes/ProgressionClassLoaders.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"
#include "engine/Text.h"

#include <algorithm>

namespace {

// Seconds far beyond any phase: the component stays until the building goes.
const char* const kForever = "20000000";

} // namespace

// Tiers, time-percent blocks and bonus-tier names sit at the top level, phases and ranks sit
// inside a tier, and components may appear at the top level, in a time-percent block, in any phase
// or in a rank. A component placed directly under a tier is not registered. Each open handler
// points m_currentSet at the list that later components join.
void VelmarisBuildingClassLoader::registerTagHandlers(TagTable& table) {
    using Loader = VelmarisBuildingClassLoader;
    using Tier = VelmarisBuildingTierClass;
    // These elements have a single attribute each, which their handler reads itself, so their
    // tables only declare it known.
    static const FieldTable timeAttributes{known("pct")};
    static const FieldTable bonusTierAttributes{known("name")};
    table.addOpenHandler("__root", "tier", &Loader::openTier, Tier::fields());
    table.addOpenHandler("__root", "timepct", &Loader::openTimePct, timeAttributes);
    table.addOpenHandler("__root", "bonustier", &Loader::openBonusTier, bonusTierAttributes);
    table.addOpenHandler("tier", "fulltier", &Loader::openPhase<&Tier::fullTier>, noAttributes());
    table.addOpenHandler("tier", "predelay", &Loader::openPhase<&Tier::preDelay>, noAttributes());
    table.addOpenHandler("tier", "rankcommon", &Loader::openPhase<&Tier::rankCommon>, noAttributes());
    table.addOpenHandler("tier", "postdelay", &Loader::openPhase<&Tier::postDelay>, noAttributes());
    table.addOpenHandler("tier", "finish", &Loader::openPhase<&Tier::finish>, noAttributes());
    table.addOpenHandler("tier", "postfinish", &Loader::openPhase<&Tier::postFinish>, noAttributes());
    table.addOpenHandler("tier", "rank", &Loader::openRank, VelmarisBuildingTierRankClass::fields());
    // "tier" is missing from this list, so a component must sit inside one of a tier's phases or
    // ranks.
    for (const char* parent :
         {"__root", "timepct", "fulltier", "predelay", "rankcommon", "postdelay", "finish", "postfinish", "rank"}) {
        table.addOpenHandler(parent, "component", &Loader::openComponent, VelmarisBuildingComponentDesc::fields());
    }
    table.addCloseHandler("tier", &Loader::closeTier);
    table.addCloseHandlers({"fulltier", "predelay", "rankcommon", "postdelay", "finish", "postfinish"},
                           &Loader::closePhase);
    table.addCloseHandler("rank", &Loader::closeRank);
}

// The loader's tier, rank and current-set state is reset for each building. Components at the top
// level then join the building's own list until a tier or time-percent block moves m_currentSet.
void VelmarisBuildingClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    VelmarisBuildingClass& building = *m_typedItem;
    m_tierName.clear();
    m_rankName.clear();
    m_tier = nullptr;
    m_rank = nullptr;
    m_currentSet = &building.ownComponents;
    VelmarisBuildingClass::fields().read(building, attributes, {"BUILDING CLASS", &getItemName()});
    if (building.layout.empty()) {
        raiseDataError("NO LAYOUT FOR BUILDING %s", getItemName().c_str());
    }
}

// Adds every tier's world points to the building's total, where each tier holds the largest value
// among its ranks. For example, tiers worth 5 and 7 add 12.
bool VelmarisBuildingClassLoader::endItem() {
    if (m_typedItem) {
        for (const auto& [name, tier] : m_typedItem->tiers) {
            m_typedItem->totalWorldPoints += tier->worldPoints;
        }
    }
    return DataItemLoader::endItem();
}

bool VelmarisBuildingClassLoader::openTier(const engine::Params& attributes) {
    const engine::Ref<VelmarisBuildingTierClass> tier(new VelmarisBuildingTierClass());
    // Tier names are lower-cased, so "Gold" and "gold" are the same map key, and a later tier with
    // that name replaces the earlier one.
    m_tierName = engine::toLowerCopy(attributes.getString("name", ""));
    // A nameless tier is read but entered nowhere: no level can name it, and its phases and ranks make nothing.
    m_tier = nullptr;
    if (!m_tierName.empty()) {
        m_typedItem->tiers[m_tierName] = tier;
        m_tier = tier.get();
    }
    VelmarisBuildingTierClass::fields().read(*tier, attributes, {"BUILDING CLASS", &getItemName(), " TIER"});
    // Without "coinspersecond", the rate equals the bonus coins, so bonuscoins="20" throws 20
    // coins per second.
    tier->coinsPerSecond = attributes.getFloat("coinspersecond", static_cast<float>(tier->bonusCoins));
    // A statue without a positive rate would never finish throwing, and the chapter waits for it.
    if (m_tier && tier->bonusCoins > 0 && !(tier->coinsPerSecond > 0.0f)) {
        raiseDataError("BUILDING CLASS %s TIER %s: COINSPERSECOND MUST BE ABOVE 0 FOR %d BONUS COINS",
                       getItemName().c_str(), m_tierName.c_str(), tier->bonusCoins);
    }
    // For example, building "Forge" with tier "Gold" gets the key "forge:gold". A nameless tier
    // still gets a key, ending in ":".
    tier->key = engine::toLowerCopy(getItemName()) + ":" + m_tierName;
    return true;
}

// Once a tier closes, components at the top level go to the building's own list again.
bool VelmarisBuildingClassLoader::closeTier() {
    m_currentSet = &m_typedItem->ownComponents;
    return true;
}

// The member pointer picks which of the tier's phase lists receives the components. Under a
// nameless tier the set is null, so those components are dropped.
template <ComponentSet VelmarisBuildingTierClass::*Phase>
bool VelmarisBuildingClassLoader::openPhase(const engine::Params&) {
    m_currentSet = m_tier ? &(m_tier->*Phase) : nullptr;
    return true;
}

// A null set means components have no list to join until the next phase, rank or tier opens one.
bool VelmarisBuildingClassLoader::closePhase() {
    m_currentSet = nullptr;
    return true;
}

// Under a nameless tier a rank makes nothing, and its components join the set that was current before it.
bool VelmarisBuildingClassLoader::openRank(const engine::Params& attributes) {
    if (!m_tier) {
        return true;
    }
    const engine::Ref<VelmarisBuildingTierRankClass> rank(new VelmarisBuildingTierRankClass());
    // Rank names keep their case, and a later rank with the same name in the tier replaces the
    // earlier one.
    m_rankName = attributes.getString("name", "__default");
    VelmarisBuildingTierRankClass::fields().read(*rank, attributes, {"BUILDING CLASS", &getItemName(), " RANK"});
    rank->rankTime = attributes.getFloat("ranktime", m_typedItem->rankTime);
    m_tier->ranks[m_rankName] = rank;
    // The tier is worth its best rank: ranks worth 3 and 8 leave the tier at 8.
    m_tier->worldPoints = std::max(m_tier->worldPoints, rank->worldPoints);
    m_rank = rank.get();
    m_currentSet = &rank->components;
    return true;
}

// Every name in mainComponents must match, exactly, the componentName of a component listed in
// this same rank.
bool VelmarisBuildingClassLoader::closeRank() {
    if (!m_tier) {
        return true;
    }
    for (const std::string& main : m_rank->mainComponents) {
        const bool described = std::any_of(
            m_rank->components.begin(), m_rank->components.end(),
            [&main](const engine::Ref<VelmarisBuildingComponentDesc>& c) { return c->componentName == main; });
        if (!described) {
            raiseDataError("MAINCOMPONENTS REFERENCING NON-EXISTENT COMPONENT \"%s\" IN BUILDING CLASS \"%s\" "
                           "TIER/PIECE \"%s\"/\"%s\"",
                           main.c_str(), getItemName().c_str(), m_tierName.c_str(), m_rankName.c_str());
        }
    }
    m_rankName.clear();
    m_rank = nullptr;
    m_currentSet = nullptr;
    return true;
}

bool VelmarisBuildingClassLoader::openTimePct(const engine::Params& attributes) {
    // -2 marks a missing pct, which lands below -1 and is reported as an error. A value from -1 up
    // to just under 0 is stored as -1, and any value of 0 or more keeps its own set, so pct="50"
    // fills timeTiers[50].
    float pct = attributes.getFloat("pct", -2.0f);
    if (pct < -1.0f) {
        raiseDataError("TIME TIERS NEED A POSITIVE PCT!  pct=\"%.2f\"", static_cast<double>(pct));
    }
    if (pct < 0.0f) {
        pct = -1.0f;
    }
    m_currentSet = &m_typedItem->timeTiers[pct];
    return true;
}

// Every component is read, but it is stored only when a set is current and the component has a
// name. Unless startvisible is true, its name is also recorded as starting hidden; names go into a
// set, so repeats collapse.
bool VelmarisBuildingClassLoader::openComponent(const engine::Params& attributes) {
    const std::string fadeOut = attributes.getString("fadeouttime", "");
    std::string kill = attributes.getString("killtime", "__notentered");
    const bool persist = attributes.getBool("persist", false);
    if (kill == "__forever") {
        kill = kForever;
    } else if (kill == "__notentered") {
        // With no killtime, a persisting component lives for 20000000 seconds. Otherwise, a
        // component with a fade-out dies at 0, and any other component lives for "100%", the whole
        // phase.
        kill = persist ? kForever : (!fadeOut.empty() ? "0" : "100%");
    }
    const engine::Ref<VelmarisBuildingComponentDesc> component(new VelmarisBuildingComponentDesc());
    VelmarisBuildingComponentDesc& desc = *component;
    VelmarisBuildingComponentDesc::fields().read(desc, attributes, {"BUILDING CLASS", &getItemName(), " COMPONENT"});
    desc.killTime = parseComponentTime(kill);
    if (m_currentSet && !desc.componentName.empty()) {
        m_currentSet->push_back(component);
        if (!attributes.getBool("startvisible", false)) {
            m_typedItem->startHiddenNames.insert(desc.componentName);
        }
    }
    return true;
}

// The name is lower-cased, as tier names are, so that bonus-tier entries and tier keys compare
// alike.
bool VelmarisBuildingClassLoader::openBonusTier(const engine::Params& attributes) {
    // Without a name the entry matches no tier, since a nameless tier is entered nowhere.
    m_typedItem->bonusTierNames.insert(engine::toLowerCopy(attributes.getString("name", "")));
    return true;
}
