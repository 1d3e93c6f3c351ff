// The cell class, its image layers and the cell rewards read from their elements: where layers go in the
// order, repeated layers, energize entries, random items, sounds, bounded values and reward inheritance.
#include "data/DataSet.h"
#include "data/ErrorSuppressionStack.h"
#include "data/classes/CellClass.h"
#include "data/classes/CellRewardClasses.h"
#include "engine/Ref.h"
#include "tests/data/DataTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using datatest::firstLine;

// A class's layers looked up by name; at() throws for a missing name, which fails the test.
struct ByName {
    // Refers to the class's own layer list, so a ByName must not outlive the class it was built
    // from.
    const CellLayers& layers;

    const CellImageLayerDesc* at(const char* name) const {
        const CellImageLayerDesc* const found = findLayer(layers, name);
        // A throw expression may form one arm of the conditional, so a missing name throws instead
        // of returning null.
        return found ? found : throw std::out_of_range(name);
    }
    // findLayer yields one layer or none, so this is 0 or 1; duplicate names are checked by
    // walking the list instead.
    size_t count(const char* name) const { return findLayer(layers, name) ? 1 : 0; }
};

// Reads XML item text into the fixture's data set and looks items up by "class / name"; tests that
// loop over cases give set a new DataSet for each case so that an earlier case's items are not
// found.
class CellRecordsTest : public datatest::RecordFileTest {
protected:
    // Each read a file of its own, so that later items see the earlier ones in the same set.
    std::string read(const std::string& items) { return readItems(items, "items" + std::to_string(++files) + ".xml"); }
    CellClass* cell(const std::string& name) { return item<CellClass>("cellclass / " + name); }
    CellRewardClass* reward(const std::string& name) { return item<CellRewardClass>("cellrewardclass / " + name); }

    // The layer order of a class, as "name name ...".
    std::string order(const std::string& name) {
        std::string text;
        for (const auto& layer : cell(name)->layers) {
            // Joins names with single spaces and no trailing space, matching the order strings in
            // the tables.
            text += (text.empty() ? "" : " ") + layer->name;
        }
        return text;
    }

    // Counts reads so that each goes to a new file name, with items1.xml first.
    int files = 0;
};

// Three inherited layers; path has no resource yet survives, since a path layer is a container, as
// the repeat test shows.
constexpr const char* kBase = "<cellclass name='base'><layers>"
                              "<layer name='back' resource='b'/><layer name='path'/><layer name='top' resource='t'/>"
                              "</layers></cellclass>";

// One layer-insertion case, read as a class derived from kBase in a fresh set.
struct InsertCase {
    const char* what;
    const char* layers; // the "layers" element of a class derived from kBase
    const char* order;
};

// Trace of the replacement case: back is read again with a new resource, so it leaves the bottom
// and is appended above top, giving "path top back"; with overwriteinplace it stays first even
// though insertafter names top.
const InsertCase kInsertCases[] = {
    {"plain layers go on top in document order",
     "<layers><layer name='a' resource='x'/><layer name='b' fx='f'/></layers>", "back path top a b"},
    {"clearbaselayers drops the inherited ones",
     "<layers clearbaselayers='true'><layer name='a' resource='x'/></layers>", "a"},
    {"__bottom puts the first at the bottom and the next above it",
     "<layers insertafter='__bottom'><layer name='a' resource='x'/><layer name='b' resource='x'/></layers>",
     "a b back path top"},
    {"insertafter a present name",
     "<layers><layer name='a' resource='x' insertafter='back'/>"
     "<layer name='b' resource='x'/></layers>",
     "back a b path top"},
    {"insertafter a missing name appends", "<layers insertafter='nowhere'><layer name='a' resource='x'/></layers>",
     "back path top a"},
    {"a replacement moves to its new place", "<layers><layer name='back' resource='y'/></layers>", "path top back"},
    {"overwriteinplace keeps the old place even with insertafter",
     "<layers><layer name='back' resource='y' overwriteinplace='true' insertafter='top'/></layers>", "back path top"},
    {"a bare name deletes", "<layers><layer name='top'/></layers>", "back path"},
    {"a bare new name stores nothing", "<layers><layer name='ghost'/></layers>", "back path top"},
    {"a container shows something without a resource", "<layers><layer name='box' container='true'/></layers>",
     "back path top box"},
    {"repeat makes suffixed instances in order", "<layers><layer name='r' resource='x' repeat='3'/></layers>",
     "back path top r r! r!!"},
    {"repeat 0 makes one instance", "<layers><layer name='r' resource='x' repeat='0'/></layers>", "back path top r"},
};

