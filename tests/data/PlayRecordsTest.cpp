// The records around the board during play: scoring events, the HUD and its instruments, the
// path-length meter, the commenting character and the bonus level, read from their elements.
#include "data/DataSet.h"
#include "data/ErrorSuppressionStack.h"
#include "data/RecordFields.h"
#include "data/classes/BonusLevelClasses.h"
#include "data/classes/CharacterClasses.h"
#include "data/classes/HudInstrumentClassLoaders.h"
#include "data/classes/HudInstrumentClasses.h"
#include "engine/Ref.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

using datatest::fieldsOf;
using datatest::firstLine;

// `read` swaps in a new set before each read, so the keys found afterwards come only from that
// read.
class PlayRecordsTest : public datatest::RecordFileTest {
protected:
    // Reads the items into a fresh set as one data-set file; the error text or empty.
    std::string read(const std::string& items) {
        // The new set replaces the one from any earlier read.
        set = new DataSet("test", 0);
        return readItems(items, "items.xml");
    }
};

// One row: an element with only its required attributes, the key its record is stored under, and
// the full fieldsOf text expected for it.
struct PlayDefaultCase {
    const char* element;
    const char* key;
    const char* fields;
};

// Keys are the class prefix and the lower-cased name, and the prefix need not match the element:
// scoringevent is stored as velmarisscoringeventclass and bonuslevelsequence as
// bonuslevelthingysequenceclass. countInterval prints 0.1f as 0.100000001.
const PlayDefaultCase kPlayDefaults[] = {
    {"<scoringevent name='X'/>", "velmarisscoringeventclass / x",
     "randomOffsetBounds = 0, 0, 0, 0\noffset = 0, 0\npoints = 0\nmessages:\nsubEvents:\nsounds:\neffects:\n"
     "splats:\ncoins:\nstars:\ninstantPoints = false\n"},
    {"<hudclass name='X' layoutfile='hud.xml'/>", "velmarishudclass / x",
     "layoutFile = \"hud.xml\"\npointCountSpeed = 100\ncoinScaleClass = \"std\"\ngameTimerClass = \"std\"\n"
     "continueSplat = \"\"\njackpotSplat = \"\"\nscoreMultScoreEventAttach = \"\"\n"
     "scoreMultScoreboardGrillAttach = \"\"\nscoreMultCrownAttach = \"\"\nscoreEventsOnScoreMult = \"\"\n"
     "scoreEventsOnScoreNormal = \"\"\nscoreEventsOnScoreMultReenable = \"\"\n"
     "scoreEventsOnScoreNormalUnenable = \"\"\nfadeTime = 1\n"},
    {"<clickfrenzymeter name='X'/>", "clickfrenzymeterclass / x",
     "layout = \"\"\nstarCount = 10\nstarsToActivate = 3\nfrenzyTimePerStar = 1\nfrenzySittingStarImage = \"\"\n"
     "frenzyStarSlotImage = \"\"\nsittingStarImage = \"\"\nthrowStarImage = \"\"\nthrowStarSound = \"\"\n"
     "throwStarBounceCount = 2\nthrowStarBounceFalloff = 1\nthrowStarSpeedMult = 1\nstarSlotImage = \"\"\n"
     "starEffect = \"\"\nstarBounceSound = \"\"\nstarFillSound = \"\"\nstarFillEffect = \"\"\n"
     "frenzyStartSounds = []\nfrenzyEndSounds = []\nstarScoreEvent = \"\"\noverflowStarScoreEvent = \"\"\n"
     "cellClickScoreEvent = \"\"\ncellClickScoreEventMeterFull = \"\"\nfrenzyStartSplat = \"\"\ntooltip = \"\"\n"
     "eventOnActive = \"\"\neventOnReady = \"\"\ncountdownStarEvent = \"\"\nacidEffect = \"\"\n"
     "acidFillSound = \"\"\nacidFillEffect = \"\"\nthrowAcidImage = \"\"\nthrowAcidSound = \"\"\nmusic = \"\"\n"},
    {"<coinscale name='X'/>", "coinscaleclass / x",
     "layout = \"\"\ntrayGroup = \"\"\ntrayLowerBound = \"\"\ncoinsTextItem = \"\"\ncoinLandSound = \"\"\n"
     "accel = 500\ntrayWeight = 1\nspringConstantMult = 5\nacidTimePerCoin = 0.5\nacidLandSound = \"\"\n"
     "acidEatSound = \"\"\nacidChompSound = \"\"\nacidOnCoinsImage = \"\"\nacidEffect = \"\"\n"
     "acidThrowEffect = \"\"\nacidCoinsEaten = 4\ntooltip = \"\"\ntooltipCoinCount = 0\nstacks:\n"},
    {"<gametimer name='X'/>", "gametimerclass / x",
     "segments:\nlayout = \"\"\nwarningTime = 30\ncountdownEvent = \"\"\nsuperWarningTime = 10\n"
     "superCountdownEvent = \"\"\ncountdownOffset = 0, 0\nclipBounds = -1000, -1000, 1000, 1000\n"},
    {"<pathlengthmeterclass name='X'/>", "pathlengthmeterclass / x",
     "pointsPerOverflow = 10\nbackgroundImage = \"\"\ntiers:\npulseSize = 1\npulseReturnRate = 5\n"
     "pulseMinSpeed = 0.5\nscoreAttachOffset = 100, 30\nmaxEvent = \"\"\nsirenSongMult = 5\n"},
    {"<midasdudeclass name='X'/>", "midasdudeclass / x",
     "events:\nstates:\nquoteTime = 1\nquoteSound = \"\"\nquoteLayout = \"\"\nquoteGroupName = \"\"\n"
     "quoteTextAttach = \"\"\nimageAttach = \"defaultmidaslayoutelementattach\"\nanimationAttach = \"midasanim\"\n"
     "bubbleLeftImage = \"quotebubbleleft\"\nbubbleRightImage = \"quotebubbleright\"\n"
     "bubbleFillerImage = \"quotebubblefiller\"\nbubbleAttach = \"midasquotebubbleattach\"\n"
     "bubbleEffectImage = \"\"\ntextYOffset = 0\nportraitElement = \"midasportraitleft\"\nvisualElements = []\n"
     "defaultPitchRange = 1 to 1\ndefaultVolumeRange = 1 to 1\neffectAttach = \"\"\nsleepTime = 5\n"
     "statePriority = []\n"},
    {"<bonuslevel name='X'/>", "bonuslevelclass / x",
     "levelLayout = \"\"\ntitleText1 = \"\"\ntitleText2 = \"\"\nlevelIntro = \"\"\nbuildingTier = \"\"\n"
     "thingySequence = \"\"\nmusic = \"\"\nthingiesNeeded = 30\nreadySetGoTime = 1\nreadyAttach = \"\"\n"
     "setAttach = \"\"\ngoAttach = \"\"\nstatusTime = 1\nperfectSound = \"\"\ncongratsAttach = \"\"\n"
     "failSound = \"\"\nfailAttach = \"\"\nfailOutro = \"\"\nsucceedOutro = \"\"\ntitleTextAttach1 = \"\"\n"
     "titleTextAttach2 = \"\"\ntitleImage = \"\"\ntitleImageAttach = \"\"\npotAttach = \"\"\n"
     "clickedTextAttach = \"\"\nsequenceTimeMult = 1\n"
     "potEffect = \"bonusFx\"\nnastyPotEffect = \"bonusFx\"\nthingyImage = \"\"\ngoldThingyImage = \"\"\n"
     "countEffect = \"\"\nthingiesLeftImageAttach = \"\"\nthingiesLeftGroup = \"\"\nthingiesLeftTextItem = \"\"\n"
     "fadeTime = 1\npresentSounds = []\ncompleteSounds = []\nmusicDelay = 0\nclickScoreEvent = \"\"\n"
     "perfectScoreEvent = \"\"\ncountScoreEvent = \"\"\ncountInterval = 0.100000001\nclickBounds = 0, 0, 0, 0\n"},
    {"<bonuslevelsequence name='X'/>", "bonuslevelthingysequenceclass / x", "thingyKinds:\nevents:\n"},
};

