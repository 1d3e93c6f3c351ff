// The element grammars and readers of the bonus level and its thingy sequence.
#include "data/classes/BonusLevelClassLoaders.h"

#include "engine/DataWarning.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"
#include "engine/ParseXmlFile.h"
#include "engine/PathDocHandler.h"
#include "engine/Text.h"

namespace {

// Just below pi / 180 in single precision, as the thingies' rotations are kept.
constexpr float kBonusRadiansPerDegree = 0.01745328f;

} // namespace

void BonusLevelClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    BonusLevelClass& level = *m_typedItem;
    // A missing base has been reported by the look-up; where that report is silenced the level is
    // read without one.
    std::string baseName;
    readBaseClass(attributes, baseName);
    // The braced list is the label the table is given for this element: the kind of record, then
    // the level's own name.
    BonusLevelClass::fields().read(level, attributes, {"BONUS LEVEL", &getItemName()});
}

// Both elements are accepted only at the top of a sequence file, and each is registered with the
// field table of the record it builds.
void BonusLevelThingySequenceClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "thingydef", &BonusLevelThingySequenceClassLoader::onThingyDef,
                         BonusLevelThingyClass::fields());
    table.addOpenHandler("__root", "thingyevent", &BonusLevelThingySequenceClassLoader::onThingyEvent,
                         BonusLevelThingyEvent::fields());
}

bool BonusLevelThingySequenceClassLoader::onThingyDef(const engine::Params& attributes) {
    const engine::Ref<BonusLevelThingyClass> kind(new BonusLevelThingyClass());
    BonusLevelThingyClass::fields().read(*kind, attributes, {"BONUS LEVEL SEQUENCE", &getItemName(), " THINGY"});
    // An absent lifetime keeps the table's default of 10 seconds, but lifetime="0" becomes 10000
    // seconds.
    if (kind->lifetime == 0.0f) {
        kind->lifetime = 10000.0f;
    }
    // The table leaves "rotdegrees" to this line, which turns degrees into radians:
    // rotdegrees="90" gives 90 × 0.01745328 = 1.5707952.
    kind->rotation = attributes.getFloat("rotdegrees", kind->rotation) * kBonusRadiansPerDegree;
    // The map assignment means a later kind with the same name replaces an earlier one.
    if (!kind->name.empty()) {
        m_typedItem->thingyKinds[kind->name] = kind;
    }
    return true;
}

bool BonusLevelThingySequenceClassLoader::onThingyEvent(const engine::Params& attributes) {
    // The set orders the times and drops repeats, so times="2,0.5,2" yields {0.5, 2}.
    std::set<float> times;
    engine::parseFloatList(times, attributes.getString("times", ""));
    // The bound is checked after repeats are dropped, so only distinct times count toward it.
    if (times.size() > static_cast<size_t>(kMaxTimesPerEvent)) {
        raiseDataError("BONUS LEVEL SEQUENCE %s: THINGYEVENT HAS %zu TIMES, AT MOST %d", getItemName().c_str(),
                       times.size(), kMaxTimesPerEvent);
    }
    const engine::Ref<BonusLevelThingyEvent> event(new BonusLevelThingyEvent());
    BonusLevelThingyEvent::fields().read(*event, attributes, {"BONUS LEVEL SEQUENCE", &getItemName(), " EVENT"});
    // The path comes from a separate file. A linear path is preferred when the reader built one;
    // otherwise the spline path is taken.
    const std::string spline = attributes.getString("spline", "");
    if (!spline.empty()) {
        const engine::Ref<engine::PathDocHandler> reader(new engine::PathDocHandler());
        if (!engine::parseXmlFile(spline, reader.get())) {
            // The event's thingies then fly straight, as with no spline: the level still plays.
            dataWarningf("BONUS LEVEL SEQUENCE %s CANNOT OPEN SPLINE FILE %s: ITS THINGIES FLY STRAIGHT",
                         getItemName().c_str(), spline.c_str());
        } else if (reader->getRecentLinearPath()) {
            event->path = reader->getRecentLinearPath();
        } else {
            event->path = reader->getRecentSplinePath();
        }
    }
    BonusLevelThingySequenceClass& sequence = *m_typedItem;
    // One event object is shared by all its times. For times {0.5, 2}, eventTimes gains 0.5 and 2,
    // and the same event is added to both events[0.5] and events[2], after any events already due
    // there.
    for (const float time : times) {
        sequence.eventTimes.insert(time);
        sequence.events[time].push_back(event);
    }
    return true;
}