TEST_F(CellRecordsTest, LayersAreInsertedReplacedAndDeletedByTheirRules) {
    for (const InsertCase& c : kInsertCases) {
        SCOPED_TRACE(c.what);
        // A new set per case keeps the base and d of an earlier case from being found.
        set = new DataSet("test", 0);
        ASSERT_EQ(read(kBase), "");
        ASSERT_EQ(read(std::string("<cellclass name='d' baseclass='base'>") + c.layers + "</cellclass>"), "");
        EXPECT_EQ(order("d"), c.order);
        // Each name must appear only once, so neither replacement nor repeat leaves a second layer
        // with the same name.
        std::set<std::string> names;
        for (const auto& layer : cell("d")->layers) {
            EXPECT_TRUE(names.insert(layer->name).second) << layer->name << " twice";
        }
    }
}

TEST_F(CellRecordsTest, RepeatedLayersStepTheirOffsetAndSuffixTheirViewModes) {
    ASSERT_EQ(read("<cellclass name='c'><layers viewmodes='idle'>"
                   "<layer name='r' resource='x' repeat='3' offset='2,4' randoffsetx='(1,3)' norandonzeroth='true'/>"
                   "<layer name='one' resource='x' offset='2,4' norandonzeroth='true' randoffsetx='(1,3)'/>"
                   "<layer name='path' repeat='2'/>"
                   "</layers></cellclass>"),
              "");
    const ByName d{cell("c")->layers};
    // Instance k of a repeat is offset by k times the offset, so r! sits at (2,4) and r!! at
    // (4,8); norandonzeroth gives the zeroth instance no offset and no random range.
    EXPECT_EQ(d.at("r")->offset, (engine::Vector2<float>{0, 0}));
    EXPECT_EQ(d.at("r")->randomOffsetX, (engine::RandomRange{0, 0}));
    EXPECT_EQ(d.at("r!")->offset, (engine::Vector2<float>{2, 4}));
    EXPECT_EQ(d.at("r!")->randomOffsetX, (engine::RandomRange{1, 3}));
    EXPECT_EQ(d.at("r!!")->offset, (engine::Vector2<float>{4, 8}));
    // Each later instance gets its view modes suffixed with as many exclamation marks as its own
    // name.
    EXPECT_EQ(d.at("r!")->viewModes, (SortedNames{"idle!"}));
    EXPECT_EQ(d.at("r!!")->viewModes, (SortedNames{"idle!!"}));
    // A layer without repeat keeps its offset and random range despite norandonzeroth.
    EXPECT_EQ(d.at("one")->offset, (engine::Vector2<float>{2, 4}));
    EXPECT_EQ(d.at("one")->randomOffsetX, (engine::RandomRange{1, 3}));
    // Only the first instance of a repeated "path" is the container, turning with snap.
    EXPECT_TRUE(d.at("path")->container);
    EXPECT_EQ(d.at("path")->type, CellImageLayerDesc::RotateSnap);
    EXPECT_EQ(d.at("path")->viewModes, (SortedNames{"__codecontrolled"}));
    EXPECT_EQ(d.count("path!"), 0u); // not a container and nothing to show
}