TEST_F(PlayRecordsTest, AnElementWithOnlyItsRequiredAttributesGivesTheDefaultRecord) {
    for (const PlayDefaultCase& row : kPlayDefaults) {
        SCOPED_TRACE(row.element);
        ASSERT_EQ(read(row.element), "");
        IBaseDataItem* const record = set->findItem(row.key);
        ASSERT_NE(record, nullptr);
        // The whole field text is compared, so a field added to, renamed in or reordered in a
        // record changes its row here.
        EXPECT_EQ(fieldsOf(record), row.fields);
    }
}

// One row: a label for the trace, the items read, and the first line of the error they must give.
struct PlayErrorCase {
    const char* what;
    const char* items;
    // The first line of the error.
    const char* error;
};

// Names are matched trimmed and in any case (' E ' reaches e), and a delay of -1 counts as delay 0
// for cycles. A compartment size of 2000000000 is reported by its own range, 1..10000, before any
// product with maxcompartments. Children of a record's root element are checked against CURRENTTAG
// __root.
const PlayErrorCase kPlayErrors[] = {
    {"a coin of value 0", "<scoringevent name='e'><coin anim='coin' value='0'/></scoringevent>",
     "NEED ANIM AND POSITIVE VALUE FOR COINS IN SCORING EVENTS!"},
    {"a coin without animation", "<scoringevent name='e'><coin value='3'/></scoringevent>",
     "NEED ANIM AND POSITIVE VALUE FOR COINS IN SCORING EVENTS!"},
    {"a scoring event's element inside another", "<scoringevent name='e'><fx name='a'><sound name='b'/></fx>",
     "COULD NOT FIND OPENTAG HANDLER FOR NEWTAG sound AND CURRENTTAG fx while loading "
     "velmarisscoringeventclass / e"},
    {"a coin worth more than any count", "<scoringevent name='e'><coin anim='a' value='1000001'/></scoringevent>",
     "SCORING EVENT e: COIN value 1000001 IS OUTSIDE 1..1000000"},
    {"a scoring event that fires itself at once", "<scoringevent name='e'><subevent name=' E '/></scoringevent>",
     "SCORING EVENT CYCLE AT DELAY 0: e -> E"},
    {"a zero-delay cycle closed by the second event of a list",
     "<scoringevent name='a'><subevent name='b' delay='-1'/></scoringevent>"
     "<scoringevent name='b'><subevent name='x,a'/></scoringevent>",
     "SCORING EVENT CYCLE AT DELAY 0: b -> a -> b"},
    {"a HUD without layout file", "<hudclass name='h' layoutfile=''/>", "HUDs need a \"layoutfile\"!!"},
    {"a HUD child", "<hudclass name='h' layoutfile='l'><x/></hudclass>",
     "COULD NOT FIND OPENTAG HANDLER FOR NEWTAG x AND CURRENTTAG __root while loading velmarishudclass / h"},
    {"a first stack without layout attach", "<coinscale name='c'><stack/></coinscale>",
     "NEED LAYOUT ATTACH FOR COIN SCALE STACK!"},
    {"a compartment size of 0", "<coinscale name='c'><stack layoutattach='a' compartmentsize='0'/></coinscale>",
     "COIN SCALE CLASS c STACK: compartmentsize 0 IS OUTSIDE 1..10000"},
    {"a negative compartment count", "<coinscale name='c'><stack layoutattach='a' maxcompartments='-2'/></coinscale>",
     "COIN SCALE CLASS c STACK: maxcompartments -2 IS OUTSIDE 1..10000"},
    {"a capacity past any int",
     "<coinscale name='c'><stack layoutattach='a' compartmentsize='2000000000' maxcompartments='2'/></coinscale>",
     "COIN SCALE CLASS c STACK: compartmentsize 2000000000 IS OUTSIDE 1..10000"},
    {"a base that is not there (silenced look-up)", "<coinscale name='c' baseclass='gone'/>",
     "COIN SCALE CLASS c CANNOT FIND BASE CLASS gone"},
    {"a level in the meter itself", "<pathlengthmeterclass name='p'><level/></pathlengthmeterclass>",
     "COULD NOT FIND OPENTAG HANDLER FOR NEWTAG level AND CURRENTTAG __root while loading "
     "pathlengthmeterclass / p"},
    {"a visual with an empty layout element",
     "<midasdudeclass name='d'><state name='s'><visuals><visual layoutelement=''/></visuals></state>",
     "VISUAL HAS EMPTY LAYOUT ELEMENT!"},
    {"an empty default layout element",
     "<midasdudeclass name='d' midasanimattach=''><event name='e' anim='wave'/></midasdudeclass>",
     "VISUAL HAS EMPTY LAYOUT ELEMENT!"},
    {"a quote outside quotes", "<midasdudeclass name='d'><state name='s'><quote string='q'/></state>",
     "COULD NOT FIND OPENTAG HANDLER FOR NEWTAG quote AND CURRENTTAG state while loading midasdudeclass / d"},
    {"a state inside a state", "<midasdudeclass name='d'><state name='s'><state name='t'/></state>",
     "COULD NOT FIND OPENTAG HANDLER FOR NEWTAG state AND CURRENTTAG state while loading midasdudeclass / d"},
    {"a bonus level that needs more than can be counted", "<bonuslevel name='b' thingiesneeded='100'/>",
     "BONUS LEVEL b: thingiesneeded 100 IS OUTSIDE 0..99"},
    {"a bonus level child", "<bonuslevel name='b'><thingydef/></bonuslevel>",
     "COULD NOT FIND OPENTAG HANDLER FOR NEWTAG thingydef AND CURRENTTAG __root while loading bonuslevelclass / b"},
};

