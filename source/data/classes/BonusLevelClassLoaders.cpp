// The element grammars and readers of the bonus level and its thingy sequence.
#include "data/classes/BonusLevelClassLoaders.h"

#include "data/BoundedAttributes.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"
#include "engine/ParseXmlFile.h"
#include "engine/PathDocHandler.h"
#include "engine/Text.h"

namespace {

// Just below pi / 180 in single precision, as the thingies' rotations are kept.
constexpr float kRadiansPerDegree = 0.01745328f;

} // namespace

TagTable BonusLevelClassLoader::s_tagTable(nullptr);

BonusLevelClassLoader::BonusLevelClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* BonusLevelClassLoader::create(DataSet* target) {
    return new BonusLevelClassLoader(target);
}

void BonusLevelClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    BonusLevelClass& level = *m_typedItem;
    for (std::string* text : {&level.levelLayout,
                              &level.titleText1,
                              &level.titleText2,
                              &level.levelIntro,
                              &level.buildingTier,
                              &level.thingySequence,
                              &level.music,
                              &level.readyAttach,
                              &level.setAttach,
                              &level.goAttach,
                              &level.perfectSound,
                              &level.congratsAttach,
                              &level.failSound,
                              &level.failAttach,
                              &level.failOutro,
                              &level.succeedOutro,
                              &level.titleTextAttach1,
                              &level.titleTextAttach2,
                              &level.titleImage,
                              &level.titleImageAttach,
                              &level.potAttach,
                              &level.clickedTextAttach,
                              &level.thingyImage,
                              &level.goldThingyImage,
                              &level.countEffect,
                              &level.thingiesLeftImageAttach,
                              &level.thingiesLeftGroup,
                              &level.thingiesLeftTextItem,
                              &level.clickScoreEvent,
                              &level.perfectScoreEvent,
                              &level.countScoreEvent}) {
        text->clear();
    }
    level.potEffect = "bonusFx";
    level.nastyPotEffect = "bonusFx";
    level.thingiesNeeded = 30;
    level.readySetGoTime = 1.0f;
    level.statusTime = 1.0f;
    level.sequenceTimeMult = 1.0f;
    level.fadeTime = 1.0f;
    level.musicDelay = 0.0f;
    level.countInterval = 0.1f;
    // A missing base has been reported by the look-up; where that report is silenced the level is
    // read without one.
    std::string baseName;
    readBaseClass(attributes, baseName);
    const std::string what = "BONUS LEVEL " + getItemName();
    level.levelLayout = attributes.getString("levellayoutfile", level.levelLayout);
    level.titleText1 = attributes.getString("titletext1", level.titleText1);
    level.titleText2 = attributes.getString("titletext2", level.titleText2);
    level.music = attributes.getString("music", level.music);
    level.thingiesNeeded =
        readBoundedInt(attributes, "thingiesneeded", level.thingiesNeeded, 0, kMaxThingiesNeeded, what);
    level.levelIntro = attributes.getString("levelintro", level.levelIntro);
    level.buildingTier = attributes.getString("buildingtiername", level.buildingTier);
    level.thingySequence = attributes.getString("bonuslevelsequence", level.thingySequence);
    level.readySetGoTime = attributes.getFloat("readysetgotime", level.readySetGoTime);
    level.readyAttach = attributes.getString("readyattach", level.readyAttach);
    level.setAttach = attributes.getString("setattach", level.setAttach);
    level.goAttach = attributes.getString("goattach", level.goAttach);
    level.statusTime = attributes.getFloat("statustime", level.statusTime);
    level.perfectSound = attributes.getString("perfectsound", level.perfectSound);
    level.congratsAttach = attributes.getString("congratsattach", level.congratsAttach);
    level.failSound = attributes.getString("failsound", level.failSound);
    level.failAttach = attributes.getString("failattach", level.failAttach);
    level.failOutro = attributes.getString("failoutro", level.failOutro);
    level.succeedOutro = attributes.getString("succeedoutro", level.succeedOutro);
    level.titleTextAttach1 = attributes.getString("titletextattach1", level.titleTextAttach1);
    level.titleTextAttach2 = attributes.getString("titletextattach2", level.titleTextAttach2);
    level.titleImage = attributes.getString("titleimage", level.titleImage);
    level.titleImageAttach = attributes.getString("titleimageattach", level.titleImageAttach);
    level.clickedTextAttach = attributes.getString("clickedtextattach", level.clickedTextAttach);
    level.potAttach = attributes.getString("potattach", level.potAttach);
    level.sequenceTimeMult = attributes.getFloat("sequencetimemult", level.sequenceTimeMult);
    level.potEffect = attributes.getString("potfx", level.potEffect);
    level.nastyPotEffect = attributes.getString("nastypotfx", level.nastyPotEffect);
    level.thingyImage = attributes.getString("thingyimg", level.thingyImage);
    level.goldThingyImage = attributes.getString("goldthingyimg", level.goldThingyImage);
    level.thingiesLeftImageAttach = attributes.getString("thingiesleftimageattach", level.thingiesLeftImageAttach);
    level.thingiesLeftTextItem = attributes.getString("thingieslefttextitem", level.thingiesLeftTextItem);
    level.thingiesLeftGroup = attributes.getString("thingiesleftgroup", level.thingiesLeftGroup);
    level.fadeTime = attributes.getFloat("fadetime", level.fadeTime);
    level.musicDelay = attributes.getFloat("musicdelay", level.musicDelay);
    level.clickScoreEvent = attributes.getString("clickscoreevent", level.clickScoreEvent);
    level.perfectScoreEvent = attributes.getString("perfectsplat", level.perfectScoreEvent);
    level.countScoreEvent = attributes.getString("popfrompotscoreevent", level.countScoreEvent);
    level.countInterval = attributes.getFloat("flipoutperiod", level.countInterval);
    level.countEffect = attributes.getString("popfrompotunderfx", level.countEffect);
    level.clickBounds = attributes.getRect("clickbounds", level.clickBounds);
    splitList(true, level.completeSounds, attributes.getString("levelcompletesounds", ""));
    splitList(true, level.presentSounds, attributes.getString("levelpresentsounds", ""));
}