TEST_F(CellRecordsTest, LayerAttributesReadTheirDefaultsAndExactTexts) {
    ASSERT_EQ(read("<cellclass name='c'><layers>"
                   "<layer name='plain' resource='x'/>"
                   "<layer name='set' resource='x' onclick='animate' animmode='loop' smooth='all' "
                   "viewgroupcombine='and' rotspeed='180' scale='2' viewmodes='' viewgroups='Gold,not_silver'/>"
                   "<layer name='cased' resource='x' onclick='Rotate' animmode='LOOP' smooth='All'/>"
                   "<layer name='sparkle'/><layer name='reward'/>"
                   "</layers></cellclass>"),
              "");
    const ByName d{cell("c")->layers};
    const CellImageLayerDesc& plain = *d.at("plain");
    // A layer that names no view modes is shown in "__all"; an empty viewmodes attribute, as on
    // set, gives none.
    EXPECT_EQ(plain.viewModes, (SortedNames{"__all"}));
    EXPECT_EQ(plain.delay, -1.0f);
    EXPECT_EQ(plain.type, CellImageLayerDesc::Static);
    EXPECT_TRUE(plain.overlayFx);
    EXPECT_EQ(plain.screenShakePulseFalloff, 100000.0f);
    const CellImageLayerDesc& s = *d.at("set");
    EXPECT_EQ(s.type, CellImageLayerDesc::Animate);
    // Named texts become numbers: loop is animMode 2, all is smooth 1, and and is viewGroupCombine
    // 1; rotspeed is read in degrees, so 180 gives about pi radians.
    EXPECT_EQ(s.animMode, 2);
    EXPECT_EQ(s.smooth, 1);
    EXPECT_EQ(s.viewGroupCombine, 1);
    EXPECT_NEAR(s.rotationSpeed, 3.14159f, 1e-4f);
    // scale sets both the pulse magnitude and the start scale.
    EXPECT_EQ(s.scalePulseMagnitude, 2.0f);
    EXPECT_EQ(s.scalePulseStartScale, 2.0f);
    EXPECT_TRUE(s.viewModes.empty());
    // View group names are split on commas and lower-cased.
    EXPECT_EQ(s.viewGroups, (SortedNames{"gold", "not_silver"}));
    const CellImageLayerDesc& cased = *d.at("cased");
    // Values match only their exact lower-case texts, so Rotate, LOOP and All fall back to Static,
    // 0 and 0.
    EXPECT_EQ(cased.type, CellImageLayerDesc::Static);
    EXPECT_EQ(cased.animMode, 0);
    EXPECT_EQ(cased.smooth, 0);
    // sparkle and reward become containers with no resource, and sparkle turns freely instead of
    // snapping like path.
    EXPECT_TRUE(d.at("sparkle")->container);
    EXPECT_EQ(d.at("sparkle")->type, CellImageLayerDesc::Rotate);
    EXPECT_TRUE(d.at("reward")->container);
}

TEST_F(CellRecordsTest, TheClassReadsDefaultsInheritsAndKeepsItsOwnCloneSpawn) {
    ASSERT_EQ(read("<cellclass name='base' rotatespeed='3' clonespawn='other' gamestats='A,b' pathtags='x' "
                   "special='1'/>"),
              "");
    ASSERT_EQ(read("<cellclass name='d' baseclass='base' gamestats='' pathtags='Y,x' extra='2'/>"), "");
    ASSERT_EQ(read("<cellclass name='plain'/>"), "");
    const CellClass& plain = *cell("plain");
    // Without rotatespeed the class turns at 2 pi, and fastRotateSpeed defaults to 4 pi.
    EXPECT_FLOAT_EQ(plain.rotateSpeed, 2 * 3.14159265f);
    EXPECT_FLOAT_EQ(plain.fastRotateSpeed, 4 * 3.14159265f);
    // cloneSpawn defaults to the class's own name and is not inherited: d's is "d" even though its
    // base names other.
    EXPECT_EQ(plain.cloneSpawn, "plain");
    // explicitPathId defaults to the digits text of an invalid PathId.
    EXPECT_EQ(plain.explicitPathId, "invalid");
    EXPECT_EQ(plain.lifetime, (engine::RandomRange{63072000.0f, 63072000.0f}));
    const CellClass& base = *cell("base");
    EXPECT_EQ(base.rotateSpeed, 3.0f);
    EXPECT_FLOAT_EQ(base.fastRotateSpeed, 4 * 3.14159265f);
    EXPECT_EQ(base.gameStats, (std::set<std::string>{"a", "b"}));
    const CellClass& d = *cell("d");
    EXPECT_EQ(d.rotateSpeed, 3.0f);
    EXPECT_EQ(d.cloneSpawn, "d");
    // An empty gamestats clears the inherited set, while pathtags are lower-cased into a set.
    EXPECT_TRUE(d.gameStats.empty());
    EXPECT_EQ(d.pathTags, (std::set<std::string>{"x", "y"}));
    // Attributes the class does not read are kept in classAttributes, and the base's reach d.
    EXPECT_EQ(d.classAttributes.getString("special", ""), "1");
    EXPECT_EQ(d.classAttributes.getString("extra", ""), "2");
}