// The suppression scope lives for one row's read only, and only the first line of the returned
// error is compared.
TEST_F(PlayRecordsTest, BadElementsStopTheLoadWithTheirMessage) {
    for (const PlayErrorCase& row : kPlayErrors) {
        SCOPED_TRACE(row.what);
        const ErrorSuppressionScope silence;
        EXPECT_EQ(firstLine(read(row.items)), row.error);
    }
}

// Both items read without error: a self-reference with delay 0.5 is allowed, and top reaches leaf
// both straight and through left, with left named twice, yet no cycle is reported.
TEST_F(PlayRecordsTest, ScoringEventsReachThemselvesOnlyAfterADelay) {
    // A delayed self-reference, and two paths to one event that close no cycle.
    EXPECT_EQ(read("<scoringevent name='again'><subevent name='again' delay='0.5'/></scoringevent>"
                   "<scoringevent name='leaf'/>"
                   "<scoringevent name='left'><subevent name='leaf'/></scoringevent>"
                   "<scoringevent name='top'><subevent name='left,leaf'/><subevent name='left'/></scoringevent>"),
              "");
    // Finding 'top' shows the load ran past every event.
    EXPECT_NE(item<VelmarisScoringEventClass>("velmarisscoringeventclass / top"), nullptr);
}

// Each list keeps its list attribute's names first, lower-cased and with empty names dropped
// (Ding,,dong gives ding and dong). Then come its elements in document order, names kept as
// written (Chime, Smoke, Pop, Next). Elements without a name (<sound/>, message='', the fx with
// only a killevent) add nothing. A message is trimmed and lower-cased.
TEST_F(PlayRecordsTest, ScoringEventEntriesKeepListsFirstThenElementsInDocumentOrder) {
    ASSERT_EQ(read("<scoringevent name='e' sounds='Ding,,dong' fx='Spark' splats='Big' points='5'"
                   " randoffsetbounds='-1, -2, 3, 4' offset='7, 8' instantpoints='true'>"
                   "<sound name='Chime' delay='0.5'/><sound/>"
                   "<msgdispatch message='  Level_Done ' delay='2'/><msgdispatch message=''/>"
                   "<fx name='Smoke' offset='1, 2' killevent='after'/><fx killevent='dropped'/>"
                   "<splat name='Pop' overridelifetime='3' killevent='k'/>"
                   "<subevent name='Next' offset='4, 5' delay='1'/>"
                   "<coin anim='gold' value='2' offs='1, 1' randoffsradius='6' startscale='0.5' coinfx='glint'"
                   " delay='0.25'/><star velocity='50' delay='0.75'/>"
                   "</scoringevent>"),
              "");
    auto* const event = item<VelmarisScoringEventClass>("velmarisscoringeventclass / e");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(fieldsOf(event),
              "randomOffsetBounds = -1, -2, 3, 4\noffset = 7, 8\npoints = 5\n"
              "messages:\n  entry:\n    overrideLifetime = 0\n    killEvent = \"\"\n    offset = 0, 0\n"
              "    name = \"level_done\"\n    delay = 2\n"
              "subEvents:\n  entry:\n    overrideLifetime = 0\n    killEvent = \"\"\n    offset = 4, 5\n"
              "    name = \"Next\"\n    delay = 1\n"
              "sounds:\n  entry:\n    overrideLifetime = 0\n    killEvent = \"\"\n    offset = 0, 0\n"
              "    name = \"ding\"\n    delay = 0\n  entry:\n    overrideLifetime = 0\n    killEvent = \"\"\n"
              "    offset = 0, 0\n    name = \"dong\"\n    delay = 0\n  entry:\n    overrideLifetime = 0\n"
              "    killEvent = \"\"\n    offset = 0, 0\n    name = \"Chime\"\n    delay = 0.5\n"
              "effects:\n  entry:\n    overrideLifetime = 0\n    killEvent = \"\"\n    offset = 0, 0\n"
              "    name = \"spark\"\n    delay = 0\n  entry:\n    overrideLifetime = 0\n    killEvent = \"after\"\n"
              "    offset = 1, 2\n    name = \"Smoke\"\n    delay = 0\n"
              "splats:\n  entry:\n    overrideLifetime = 0\n    killEvent = \"\"\n    offset = 0, 0\n"
              "    name = \"big\"\n    delay = 0\n  entry:\n    overrideLifetime = 3\n    killEvent = \"k\"\n"
              "    offset = 0, 0\n    name = \"Pop\"\n    delay = 0\n"
              "coins:\n  coin:\n    animation = \"gold\"\n    value = 2\n    startScale = 0.5\n"
              "    randomOffsetRadius = 6\n    offset = 1, 1\n    coinEffect = \"glint\"\n    delay = 0.25\n"
              "stars:\n  star:\n    startScale = 1\n    randomOffsetRadius = 0\n    offset = 0, 0\n    delay = 0.75\n"
              "    velocity = 50\ninstantPoints = true\n");

    // The amount: the caller's value when above 0, else the points, times the multiplier taken as
    // at least 1, cut to an integer.
    struct AmountCase {
        // The value the caller passes.
        int value;
        // The multiplier the caller passes.
        float multiplier;
        // The amount getAmount must return.
        int amount;
    };
    // Traced: 0 uses points 5, and 0.5 rises to 1, giving 5. 5 * 2.5 is 12.5, cut to 12. 7 is used
    // as given. -3 is not above 0, so 5 * 2 gives 10. 1e9 * 1e10 is far past int, and the result
    // stops at 2147483647.
    for (const AmountCase& row : {AmountCase{0, 0.5f, 5}, AmountCase{0, 2.5f, 12}, AmountCase{7, 1.0f, 7},
                                  AmountCase{-3, 2.0f, 10}, AmountCase{1000000000, 1e10f, 2147483647}}) {
        EXPECT_EQ(event->getAmount(row.value, row.multiplier), row.amount) << row.value << " x " << row.multiplier;
    }
}