TagTable BonusLevelThingySequenceClassLoader::s_tagTable(&BonusLevelThingySequenceClassLoader::registerTagHandlers);

BonusLevelThingySequenceClassLoader::BonusLevelThingySequenceClassLoader(DataSet* target)
    : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* BonusLevelThingySequenceClassLoader::create(DataSet* target) {
    return new BonusLevelThingySequenceClassLoader(target);
}

void BonusLevelThingySequenceClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "thingydef", &BonusLevelThingySequenceClassLoader::onThingyDef);
    table.addOpenHandler("__root", "thingyevent", &BonusLevelThingySequenceClassLoader::onThingyEvent);
}

bool BonusLevelThingySequenceClassLoader::onThingyDef(const engine::Params& attributes) {
    const engine::Ref<BonusLevelThingyClass> kind(new BonusLevelThingyClass());
    kind->name = attributes.getString("name", "");
    kind->image = attributes.getString("img", "");
    kind->animation = attributes.getString("animation", "");
    splitList(true, kind->underEffects, attributes.getString("underfx", ""));
    splitList(true, kind->overEffects, attributes.getString("overfx", ""));
    kind->sound = attributes.getString("sound", "");
    kind->lifetime = attributes.getFloat("lifetime", 10.0f);
    if (kind->lifetime == 0.0f) {
        kind->lifetime = 10000.0f;
    }
    kind->spinSpeed = attributes.getRange("rotspeed", engine::RandomRange(0.0f, 10.0f));
    kind->changeOnClick = attributes.getString("changetoonclick", "");
    kind->startOffsetX = attributes.getRange("startoffsx", engine::RandomRange());
    kind->startOffsetY = attributes.getRange("startoffsy", engine::RandomRange());
    kind->flips = attributes.getBool("parabolic", false);
    kind->flipVelocity = attributes.getRange("flipvelocitymult", engine::RandomRange(200.0f, 200.0f));
    kind->scaleRange = attributes.getRange("scalerange", engine::RandomRange(1.0f, 1.0f));
    kind->clickRadius = attributes.getFloat("clickradius", 0.0f);
    kind->rotation = attributes.getFloat("rotdegrees", 0.0f) * kRadiansPerDegree;
    kind->scale = attributes.getFloat("scale", 1.0f);
    kind->scaleX = attributes.getFloat("scaleX", 1.0f);
    kind->scaleY = attributes.getFloat("scaleY", 1.0f);
    kind->tooltipDelay = attributes.getFloat("tooltipdelay", 0.75f);
    kind->tooltip = attributes.getString("tooltip", "");
    kind->nasty = attributes.getBool("nasty", false);
    kind->starAtOnce = attributes.getBool("makestarinstantly", false);
    kind->clickBounds = attributes.getRect("clickbounds", engine::Rect<int>());
    kind->counts = attributes.getBool("incitemcount", true);
    kind->scoreEvents = attributes.getString("scoreevents", "");
    if (!kind->name.empty()) {
        m_typedItem->thingyKinds[kind->name] = kind;
    }
    return true;
}

bool BonusLevelThingySequenceClassLoader::onThingyEvent(const engine::Params& attributes) {
    std::set<float> times;
    engine::parseFloatList(times, attributes.getString("times", ""));
    if (times.size() > static_cast<size_t>(kMaxTimesPerEvent)) {
        raiseDataError("BONUS LEVEL SEQUENCE %s: THINGYEVENT HAS %zu TIMES, AT MOST %d", getItemName().c_str(),
                       times.size(), kMaxTimesPerEvent);
    }
    const engine::Ref<BonusLevelThingyEvent> event(new BonusLevelThingyEvent());
    event->thingy = attributes.getString("thingy", "");
    event->startItem = attributes.getString("startattach", "");
    const std::string spline = attributes.getString("spline", "");
    if (!spline.empty()) {
        const engine::Ref<engine::PathDocHandler> reader(new engine::PathDocHandler());
        if (!engine::parseXmlFile(spline, reader.get())) {
            raiseDataError("BONUS LEVEL SEQUENCE %s CANNOT OPEN SPLINE FILE %s", getItemName().c_str(), spline.c_str());
        }
        if (reader->getRecentLinearPath()) {
            event->path = reader->getRecentLinearPath();
        } else {
            event->path = reader->getRecentSplinePath();
        }
    }
    BonusLevelThingySequenceClass& sequence = *m_typedItem;
    for (const float time : times) {
        sequence.eventTimes.insert(time);
        sequence.events[time].push_back(event);
    }
    return true;
}