// Selects either the class's list or one energize colour's list, and gives the text describe must
// produce for it.
struct ItemsCase {
    const char* what;
    const char* body;
    const char* colour;   // null: the class's own random items
    const char* expected; // "name@cumulative ..." and "total=N"
};

// Trace of the first case: a adds 1, b brings the running weight to 3, the unnamed item and the 0
// and -1 weights are skipped, and c brings it to 6.
const ItemsCase kItemsCases[] = {
    {"weights accumulate; no name, 0 and negative weights add nothing",
     "<randomitems><item name='a' weight='1'/><item name='b' weight='2'/><item weight='5'/>"
     "<item name='z' weight='0'/><item name='n' weight='-1'/><item name='c' weight='3'/></randomitems>",
     nullptr, "a@1 b@3 c@6 total=6"},
    {"addrandomitems copies the class items read so far",
     "<randomitems><item name='a' weight='1'/></randomitems>"
     "<energizemap><energizeparms energizecolour='red'><addrandomitems><item name='r' weight='2'/>"
     "</addrandomitems></energizeparms></energizemap><randomitems><item name='late' weight='1'/></randomitems>",
     "red", "a@1 r@3 total=3"},
    {"a second entry of a colour replaces the first in full",
     "<energizemap><energizeparms energizecolour='red'><addrandomitems><item name='r' weight='2'/>"
     "</addrandomitems></energizeparms><energizeparms energizecolour='red'/></energizemap>",
     "red", "total=0"},
    {"items of an entry without colour fill the empty colour",
     "<energizemap><energizeparms><addrandomitems><item name='p' weight='4'/></addrandomitems>"
     "</energizeparms></energizemap>",
     "", "p@4 total=4"},
};

// Prints each item with its running weight through %g, so 1 prints as 1 rather than 1.000000, and
// ends with the total; an empty list gives just "total=0".
std::string describe(const WeightedItemList& list) {
    std::string text;
    for (const auto& [item, cumulative] : list.items) {
        char weight[32];
        std::snprintf(weight, sizeof weight, "%g", static_cast<double>(cumulative));
        text += item.name + "@" + weight + " ";
    }
    char total[32];
    std::snprintf(total, sizeof total, "%g", static_cast<double>(list.totalWeight));
    return text + "total=" + total;
}

TEST_F(CellRecordsTest, RandomItemsAccumulateWeightsPerClassAndPerColour) {
    for (const ItemsCase& c : kItemsCases) {
        SCOPED_TRACE(c.what);
        set = new DataSet("test", 0);
        ASSERT_EQ(read(std::string("<cellclass name='c'>") + c.body + "</cellclass>"), "");
        const CellClass& k = *cell("c");
        // A null colour checks the class's own list; otherwise the entry of that colour is used,
        // and the empty text names the entry without a colour.
        if (!c.colour) {
            EXPECT_EQ(describe(k.randomItems), c.expected);
            continue;
        }
        const CellEffectEntry* const entry = k.findEnergizeEntry(c.colour);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(describe(entry->randomItems), c.expected);
    }
}