TEST_F(PlayRecordsTest, HudAndMeterAttributesReadAsWritten) {
    // For gametimerclass an empty value is kept, not replaced by the default "std".
    ASSERT_EQ(read("<hudclass name='h' layoutfile='hud.xml' gametimerclass='' coinscaleclass='Heavy'/>"
                   "<clickfrenzymeter name='a' throwstarnumbounces='0' numstars='1' minstarstoactivate='0'"
                   " clickfrenzystartsounds='Horn,,horn,Bell' clickfrenzyendsounds=''/>"
                   "<clickfrenzymeter name='b' throwstarnumbounces='-1' numstars='10' minstarstoactivate='10'/>"
                   // No range applies: the meter makes of these what its layout and its flights allow.
                   "<clickfrenzymeter name='c' throwstarnumbounces='-2' numstars='0' minstarstoactivate='5'/>"
                   "<clickfrenzymeter name='d' throwstarnumbounces='1e9' numstars='150' minstarstoactivate='200'/>"),
              "");
    auto* const hud = item<VelmarisHUDClass>("velmarishudclass / h");
    ASSERT_NE(hud, nullptr);
    // An empty timer class stays empty: the HUD then has no timer.
    EXPECT_EQ(hud->gameTimerClass, "");
    EXPECT_EQ(hud->coinScaleClass, "Heavy");
    auto* const a = item<ClickFrenzyMeterClass>("clickfrenzymeterclass / a");
    auto* const b = item<ClickFrenzyMeterClass>("clickfrenzymeterclass / b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // throwStarBounceCount is the written bounce count plus 1: 0 gives 1, -1 gives 0 and -2 gives
    // -1.
    EXPECT_EQ(a->throwStarBounceCount, 1.0f);
    EXPECT_EQ(b->throwStarBounceCount, 0.0f);
    // Sound lists are lower-cased into a set, so Horn and horn become one entry and the empty name
    // is dropped.
    EXPECT_EQ(a->frenzyStartSounds, (std::set<std::string>{"bell", "horn"}));
    EXPECT_TRUE(a->frenzyEndSounds.empty());
    EXPECT_EQ(a->starCount, 1);
    EXPECT_EQ(b->starsToActivate, 10);
    auto* const c = item<ClickFrenzyMeterClass>("clickfrenzymeterclass / c");
    auto* const d = item<ClickFrenzyMeterClass>("clickfrenzymeterclass / d");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(c->throwStarBounceCount, -1.0f);
    EXPECT_EQ(c->starCount, 0);
    EXPECT_EQ(c->starsToActivate, 5);
    // In float, 1e9f + 1.0f rounds back to 1e9f, so this checks that the large count is read as
    // written.
    EXPECT_EQ(d->throwStarBounceCount, 1e9f + 1.0f);
    EXPECT_EQ(d->starCount, 150);
    // starsToActivate above starCount is kept; no check ties them.
    EXPECT_EQ(d->starsToActivate, 200);
}

// One row: a label for the trace, the coin-scale items read, and the stacks expected in the class
// named c.
struct StackCase {
    const char* what;
    const char* items;
    // compartment size, capacity, item height, layout attach, min goal coins of each stack of "c".
    const char* stacks;
};

// Each stack as "size capacity height attach minGoalCoins;", in stack order.
std::string stacksOf(const CoinScaleClass& scale) {
    std::string text;
    for (const CoinScaleStackClass& stack : scale.stacks) {
        text += std::to_string(stack.compartmentSize) + " " + std::to_string(stack.capacity) + " " +
                std::to_string(stack.itemHeight) + " " + stack.layoutAttach + " " +
                std::to_string(stack.minGoalCoinsToUse) + ";";
    }
    return text;
}

// Capacity is compartment size times maxcompartments: 1 * 10 gives 10, 3 * 4 gives 12, 3 * 2 gives
// 6 and 2 * 10 gives 20. With clearstacks, the first own stack starts from the first-stack
// defaults, 1 10 5, rather than from the base's last.
const StackCase kStacks[] = {
    {"the first stack's defaults", "<coinscale name='c'><stack layoutattach='a'/></coinscale>", "1 10 5 a 0;"},
    {"later stacks take every value but the attach from the last",
     "<coinscale name='c'><stack layoutattach='a' compartmentsize='3' maxcompartments='4' itemheight='7'"
     " mingoalcoinstouse='20'/><stack layoutattach='b'/><stack layoutattach='c' maxcompartments='2'/></coinscale>",
     "3 12 7 a 20;3 12 7 b 20;3 6 7 c 20;"},
    {"a derived class adds its stacks after the inherited ones, the first taking the base's last",
     "<coinscale name='base' layout='l' trayweight='3'><stack layoutattach='a' compartmentsize='2'/></coinscale>"
     "<coinscale name='c' baseclass='base' accel='9'><stack layoutattach='b'/></coinscale>",
     "2 20 5 a 0;2 20 5 b 0;"},
    {"clearstacks leaves only the class's own stacks",
     "<coinscale name='base'><stack layoutattach='a' compartmentsize='2'/></coinscale>"
     "<coinscale name='c' baseclass='base' clearstacks='true'><stack layoutattach='b'/></coinscale>",
     "1 10 5 b 0;"},
};

TEST_F(PlayRecordsTest, CoinScaleStacksInheritFromTheStackBefore) {
    for (const StackCase& row : kStacks) {
        SCOPED_TRACE(row.what);
        // Each row is read into a new set, so the base of one row never reaches another.
        ASSERT_EQ(read(row.items), "");
        auto* const scale = item<CoinScaleClass>("coinscaleclass / c");
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(stacksOf(*scale), row.stacks);
    }
    // The derived class keeps its base's values that it does not give again; "acidFx" is found in
    // any letter case, and the base is left as it was.
    ASSERT_EQ(read("<coinscale name='base' layout='l' trayweight='3' AcidFX='burn' acideatcoins='6'/>"
                   "<coinscale name='c' baseclass='base' accel='9' acidfx='sizzle'/>"),
              "");
    auto* const derived = item<CoinScaleClass>("coinscaleclass / c");
    auto* const base = item<CoinScaleClass>("coinscaleclass / base");
    ASSERT_NE(derived, nullptr);
    ASSERT_NE(base, nullptr);
    // layout, trayweight and acideatcoins come from the base.
    EXPECT_EQ(derived->layout, "l");
    EXPECT_EQ(derived->trayWeight, 3.0f);
    EXPECT_EQ(derived->acidCoinsEaten, 6);
    EXPECT_EQ(derived->accel, 9.0f);
    // accel and acidfx are the class's own.
    EXPECT_EQ(derived->acidEffect, "sizzle");
    EXPECT_EQ(base->acidEffect, "burn");
    // The base keeps its default accel of 500, untouched by the derived class's 9.
    EXPECT_EQ(base->accel, 500.0f);
}

TEST_F(PlayRecordsTest, TimerSegmentsAreOrderedByTimeFractionAndTheFirstOfEqualOnesStays) {
    // Resets the count used for segments without timealpha, so the defaults checked below start
    // from a known value.
    GameTimerClassLoader::resetSegmentCounter();
    ASSERT_EQ(read("<gametimer name='t'>"
                   "<segment timealpha='0.75' timerface='late'/><segment timealpha='0.25' rotationmark='90'"
                   " rotatecomponents='Ray,ray,Sun' sounds='Tick'/><segment timealpha='0.5' timerface='first'/>"
                   "<segment timealpha='0.5' timerface='second'/>"
                   "</gametimer>"
                   "<gametimer name='u'><segment/><segment/></gametimer>"),
              "");
    auto* const timer = item<GameTimerClass>("gametimerclass / t");
    ASSERT_NE(timer, nullptr);
    std::vector<std::string> order;
    for (const GameTimerSegmentDef& segment : timer->segments) {
        order.push_back(std::to_string(segment.timeFraction).substr(0, 4) + " " + segment.timerFace);
    }
    // Segments are sorted by time fraction. The second segment at 0.5 is dropped and the first
    // keeps its place. to_string gives 0.250000, cut to its first four characters.
    EXPECT_EQ(order, (std::vector<std::string>{"0.25 ", "0.50 first", "0.75 late"}));
    const GameTimerSegmentDef& quarter = *timer->segments.begin();
    // rotationmark 90 is taken as degrees: 90 * pi / 180 is pi/2 as a float.
    EXPECT_FLOAT_EQ(quarter.targetAngle, 1.57079637f);
    // Component names are lower-cased, and Ray and ray merge.
    EXPECT_EQ(quarter.rotatingComponents, (std::set<std::string>{"ray", "sun"}));
    EXPECT_EQ(quarter.sounds, std::set<std::string>{"tick"});

    // The default counts on from the first timer's four segments into the second timer.
    auto* const second = item<GameTimerClass>("gametimerclass / u");
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->segments.size(), 2u);
    // Each segment read moves the count on by 10, including those with timealpha and the dropped
    // duplicate. After a reset (10), t's four segments took 10, 20, 30 and 40, so u's two get 50
    // and 60.
    EXPECT_EQ(second->segments.begin()->timeFraction, 50.0f);
    // With no rotationmark, the angle is the time fraction taken as degrees.
    EXPECT_FLOAT_EQ(second->segments.begin()->targetAngle, 50.0f * 3.14159265f / 180.0f);
    EXPECT_EQ(second->segments.rbegin()->timeFraction, 60.0f);

    // Started again, the counter gives the first segment 10 whatever ran before.
    GameTimerClassLoader::resetSegmentCounter();
    ASSERT_EQ(read("<gametimer name='v'><segment/></gametimer>"), "");
    EXPECT_EQ(item<GameTimerClass>("gametimerclass / v")->segments.begin()->timeFraction, 10.0f);
}