TEST_F(CellRecordsTest, EnergizeEntriesTakeTheirRewardsAndThePathCellEntry) {
    ASSERT_EQ(read("<cellclass name='base'><energizemap><energizeparms energizecolour='blue' reward='old'/>"
                   "</energizemap></cellclass>"),
              "");
    ASSERT_EQ(read("<cellclass name='c' baseclass='base'><energizemap>"
                   "<energizeparms energizecolour='Red' reward='coin' explodefx='Boom,,pop' switchtoonpop='ash' k='v'/>"
                   "<energizeparms energizecolour='gold' reward='big' extrareward='bigger'/>"
                   "<energizeparms reward='pathpay'/>"
                   "</energizemap></cellclass>"),
              "");
    const CellClass& k = *cell("c");
    const CellEffectEntry& red = *k.findEnergizeEntry("Red");
    EXPECT_EQ(red.reward, "coin");
    // extraReward falls back to reward when it is not given.
    EXPECT_EQ(red.extraReward, "coin");
    // explodefx is split on commas and lower-cased, and its empty piece is dropped.
    EXPECT_EQ(red.explodeFx, (std::set<std::string>{"boom", "pop"}));
    EXPECT_EQ(red.switchToOnPop, "ash");
    // Attributes an entry does not read are kept in its attributes.
    EXPECT_EQ(red.attributes.getString("k", ""), "v");
    EXPECT_EQ(k.findEnergizeEntry("gold")->extraReward, "bigger");
    // The base's blue entry is inherited alongside the derived entries.
    EXPECT_EQ(k.findEnergizeEntry("blue")->reward, "old");
    // A crossed path cell pays from the entry of the empty colour.
    ASSERT_NE(k.findEnergizeEntry(""), nullptr);
    EXPECT_EQ(k.findEnergizeEntry("")->reward, "pathpay");
}

struct SoundCase {
    const char* what;
    const char* sounds;
    const char* name;
    const char* sound; // null: the name has no sound
    const char* error; // first line of the error, or empty
};

// In the first case the second click event replaces the first, so the one sound left under click
// is b.
const SoundCase kSoundCases[] = {
    {"the last event of a name remains",
     "<soundevent onevent='click' playsound='a'/><soundevent onevent='click' playsound='b' volume='0.5'/>", "click",
     "b", ""},
    {"a loop replaces an event of its name",
     "<soundevent onevent='spin' playsound='a'/><soundloop loopname='spin' sound='hum'/>", "spin", "hum", ""},
    {"an empty playsound is kept", "<soundevent onevent='quiet' playsound=''/>", "quiet", "", ""},
    {"an event without name", "<soundevent playsound='a'/>", "", nullptr, "NO NAME FOR SOUND EVENT!"},
    {"an event without playsound", "<soundevent onevent='x'/>", "", nullptr,
     "SOUND EVENT x HAS NO SOUNDNAME ASSOCIATED!"},
    {"a loop without name", "<soundloop sound='a'/>", "", nullptr, "NO NAME FOR SOUND LOOP!"},
    {"a loop with an empty sound", "<soundloop loopname='l' sound=''/>", "", nullptr,
     "SOUND LOOP l HAS NO SOUNDNAME ASSOCIATED!"},
};

TEST_F(CellRecordsTest, SoundEventsAndLoopsShareOneTable) {
    for (const SoundCase& c : kSoundCases) {
        SCOPED_TRACE(c.what);
        set = new DataSet("test", 0);
        // Only the first line of the report is compared; cases with no sound end after this check.
        const std::string error =
            firstLine(read(std::string("<cellclass name='c'><sounds>") + c.sounds + "</sounds></cellclass>"));
        EXPECT_EQ(error, c.error);
        if (!c.sound) {
            continue;
        }
        // findSounds returns the list for one name, which holds a single entry after any
        // replacement.
        const auto* const sounds = cell("c")->findSounds(c.name);
        ASSERT_NE(sounds, nullptr);
        ASSERT_EQ(sounds->size(), 1u);
        EXPECT_EQ(sounds->front()->sound, c.sound);
    }
}

// An item text and the first line of the error it must give; an empty text means the item loads.
struct CellErrorCase {
    const char* element;
    const char* error;
};

// Range checks report the value as written: fallaccel is a range, so (0, 5) is reported as 0 TO 5,
// and a single fallstartspeed of -1 becomes the range -1 TO -1.
const CellErrorCase kErrorCases[] = {
    {"<cellclass name='x' baseclass='none'/>", "COULD NOT LOAD REQUESTED ITEM \"cellclass / none\""},
    {"<cellclass name='x' rotatespeed='0'/>", "CELL CLASS x: rotatespeed 0 MUST BE ABOVE 0"},
    {"<cellclass name='x' fastrotatespeed='-1'/>", "CELL CLASS x: fastrotatespeed -1 MUST BE ABOVE 0"},
    {"<cellclass name='x' fallaccel='(0, 5)'/>", "CELL CLASS x: fallaccel 0 TO 5 MUST BE ABOVE 0"},
    {"<cellclass name='x' fallstartspeed='-1'/>", "CELL CLASS x: fallstartspeed -1 TO -1 MUST NOT BE BELOW 0"},
    {"<cellclass name='x'><layers><layer name='a' resource='r' repeat='65'/></layers></cellclass>",
     "CELL CLASS x: repeat 65 IS OUTSIDE 0..64"},
    {"<cellclass name='x'><layers><layer name='a' resource='r' repeat='-1'/></layers></cellclass>",
     "CELL CLASS x: repeat -1 IS OUTSIDE 0..64"},
    // A star glob's count has no bound, itself or through its base: its attack ends when the meter has no star left.
    {"<cellclass name='x' type='starglob' eatnumstars='101'/>", ""},
    {"<cellclass name='g' type='starglob'/><cellclass name='x' baseclass='g' eatnumstars='2000000000'/>"
     "<cellclass name='a' type='acidglob' eatnumstars='500'/>",
     ""},
    {"<cellreward name='x' baseclass='none'/>", "COULD NOT LOAD REQUESTED ITEM \"cellrewardclass / none\""},
    {"<cellrewardsequence name='x' sequence='a' preparetimestep='0'/>",
     "CELLREWARDSEQUENCE x: preparetimestep 0 MUST BE ABOVE 0"},
    {"<cellrewardsequence name='x' sequence='a' size='65'/>", "CELLREWARDSEQUENCE x: size 65 IS OUTSIDE 0..64"},
    {"<cellrewardsequence name='x' size='2'/>", "CELLREWARDSEQUENCE x: size 2 NEEDS A NON-EMPTY sequence"},
    {"<cellreward name='x'><layers><layer name='a' resource='r' repeat='99'/></layers></cellreward>",
     "CELLREWARD CLASS x: repeat 99 IS OUTSIDE 0..64"},
    {"<cellreward name='x'><giveactions><action action='popcoin' points='99999999999'/></giveactions></cellreward>",
     "CELLREWARD CLASS x: points 99999999999 IS OUTSIDE -1000000..1000000"},
    {"<cellreward name='x'><prepareactions><action action='popcoin' value='-1000001'/></prepareactions></cellreward>",
     "CELLREWARD CLASS x: value -1000001 IS OUTSIDE -1000000..1000000"},
    {"<cellreward name='x'><giveactions><action delay='1e30'/></giveactions></cellreward>",
     "CELLREWARD CLASS x: delay 1e30 IS OUTSIDE -600..600"},
    {"<cellrewardsequence name='x' sequence='a' preparetimestep='601'/>",
     "CELLREWARDSEQUENCE x: preparetimestep 601 IS ABOVE 600"},
    {"<cellrewardsequence name='x' sequence='a' actiontimestep='1e30'/>",
     "CELLREWARDSEQUENCE x: actiontimestep 1e30 IS OUTSIDE -600..600"},
    // Rewards that would make themselves without end.
    {"<cellrewardsequence name='x' sequence='a, x'/>", "REWARD CYCLE: x -> x"},
    {"<cellrewardrandom name='r'><reward name='a'/><reward name=' R '/></cellrewardrandom>", "REWARD CYCLE: r -> R"},
    {"<cellrewardrandom name='r'><reward name='s'/></cellrewardrandom>"
     "<cellrewardsequence name='t' sequence='coin'/><cellrewardsequence name='s' sequence='t, r'/>",
     "REWARD CYCLE: s -> r -> s"},
    {"<cellrewardsequence name='s' sequence='r'/><cellrewardsequence name='t' sequence='s'/>"
     "<cellrewardrandom name='r'><reward name='t'/></cellrewardrandom>",
     "REWARD CYCLE: r -> t -> s -> r"},
};