TEST_F(PlayRecordsTest, MeterLevelsJoinTheTierOpenedLastAndDecayDefaultsFollowTheTier) {
    ASSERT_EQ(read("<pathlengthmeterclass name='p' pulsesize='1.5' pointsperoverflow='12.9'>"
                   "<tier dingsound='ding' pitchrange='(0.8, 1.2)'><level image='a'/></tier>"
                   "<tier decaysound='fall' sirendecaypitchrange='2' scoreevent='big'>"
                   "<level image='b' position='1, 2'/><level image='c' extradecaymult='3'/><level image='d'/></tier>"
                   "</pathlengthmeterclass>"),
              "");
    auto* const meter = item<PathLengthMeterClass>("pathlengthmeterclass / p");
    ASSERT_NE(meter, nullptr);
    // 12.9 is cut to 12.
    EXPECT_EQ(meter->pointsPerOverflow, 12.0f);
    // The return rate is read from the pulse size as well.
    EXPECT_EQ(meter->pulseSize, 1.5f);
    EXPECT_EQ(meter->pulseReturnRate, 1.5f);
    ASSERT_EQ(meter->tiers.size(), 2u);
    const PathLengthMeterTierDef& first = meter->tiers.front();
    const PathLengthMeterTierDef& second = meter->tiers.back();
    ASSERT_EQ(first.levels.size(), 1u);
    EXPECT_EQ(first.decaySound, "ding");
    EXPECT_EQ(first.sirenDecaySound, "ding");
    // A tier's ding sound and pitch range fill both its decay and siren-decay fields.
    EXPECT_EQ(first.decayPitchRange, engine::RandomRange(0.8f, 1.2f));
    EXPECT_EQ(first.sirenDecayPitchRange, engine::RandomRange(0.8f, 1.2f));
    // A tier without scoreevent gets "scorebonuslorise".
    EXPECT_EQ(first.scoreEvent, "scorebonuslorise");
    ASSERT_EQ(second.levels.size(), 3u);
    // Levels go to the tier that is open, in order.
    EXPECT_EQ(second.levels[0].position, engine::Vector2<float>(1.0f, 2.0f));
    EXPECT_EQ(second.levels[1].extraDecayMult, 3.0f);
    EXPECT_EQ(second.levels[2].image, "d");
    EXPECT_EQ(second.decaySound, "fall");
    // decaysound alone sets only decaySound; the siren sound stays empty.
    EXPECT_EQ(second.sirenDecaySound, "");
    // A single number gives a range from that number to itself.
    EXPECT_EQ(second.sirenDecayPitchRange, engine::RandomRange(2.0f, 2.0f));
    EXPECT_EQ(second.scoreEvent, "big");
}

// Each quote as text@cumulative weight, cut to int.
std::string namesOf(const WeightedRefTable<MidasDudeQuote>& table) {
    std::string text;
    for (const auto& entry : table.entries) {
        text += entry.item->text + "@" + std::to_string(static_cast<int>(entry.cumulativeWeight)) + ";";
    }
    return text;
}

// Each visual as kind:source@layoutElement, the kind named from kKinds by its index.
std::string namesOf(const WeightedRefTable<MidasDudeVisualClass>& table) {
    static const char* const kKinds[] = {"image", "anim", "slides"};
    std::string text;
    for (const auto& entry : table.entries) {
        const MidasDudeVisualClass& visual = *entry.item;
        text += std::string(kKinds[visual.kind]) + ":" + visual.source + "@" + visual.layoutElement + ";";
    }
    return text;
}

TEST_F(PlayRecordsTest, CharacterEventsNestInTheirStateAndOnlyANamedStatePops) {
    ASSERT_EQ(read("<midasdudeclass name='d' defaultquotesound='mumble' midasstatepriority='Sleep,,clickfrenzy'>"
                   // Before any named state or event there is no table: these are dropped.
                   "<event><quotes><quote string='lost'/></quotes><visuals><visual image='lost'/></visuals></event>"
                   "<state name='__base' quotestrid='hello' image='idle' quoteperiod='8'>"
                   "<quotes><quote string='q1' weight='2'/><quote string='zero' weight='0'/></quotes>"
                   "<event name='poke' anim='flinch' interrupt='true'/>"
                   // After the nested event its tables are the current ones.
                   "<quotes><quote string='ouch'/></quotes>"
                   "<event name='poke' quotestrid='again'/>"
                   "</state>"
                   // A nameless state pushes nothing, so its closing must not pop the class's map.
                   "<state/>"
                   "<event name='wave' quotestrid='bye' anim='wave' sound='horn'/>"
                   "</midasdudeclass>"),
              "");
    auto* const dude = item<MidasDudeClass>("midasdudeclass / d");
    ASSERT_NE(dude, nullptr);
    // The priority list is lower-cased with the empty name dropped, keeping order and not sorted.
    EXPECT_EQ(dude->statePriority, (std::vector<std::string>{"sleep", "clickfrenzy"}));
    // Only __base: the nameless state adds no state.
    ASSERT_EQ(dude->states.size(), 1u);
    const MidasDudeStateClass& base = *dude->states.at("__base");
    EXPECT_EQ(base.quotePeriod, 8.0f);
    // quotestrid gives a quote of weight 1 ahead of the list. q1 adds 2 for a total of 3, and the
    // zero-weight quote is left out. The 'ouch' quote is absent from the state's tables.
    EXPECT_EQ(namesOf(base.quotes), "hello@1;q1@3;");
    // image='idle' on the state makes one image visual in the default layout element.
    EXPECT_EQ(namesOf(base.visuals), "image:idle@defaultmidaslayoutelementattach;");
    // The state's "poke" was replaced by the second one; the first took the quote written after it.
    ASSERT_EQ(base.events.size(), 1u);
    const MidasDudeEventClass& poke = *base.events.at("poke");
    // The second poke sets no interrupt, so the replacement holds false.
    EXPECT_FALSE(poke.interrupt);
    EXPECT_EQ(namesOf(poke.quotes), "again@1;");
    EXPECT_TRUE(poke.visuals.entries.empty());

    ASSERT_EQ(dude->events.size(), 1u);
    const MidasDudeEventClass& wave = *dude->events.at("wave");
    EXPECT_EQ(namesOf(wave.quotes), "bye@1;");
    // An event's sound attribute is set on the quote that its quotestrid makes.
    EXPECT_EQ(wave.quotes.entries[0].item->sound, "horn");
    EXPECT_EQ(namesOf(wave.visuals), "anim:wave@midasanim;");
    // visualElements gathers every layout element that a visual uses, once each.
    EXPECT_EQ(dude->visualElements, (std::set<std::string>{"defaultmidaslayoutelementattach", "midasanim"}));
}