TEST_F(CellRecordsTest, BadValuesAreDataErrorsNamingTheItem) {
    for (const CellErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.element);
        // A new set per case keeps each case's items out of the next.
        set = new DataSet("test", 0);
        // Cycle traces: s lists t, which reaches only coin, and r, which picks s again, giving s
        // -> r -> s; the name ' R ' is trimmed and still matches r, so neither spacing nor case
        // hides the cycle.
        EXPECT_EQ(firstLine(read(c.element)), c.error);
    }
    // With the look-up's own report silenced, the class names the missing base itself.
    const ErrorSuppressionScope silenced;
    EXPECT_EQ(firstLine(read("<cellclass name='y' baseclass='none'/>")), "CELL CLASS y CANNOT FIND BASE CLASS none");
    EXPECT_EQ(firstLine(read("<cellreward name='y' baseclass='none'/>")),
              "CELLREWARD CLASS y CANNOT FIND BASE CLASS none");
}

TEST_F(CellRecordsTest, RewardsInheritAllButTheScoreEventAndAddTheirSounds) {
    ASSERT_EQ(
        read("<cellreward name='base' scoreevent='pts' givesounds='A' preparesounds='p' gamestats='s'>"
             "<layers><layer name='reward' resource='r' smooth='all'/><layer name='glow' container='true'/></layers>"
             "<giveactions><action delay='0.5' action='popcoin' points='3'/>"
             "<action delay='0.5' action='star'/><action delay='2'/></giveactions>"
             "</cellreward>"),
        "");
    ASSERT_EQ(read("<cellreward name='d' baseclass='base' givesounds='b' gamestats='a'/>"
                   "<cellreward name='keep' baseclass='base' givesounds='' clearstats='false' gamestats='a'/>"),
              "");
    const CellRewardClass& base = *reward("base");
    const ByName baseLayers{base.layers};
    // With a resource the reward layer is an ordinary layer, not a container like the bare glow.
    EXPECT_FALSE(baseLayers.at("reward")->container);
    EXPECT_EQ(baseLayers.at("reward")->smooth, 0); // reward layers are never smoothed
    EXPECT_TRUE(baseLayers.at("glow")->container);
    // The delay-2 action names no action, so its delay is listed but nothing is stored under it.
    EXPECT_EQ(base.giveDelays, (std::set<float>{0.5f, 2.0f}));
    ASSERT_EQ(base.giveActions.at(0.5f).size(), 2u);
    EXPECT_EQ(base.giveActions.count(2.0f), 0u);
    // Actions of one delay keep the order of the file.
    std::vector<std::string> points;
    for (const auto& action : base.giveActions.at(0.5f)) {
        points.push_back(action->action + ":" + action->parameters.getString("points", "-"));
    }
    EXPECT_EQ(points, (std::vector<std::string>{"popcoin:3", "star:-"}));
    const CellRewardClass& d = *reward("d");
    // scoreEvent is the one value d does not take from its base.
    EXPECT_EQ(d.scoreEvent, "");
    // givesounds add to the inherited ones after lower-casing, so A and b give a and b;
    // preparesounds come from the base unchanged.
    EXPECT_EQ(d.giveSounds, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(d.prepareSounds, (std::set<std::string>{"p"}));
    // By default gamestats replace the base's; with clearstats false, keep adds a to the inherited
    // s, and its empty givesounds leaves the inherited a.
    EXPECT_EQ(d.gameStats, (std::set<std::string>{"a"}));
    // Layers and delays come from the base unchanged.
    EXPECT_EQ(d.layers.size(), 2u);
    EXPECT_EQ(d.giveDelays.size(), 2u);
    const CellRewardClass& keep = *reward("keep");
    EXPECT_EQ(keep.giveSounds, (std::set<std::string>{"a"}));
    EXPECT_EQ(keep.gameStats, (std::set<std::string>{"a", "s"}));
}

TEST_F(CellRecordsTest, RewardNamesThatReachNoCycleLoad) {
    // A plain reward shadows a sequence of its name; two ways to one sequence close no cycle.
    EXPECT_EQ(read("<cellreward name='s'/><cellrewardsequence name='s' sequence='s'/>"
                   "<cellrewardsequence name='leaf' sequence='s'/>"
                   "<cellrewardsequence name='left' sequence='leaf'/>"
                   "<cellrewardrandom name='top'><reward name='left'/><reward name='leaf'/></cellrewardrandom>"
                   "<cellrewardsequence name='again' sequence='top, left, top'/>"),
              "");
    // again exists only if the whole file loaded; it lists top twice, and that repeat does not
    // count as a cycle.
    EXPECT_NE(item<CellRewardSequenceClass>("cellrewardsequenceclass / again"), nullptr);
}

TEST_F(CellRecordsTest, SequencesAndRandomRewardsReadTheirNames) {
    ASSERT_EQ(read("<cellrewardsequence name='two' sequence='A, b'/>"
                   "<cellrewardsequence name='five' sequence='a,b' size='5' stepoffsetx='(1,2)'/>"
                   "<cellrewardsequence name='none'/>"
                   "<cellrewardrandom name='pick'><reward name='x' weight='1'/><reward name='y' weight='3'/>"
                   "<reward name='z'/><reward weight='9'/><reward name='neg' weight='-2'/></cellrewardrandom>"),
              "");
    const auto* const two = item<CellRewardSequenceClass>("cellrewardsequenceclass / two");
    // Names are lower-cased and split at commas, keeping the space before b; size defaults to the
    // number of names, here 2.
    EXPECT_EQ(two->sequence, (std::vector<std::string>{"a", " b"}));
    EXPECT_EQ(two->size, 2);
    const auto* const five = item<CellRewardSequenceClass>("cellrewardsequenceclass / five");
    EXPECT_EQ(five->size, 5);
    std::string run;
    for (int i = 0; i < five->size; ++i) {
        run += five->rewardAt(i);
    }
    // rewardAt cycles through the names, so a size of 5 over a and b gives a, b, a, b, a.
    EXPECT_EQ(run, "ababa");
    EXPECT_EQ(five->stepOffsetX, (engine::RandomRange{1, 2}));
    // An empty sequence yields the empty name.
    EXPECT_EQ(item<CellRewardSequenceClass>("cellrewardsequenceclass / none")->rewardAt(0), "");
    const auto* const pick = item<CellRewardRandomClass>("cellrewardrandomclass / pick");
    // The unnamed choice and the one weighted -2 are dropped, leaving x, y and z.
    ASSERT_EQ(pick->choices.size(), 3u);
    EXPECT_EQ(pick->choices.entries()[1].cumulativeWeight, 4.0f);
    // Cumulative weights: x is 1, y brings it to 1 + 3 = 4, and z without a weight adds 1 for 5,
    // which is also the total.
    EXPECT_EQ(pick->choices.entries()[2].cumulativeWeight, 5.0f);
    EXPECT_EQ(pick->choices.total(), 5.0f);
}

} // namespace