// One row: a label for the trace, a visual element, the expected namesOf text, and the expected
// lifetime when a visual is made.
struct VisualCase {
    const char* what;
    const char* visual;
    // kind:source@layout element, empty when no visual is made
    const char* made;
    float lifetime;
};

// An animframe turns an animation into an image of it; an image attribute, where given, is the
// source instead (still). A slide show leaves the source empty, takes the named layout element and
// keeps a lifetime of 0.25. Weights of 0 and below make no visual.
const VisualCase kVisuals[] = {
    {"no attributes: an image with an empty source", "<visual/>", "image:@defaultmidaslayoutelementattach;", 0.25f},
    {"an animation in the animation attach", "<visual anim='Wave' lifetime='2'/>", "anim:Wave@midasanim;", 2.0f},
    {"an animation frame shows the animation as an image", "<visual anim='wave' animframe='3'/>",
     "image:wave@defaultmidaslayoutelementattach;", 0.25f},
    {"a slide show takes its frame time, not its lifetime",
     "<visual slideshow='A,b' lifetime='3' image='x' layoutelement='slot'/>", "slides:@slot;", 0.25f},
    {"visual lifetime overrides lifetime", "<visual image='x' lifetime='3' visuallifetime='4'/>",
     "image:x@defaultmidaslayoutelementattach;", 4.0f},
    {"weight 0 makes nothing", "<visual image='x' weight='0'/>", "", 0.0f},
    {"a negative weight is left out", "<visual image='x' weight='-1'/>", "", 0.0f},
    {"any frame, event frame and repeat count",
     "<visual anim='wave' image='still' animframe='-5' repeatcount='1e9'"
     " animeventframe='200000'/>",
     "image:still@defaultmidaslayoutelementattach;", 0.25f},
};

TEST_F(PlayRecordsTest, CharacterVisualsTakeTheirKindAndDefaultElementFromTheirAttributes) {
    for (const VisualCase& row : kVisuals) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(read(std::string("<midasdudeclass name='d'><state name='s'><visuals>") + row.visual +
                       "</visuals></state></midasdudeclass>"),
                  "");
        const MidasDudeStateClass& state = *item<MidasDudeClass>("midasdudeclass / d")->states.at("s");
        EXPECT_EQ(namesOf(state.visuals), row.made);
        // Rows that make no visual have no lifetime to check.
        if (!state.visuals.entries.empty()) {
            EXPECT_EQ(state.visuals.entries[0].item->lifetime, row.lifetime);
        }
    }
    // The numbers of the last row are kept as written: the visual clamps the frame it shows.
    const MidasDudeVisualClass& any =
        *item<MidasDudeClass>("midasdudeclass / d")->states.at("s")->visuals.entries.at(0).item;
    // `any` is from the last row, since each read replaced the set and the last row made one
    // visual.
    EXPECT_EQ(any.animationFrame, -5);
    EXPECT_EQ(any.repeatCount, 1e9f);
    EXPECT_EQ(any.animationEventFrame, 200000);
    // The engine log is not cleared between the reads, so the line from the weight -1 row is still
    // there.
    EXPECT_NE(engine.log.find("MIDAS DUDE CLASS d: VISUAL IN defaultmidaslayoutelementattach WITH WEIGHT -1 LEFT OUT"),
              std::string::npos)
        << engine.log;
    // A slide show keeps its images in order, lower-cased.
    ASSERT_EQ(read("<midasdudeclass name='d'><state name='s'><visuals><visual slideshow='B,,a,B'/></visuals></state>"
                   "</midasdudeclass>"),
              "");
    // Slide images are kept as a list: lower-cased, empty names dropped, and the repeated b kept
    // twice.
    EXPECT_EQ(item<MidasDudeClass>("midasdudeclass / d")->states.at("s")->visuals.entries[0].item->slideShow,
              (std::vector<std::string>{"b", "a", "b"}));
}

// A spline file that is not there leaves its event without a path, its thingies flying straight: one warning line
// names the file, and the rest of the sequence loads.
TEST_F(PlayRecordsTest, ASplineFileThatIsNotThereLeavesTheEventWithoutAPath) {
    // Only fly.xml is added; paths/missing.xml is never there.
    engine.addFile("paths/fly.xml", "<linearPath><linearNode pos='3, 4'/><linearNode pos='10, 4'/></linearPath>");
    ASSERT_EQ(read("<bonuslevelsequence name='s'>"
                   "<thingyevent times='1' thingy='a' spline='paths/missing.xml'/>"
                   "<thingyevent times='2' thingy='b' spline='paths/fly.xml'/>"
                   "</bonuslevelsequence>"),
              "");
    auto* const sequence = item<BonusLevelThingySequenceClass>("bonuslevelthingysequenceclass / s");
    ASSERT_NE(sequence, nullptr);
    // Events are looked up by their time, then by their place in that time's list.
    EXPECT_EQ(sequence->events.at(1.0f).at(0)->path, nullptr);
    EXPECT_NE(sequence->events.at(2.0f).at(0)->path, nullptr);
    EXPECT_NE(engine.log.find("WARNING: BONUS LEVEL SEQUENCE s CANNOT OPEN SPLINE FILE paths/missing.xml: ITS THINGIES "
                              "FLY STRAIGHT (XML File: items"),
              std::string::npos)
        << engine.log;
}

TEST_F(PlayRecordsTest, BonusEventsAreDueAtEachDistinctTimeInDocumentOrder) {
    engine.addFile("paths/fly.xml", "<linearPath><linearNode pos='3, 4'/><linearNode pos='10, 4'/></linearPath>");
    engine.addFile("paths/curve.xml", "<splinePath><splineNode pos='-1, 0'/><splineNode pos='1, 0'/></splinePath>");
    ASSERT_EQ(read("<bonuslevelsequence name='s'>"
                   "<thingyevent times='2.5, 1, 1' thingy='b' spline='paths/fly.xml' startattach='pot'/>"
                   "<thingyevent times='1,x' thingy='a'/>"
                   "<thingyevent times='1' thingy='c' spline='paths/Curve.xml'/>"
                   "<thingyevent thingy='never' spline='paths/fly.xml'/>"
                   "<thingydef name='b' lifetime='0' rotdegrees='180' underfx='Glow,glow' scaleX='2'/>"
                   "<thingydef name='b' img='later'/><thingydef img='nameless'/>"
                   "</bonuslevelsequence>"),
              "");
    auto* const sequence = item<BonusLevelThingySequenceClass>("bonuslevelthingysequenceclass / s");
    ASSERT_NE(sequence, nullptr);
    // "x" has no number and counts as 0.
    EXPECT_EQ(sequence->eventTimes, (std::set<float>{0.0f, 1.0f, 2.5f}));
    std::string due;
    for (const auto& [time, events] : sequence->events) {
        due += std::to_string(time).substr(0, 3) + ":";
        for (const auto& event : events) {
            due += event->thingy + (event->path ? "+path" : "") + ",";
        }
        due += ";";
    }
    // Within one time, events keep document order. b is listed once at 1.0 although its times give
    // 1 twice. 'never' has no times and is due at none. paths/Curve.xml still gives c a path,
    // though the file was added as curve.xml.
    EXPECT_EQ(due, "0.0:a,;1.0:b+path,a,c+path,;2.5:b+path,;");
    // One event object serves all its times.
    EXPECT_EQ(sequence->events.at(1.0f)[0], sequence->events.at(2.5f)[0]);
    // Node 0 is the first linearNode of fly.xml.
    EXPECT_EQ(sequence->events.at(1.0f)[0]->path->getNodePosition(0), engine::Vector2<float>(3.0f, 4.0f));

    ASSERT_EQ(sequence->thingyKinds.size(), 1u);
    // A second 'b' replaces the first whole: it keeps no value from the first, and its lifetime is
    // the default 10. The nameless def adds no kind.
    EXPECT_EQ(sequence->thingyKinds.at("b")->image, "later");
    EXPECT_EQ(sequence->thingyKinds.at("b")->lifetime, 10.0f);

    ASSERT_EQ(read("<bonuslevelsequence name='s'><thingydef name='b' lifetime='0' rotdegrees='180'"
                   " underfx='Glow,glow' scaleX='2' incitemcount='false'/></bonuslevelsequence>"),
              "");
    const BonusLevelThingyClass& kind =
        *item<BonusLevelThingySequenceClass>("bonuslevelthingysequenceclass / s")->thingyKinds.at("b");
    // A lifetime of 0 is stored as 10000.
    EXPECT_EQ(kind.lifetime, 10000.0f);
    // rotdegrees is multiplied by 0.01745328, which for 180 stays just under pi.
    EXPECT_EQ(kind.rotation, 180.0f * 0.01745328f);
    EXPECT_LT(kind.rotation, 3.14159265f);
    EXPECT_EQ(kind.underEffects, std::set<std::string>{"glow"});
    EXPECT_EQ(kind.scaleX, 2.0f);
    // incitemcount='false' clears counts.
    EXPECT_FALSE(kind.counts);
}

TEST_F(PlayRecordsTest, ADerivedBonusLevelKeepsItsBaseAndAddsToItsSounds) {
    ASSERT_EQ(read("<bonuslevel name='base' music='tune' thingiesneeded='12' levelpresentsounds='Fanfare'"
                   " levelcompletesounds='cheer' clickbounds='10, 20, 30, 40' potfx='sparkle'/>"
                   "<bonuslevel name='b' baseclass='base' levelpresentsounds='drum,fanfare' fadetime='2'/>"),
              "");
    auto* const level = item<BonusLevelClass>("bonuslevelclass / b");
    ASSERT_NE(level, nullptr);
    // music, thingiesneeded, potfx and clickbounds come from the base.
    EXPECT_EQ(level->music, "tune");
    EXPECT_EQ(level->thingiesNeeded, 12);
    EXPECT_EQ(level->potEffect, "sparkle");
    // Neither class gives nastypotfx, so the default stays.
    EXPECT_EQ(level->nastyPotEffect, "bonusFx");
    EXPECT_EQ(level->fadeTime, 2.0f);
    EXPECT_EQ(level->clickBounds, engine::Rect<int>(10, 20, 30, 40));
    // Base Fanfare lower-cased meets the derived fanfare, so the set holds drum and fanfare once
    // each.
    EXPECT_EQ(level->presentSounds, (std::set<std::string>{"drum", "fanfare"}));
    // The derived class gives no complete sounds and keeps the base's cheer.
    EXPECT_EQ(level->completeSounds, std::set<std::string>{"cheer"});
}

} // namespace
