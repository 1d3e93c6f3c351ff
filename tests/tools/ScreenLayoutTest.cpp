// Screen layouts and their reader: the detail filter, the colour rule, name look-ups, key and
// button routing, the container elements and the load failures, each as a table where it can be.
#include "engine/Angles.h"
#include "engine/ClipPane.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Modifier.h"
#include "engine/Params.h"
#include "engine/Selector.h"
#include "engine/Surface.h"
#include "tests/tools/LayoutFixture.h"
#include "tools/ButtonBase.h"
#include "tools/CompositeContainer.h"
#include "tools/DetailSelector.h"
#include "tools/RectangleItem.h"
#include "tools/ScreenDocHandler.h"
#include "tools/TextItem.h"

#include <gmock/gmock.h>
#include <string>
#include <vector>

namespace toolstest {
namespace {

using engine::Ref;

class ScreenLayoutTest : public LayoutFixture {};

// Each case sets the engine's detail level, gives the rect a detail attribute and says whether the
// enclosing group is itself filtered out. An empty attribute always builds. Otherwise the rect
// builds when its detail string matches the level: "12" builds at level 2 and "13" does not. Level
// 12 with "2" also builds, and so does level 1 with "0,1".
TEST_F(ScreenLayoutTest, DetailFilterBuildsWhereAnyDigitMatchesAndSkipsWholeSubtrees) {
    struct Case {
        int level;
        const char* detail;
        bool parentActive;
        bool built;
    };
    // Rows with parentActive false give the group detail "9", which matches none of the levels
    // used here. The rect under that group is then never built, even when its own detail is empty
    // or matches.
    const Case cases[] = {
        {2, "", true, true},    {2, "2", true, true},   {2, "12", true, true}, {2, "0", true, false},
        {2, "13", true, false}, {12, "2", true, true},  {0, "", true, true},   {2, "2", false, false},
        {2, "", false, false},  {1, "0,1", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " detail \"" << c.detail << "\" parent "
                                        << c.parentActive);
        // The level is set before the body is read, so the filter is applied during the load
        // rather than afterwards.
        m_engine.setDetailLevel(c.level);
        const std::string parentDetail = c.parentActive ? "" : " detail=\"9\"";
        bool loaded = false;
        // The second argument to loadBody is the theme and the third receives whether the load
        // succeeded.
        const Ref<ScreenLayout> layout =
            loadBody("<group name=\"outer\"" + parentDetail + "><rect name=\"r\" detail=\"" + c.detail + "\"/></group>",
                     nullptr, &loaded);
        // The closing tag of a skipped group is no mismatch.
        EXPECT_TRUE(loaded);
        // The look-up runs without the lower-case retry; the name is already lower case.
        EXPECT_EQ(layout->getComponent("r", false) != nullptr, c.built);
    }
}

// Three numbers are read as 0 to 255 with full alpha, so 128 becomes 128/255, about 0.502. A
// fourth number is the alpha, so 51 gives 0.2. With a theme, "gold" matches the theme's "Gold"
// whatever its case. With a theme, a word it lacks and the two-number "1,2" both come out opaque
// white. A word read without a theme, an empty value and an absent attribute all give the default.
TEST_F(ScreenLayoutTest, ColourRuleReadsNumbersThemeWordsOrTheDefault) {
    const Ref<Theme> theme = themeOf(R"(<theme><color name="Gold" value="255,204,0"/></theme>)");
    // The default is neither white nor opaque, so a fallback to it cannot be mistaken for the
    // white that bad values give under a theme.
    const engine::Color def(0.25f, 0.5f, 0.75f, 0.5f);
    struct Case {
        const char* value; // null: attribute absent
        bool withTheme;
        engine::Color expected;
    };
    const Case cases[] = {
        {"255,128,0", false, {1.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
        {"255,128,0,51", false, {1.0f, 128.0f / 255.0f, 0.0f, 0.2f}},
        {"1,2", true, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"gold", true, {1.0f, 204.0f / 255.0f, 0.0f, 1.0f}},
        {"nothere", true, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"gold", false, def},
        {"", true, def},
        {nullptr, true, def},
    };
    const Ref<ScreenLayout> layout(new ScreenLayout());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.value ? c.value : "(absent)") << " theme " << c.withTheme);
        // A fresh reader is made for each case because the theme is fixed when the reader is
        // built; all readers share one layout.
        const Ref<ScreenDocHandler> reader(new ScreenDocHandler(layout.get(), 0, c.withTheme ? theme.get() : nullptr));
        engine::Params attributes;
        if (c.value) {
            attributes.set("color", c.value);
        }
        // The third argument is returned whenever the attribute gives no colour of its own.
        const engine::Color got = reader->readColor(attributes, "color", def);
        // Each channel is compared within a few float ulps, so 128.0f / 255.0f matches however the
        // reader divides.
        EXPECT_FLOAT_EQ(got.r, c.expected.r);
        EXPECT_FLOAT_EQ(got.g, c.expected.g);
        EXPECT_FLOAT_EQ(got.b, c.expected.b);
        EXPECT_FLOAT_EQ(got.a, c.expected.a);
    }
}

// The same object is registered as a component and as a text item, each under "Title", and a group
// is registered under "Panel".
TEST_F(ScreenLayoutTest, NameLookUpRetriesLowerCaseAndRemembersTheAskedForm) {
    const Ref<ScreenLayout> layout(new ScreenLayout());
    const Ref<TextItem> first(new TextItem());
    const Ref<TextItem> second(new TextItem());
    const Ref<engine::Container> group(new engine::Container());
    layout->registerComponent(first.get(), "Title");
    layout->registerTextItem(first.get(), "Title");
    layout->registerGroup(group.get(), "Panel");

    struct Case {
        const char* name;
        bool retry;
        bool found;
    };
    // In order: each look-up may cache a form for the next ones.
    const Case cases[] = {{"", true, false},     {"Title", false, false}, {"title", false, true},
                          {"TITLE", true, true}, {"TITLE", false, true},  {"Title", false, false},
                          {"Title", true, true}, {"Title", false, true},  {"nothing", true, false}};
    // The cases show that registered names are kept in lower case. An exact look-up of "Title"
    // misses until a retry with that same form succeeds. A successful retry with "TITLE" makes
    // "TITLE" findable without retry, but "Title" still misses until it is retried too. An empty
    // name misses even with the retry.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " retry " << c.retry);
        EXPECT_EQ(layout->getComponent(c.name, c.retry) == first.get(), c.found);
    }
    // Text items follow the same rule as components: the upper-case form is found only with the
    // retry.
    EXPECT_EQ(layout->getTextItem("TITLE", true), first.get());
    EXPECT_EQ(layout->getGroup("PANEL", false), nullptr);
    // Groups also need the retry for a name whose case differs from the lower-cased registration.
    EXPECT_EQ(layout->getGroup("PANEL", true), group.get());

    // Names that differ only in case: the later registration wins.
    layout->registerComponent(second.get(), "TITLE");
    // "title" is found without retry here, so this registration was also stored under its
    // lower-case form and replaced the first object there.
    EXPECT_EQ(layout->getComponent("title", false), second.get());
    // getButton gives only buttons, with the same retry rule.
    EXPECT_EQ(layout->getButton("title", true), nullptr);
    const Ref<ButtonBase> button(new ButtonBase());
    layout->registerComponent(button.get(), "Play");
    // "Play" was stored as "play", so only the retrying look-up finds the button.
    EXPECT_EQ(layout->getButton("Play", false), nullptr);
    EXPECT_EQ(layout->getButton("Play", true), button.get());

    // Hiding and showing reach the button whatever the case of the name. A set kFlagVisible bit in
    // suppressedFlags means hidden.
    layout->hideComponent("PLAY");
    EXPECT_TRUE(button->suppressedFlags & engine::kFlagVisible);
    layout->showComponent("play");
    EXPECT_FALSE(button->suppressedFlags & engine::kFlagVisible);
}

TEST_F(ScreenLayoutTest, ModifiersAndBlitEffectsAreNamedBeforeUseAndTheFirstDefinitionStays) {
    // The rect "early" names "m" before any modifier "m" exists, so it gets none. Of the two "m"
    // definitions only the first, a wave, is kept. The unnamed rotate modifier is found as "WM"
    // and the unnamed bltFx as "BFX". The unknown type "spin" registers nothing under "odd".
    const Ref<ScreenLayout> layout = loadBody(R"(
        <rect name="early" modifier="m"/>
        <modifier name="m" type="wave" xAmplitude="3"/>
        <modifier name="m" type="scale"/>
        <modifier type="rotate"/>
        <modifier name="odd" type="spin"/>
        <bltFx type="wave"/>
        <rect name="late" modifier="m" bltFx="BFX"/>
        <group name="g" modifier="WM"/>)");
    EXPECT_EQ(layout->getComponent("early", false)->getModifierCount(), 0);
    EXPECT_EQ(layout->getComponent("late", false)->getModifierCount(), 1);
    EXPECT_NE(dynamic_cast<engine::WaveModifier*>(layout->findModifier("m")), nullptr);
    EXPECT_NE(dynamic_cast<engine::RotateModifier*>(layout->findModifier("WM")), nullptr);
    EXPECT_EQ(layout->findModifier("odd"), nullptr);
    EXPECT_NE(layout->findBltFx("BFX"), nullptr);
    // The group refers to the unnamed rotate modifier by the name "WM", and that gives it exactly
    // one modifier.
    EXPECT_EQ(layout->getComponent("g", false)->getModifierCount(), 1);
}

// Records the actions a layout fires; can rebind keys or drop the layout while it is told.
class ActionLog : public sigslot::HasSlots {
public:
    // The action is recorded first, so the log still holds it when the handler then rebinds keys
    // or drops the layout.
    void onAction(const std::string& action) {
        actions.push_back(action);
        if (rebind) {
            // All key actions are cleared and 'Q' is rebound, all while the layout is still
            // dispatching the key that called this handler.
            rebind->clearKeyActions();
            rebind->addKeyAction('Q', "rebound");
        }
        if (dropOnAction) {
            *dropOnAction = nullptr;
        }
    }
    std::vector<std::string> actions;
    // When set, each action replaces this layout's key bindings with 'Q' bound to "rebound".
    ScreenLayout* rebind = nullptr;
    // When set, each action sets this reference to null.
    Ref<ScreenLayout>* dropOnAction = nullptr;
};

TEST_F(ScreenLayoutTest, KeysFireDefaultCancelAndBoundActions) {
    struct Case {
        const char* root;
        int key;
        std::vector<std::string> fired;
    };
    // 'q' and 'Q' are both bound to the letter key, and "quit" is bound twice. Virtual keys 13,
    // 112 and 0 get their own actions.
    const std::string bindings =
        R"(<keyAction key="q" action="quit"/><keyAction key="Q" action="abandon"/>)"
        R"(<keyAction key="q" action="quit"/><keyAction key="13" type="vk" action="enterkey"/>)"
        R"(<keyAction key="112" type="vk" action="help"/><keyAction key="0" type="vk" action="none"/>)";
    // With defaultAction and cancelAction on the root, key 13 fires only "ok", not "enterkey", and
    // 27 fires "back". Without them, 13 falls back to its binding and 27 fires nothing. 'Q' fires
    // "abandon" then "quit", with the twice-bound "quit" firing once. Key 0 fires nothing even
    // though it is bound.
    const Case cases[] = {
        {R"(defaultAction="ok" cancelAction="back")", 13, {"ok"}},
        {R"(defaultAction="ok" cancelAction="back")", 27, {"back"}},
        {"", 13, {"enterkey"}},
        {"", 27, {}},
        {"", 'Q', {"abandon", "quit"}},
        {"", 112, {"help"}},
        {"", 0, {}},
        {"", 'X', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.root << " key " << c.key);
        // Every case writes the same path before constructing, and the constructor that takes a
        // path loads it at once.
        m_engine.addFile("layouts/keys.xml", std::string("<screen ") + c.root + ">" + bindings + "</screen>");
        const Ref<ScreenLayout> layout(new ScreenLayout("layouts/keys.xml", nullptr));
        ActionLog log;
        layout->actionSignal.connect(&log, &ActionLog::onAction);
        layout->setInteractive(true);
        layout->setInteractive(true); // still one connection
        // The engine's key-down signal reaches the layout only while it is interactive.
        m_engine.keyDownSignal.emit(c.key);
        EXPECT_EQ(log.actions, c.fired);
        layout->setInteractive(false);
        // After setInteractive(false) the same key adds nothing, so the connection is gone rather
        // than muted.
        m_engine.keyDownSignal.emit(c.key);
        EXPECT_EQ(log.actions, c.fired);
    }
}

TEST_F(ScreenLayoutTest, ListenersMayRebindKeysOrDropTheLayoutWhileTold) {
    Ref<ScreenLayout> layout(new ScreenLayout());
    // "b" is bound first, yet the first key press below fires "a" before "b".
    layout->addKeyAction('Q', "b");
    layout->addKeyAction('Q', "a");
    ActionLog log;
    log.rebind = layout.get();
    layout->actionSignal.connect(&log, &ActionLog::onAction);
    // The handler clears and rebinds on each of the two actions, yet both fire. The key's actions
    // are therefore gathered before any listener runs.
    layout->onKey('Q');
    EXPECT_EQ(log.actions, (std::vector<std::string>{"a", "b"}));
    // The next press sees only the rebinding.
    layout->onKey('Q');
    EXPECT_EQ(log.actions.back(), "rebound");

    // The last reference goes inside the handler; the layout lives until the emission is over.
    log.rebind = nullptr;
    log.dropOnAction = &layout;
    layout->fireAction("bye");
    // The layout outlived its last reference until fireAction returned, and the action was logged
    // first.
    EXPECT_EQ(layout, nullptr);
    EXPECT_EQ(log.actions.back(), "bye");
}

TEST_F(ScreenLayoutTest, ButtonsFireTheirActionsOnlyWhileTheSceneGivesInput) {
    const Ref<ScreenLayout> layout(new ScreenLayout());
    const Ref<ButtonBase> play(new ButtonBase());
    const Ref<ButtonBase> unbound(new ButtonBase());
    layout->addChild(play.get());
    layout->registerButtonAction(play.get(), "play", "start");
    ActionLog log;
    layout->actionSignal.connect(&log, &ActionLog::onAction);
    play->click();
    // "unbound" was never registered and is not a child of the layout, so its click fires nothing.
    unbound->click();
    EXPECT_EQ(log.actions, (std::vector<std::string>{"start"}));

    // Another screen owns the input.
    m_scene->setFreeInput(false);
    const Ref<engine::Container> other(new engine::Container());
    m_scene->addChild(other.get());
    m_scene->pushInputLayer();
    m_scene->addToInputLayer(other.get());
    play->click();
    EXPECT_EQ(log.actions.size(), 1u);

    // A second registration connects twice.
    m_scene->setFreeInput(true);
    // A repeated registration is not merged, so one click now fires "start" twice and the count
    // goes from 1 to 3.
    layout->registerButtonAction(play.get(), "play", "start");
    play->click();
    EXPECT_EQ(log.actions.size(), 3u);
}

TEST_F(ScreenLayoutTest, ContainerElementsNestAndRegisterAsTheirKindsDo) {
    addPicture("img/dot.png", 4, 4, 0xff00ff00u);
    m_engine.setDetailLevel(1);
    // The outer group keeps its localbounds as written, negative width included. The unnamed
    // group's "0,0,50,0" has zero height, so width and height replace it. radioGroup and the
    // unknown "whatever" build nothing, and their children join the outer group. The composite's
    // two 4-wide pictures at x -2 and 6 span -2 to 10, which gives a 12-pixel image.
    const Ref<ScreenLayout> layout = loadBody(R"(
        <group name="Outer" x="10" y="20" localbounds="0,0,-10,10">
          <group width="30" height="40" localbounds="0,0,50,0"/>
          <clipGroup bounds="0,0,20,20"><image name="inclip" file="img/dot.png"/></clipGroup>
          <clipGroup name="Named" bounds="0,0,20,20"/>
          <radioGroup><rect name="inradio" bounds="0,0,5,5"/></radioGroup>
          <whatever><rect name="inunknown"/></whatever>
          <selector name="Sel" width="8" height="9"><image file="img/dot.png"/><image file="img/dot.png"/></selector>
          <detailSelector name="Detail" details="2,1,0"><rect/><rect/><rect/></detailSelector>
          <compositeGroup name="Comp"><image file="img/dot.png" x="-2"/><image file="img/dot.png" x="6"/></compositeGroup>
        </group>)");
    auto* outer = layout->getGroup("outer", false);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->getLocalBounds(), (engine::Rect<float>(0.0f, 0.0f, -10.0f, 10.0f)));
    // The unnamed group (registered under the empty name, which no look-up finds) takes width and
    // height for its zero-area bounds.
    EXPECT_EQ(layout->getGroup("", true), nullptr);
    auto* unnamed = dynamic_cast<engine::Container*>(outer->getChild(0));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->getLocalBounds(), (engine::Rect<float>(0.0f, 0.0f, 30.0f, 40.0f)));
    // An unnamed clipGroup is registered as a component named "_ClipGroup_" but not as a group.
    EXPECT_EQ(layout->getGroup("_ClipGroup_", true), nullptr);
    EXPECT_NE(layout->getComponent("_ClipGroup_", true), nullptr);
    EXPECT_NE(dynamic_cast<engine::ClipPane*>(layout->getGroup("named", false)), nullptr);
    // The exact look-up of "_clipgroup_" succeeds, so the generated name is stored lower-cased
    // like any other.
    EXPECT_EQ(layout->getComponent("inclip", false)->getParent(), layout->getComponent("_clipgroup_", false));
    EXPECT_EQ(layout->getComponent("inradio", false)->getParent(), outer);
    EXPECT_EQ(layout->getComponent("inunknown", false)->getParent(), outer);
    // A selector is a component, not a group.
    auto* selector = dynamic_cast<engine::Selector*>(layout->getComponent("sel", false));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(layout->getGroup("sel", false), nullptr);
    EXPECT_EQ(selector->getCount(), 2);
    auto* detail = dynamic_cast<DetailSelector*>(layout->getComponent("detail", false));
    ASSERT_NE(detail, nullptr);
    // The details attribute becomes the level table in its written order.
    EXPECT_EQ(detail->getTable(), (std::vector<int>{2, 1, 0}));
    auto* composite = dynamic_cast<CompositeContainer*>(layout->getGroup("comp", false));
    ASSERT_NE(composite, nullptr);
    EXPECT_TRUE(composite->isComposed());
    // A composite group is composed while loading: its children are gone and only the rendered
    // image remains.
    EXPECT_EQ(composite->getChildCount(), 0);
    ASSERT_NE(composite->getImage(), nullptr);
    EXPECT_EQ(composite->getImage()->getWidth(), 12);
}

TEST_F(ScreenLayoutTest, RotationInDegreesTurnsThroughTheProgramsDegreeFactor) {
    const Ref<ScreenLayout> layout =
        loadBody(R"(<rect name="quarter" rotate="90"/><rect name="almost" rotate="359"/><rect name="back" rotate="-45"/>)");
    for (const auto& [name, degrees] : {std::pair<const char*, float>{"quarter", 90.0f}, {"almost", 359.0f},
                                        {"back", -45.0f}}) {
        engine::Component* const component = layout->getComponent(name, false);
        ASSERT_NE(component, nullptr) << name;
        // The comparison is exact, so the reader multiplies by kDegreesToRadians and nothing more.
        // 359 and -45 are not wrapped into another range.
        EXPECT_EQ(component->rotation, degrees * engine::kDegreesToRadians) << name;
    }
}

TEST_F(ScreenLayoutTest, ImagesTextsAndTextSubReadTheirAttributes) {
    addPicture("img/dot.png", 4, 4, 0xff00ff00u);
    const Ref<Theme> theme = themeOf(R"(<theme><image name="themed" fullPath="img/dot.png"/></theme>)");
    // The theme defines an image "themed" that no element below uses.
    const Ref<ScreenLayout> layout = loadBody(R"(
        <image name="a" file="img/dot.png" pivot="center" alphaType="alphaTest" alphaThresh="1e30"/>
        <image name="b" file="img/dot.png" clone="true" pivot="lowerright" alphaType="alphaTest" alphaThresh="127.9"/>
        <image name="c" file="img/dot.png" pivot="Center" alphaType="keep" rotate="90" scale="2" scaleX="3"/>
        <image name="d" file="img/dot.png" alphaType="keep" scale="2,0.5" visible="false"/>
        <text name="Title" font="f" string="Hello" scale="2" scaleX="0.5" style="shadow underline" color="255,0,0"/>
        <text font="f" string="anonymous"/>
        <text name="" font="f"/>
        <rect name="box" bounds="1,2,3,4"/>
        <textSub name="TITLE" string="Changed"/>
        <textSub name="box" string="Ignored"/>)",
                                              theme.get());
    auto* a = dynamic_cast<engine::Image*>(layout->getComponent("a", false));
    auto* b = dynamic_cast<engine::Image*>(layout->getComponent("b", false));
    auto* c = dynamic_cast<engine::Image*>(layout->getComponent("c", false));
    auto* d = dynamic_cast<engine::Image*>(layout->getComponent("d", false));
    ASSERT_TRUE(a && b && c && d);
    // a and c share one surface, whose threshold a clamped; b has a copy of its own.
    EXPECT_EQ(a->getSurface(), c->getSurface());
    EXPECT_NE(a->getSurface(), b->getSurface());
    EXPECT_EQ(a->getSurface()->getPixelKind(), engine::kPixelAlphaTest);
    // a's pivot is center and b's is lowerright, so their surfaces' origins differ.
    EXPECT_NE(a->getSurface()->getOrigin()[0], b->getSurface()->getOrigin()[0]);
    EXPECT_FLOAT_EQ(c->rotation, 3.14159265f / 2.0f);
    // For this image scale 2 wins and scaleX 3 is not applied.
    EXPECT_EQ(c->getScale(), (engine::Vector2<float>(2.0f, 2.0f)));
    // A scale attribute with two numbers sets x and y separately.
    EXPECT_EQ(d->getScale(), (engine::Vector2<float>(2.0f, 0.5f)));
    EXPECT_TRUE(d->suppressedFlags & engine::kFlagVisible);

    TextItem* title = layout->getTextItem("title", false);
    ASSERT_NE(title, nullptr);
    // The textSub named "TITLE" replaced the string of the text named "Title", since names match
    // whatever their case.
    EXPECT_EQ(title->getString(), "Changed");
    // For the text, scale 2 and scaleX 0.5 give (1, 2), so here scaleX does take effect on x.
    EXPECT_EQ(title->getScale(), (engine::Vector2<float>(1.0f, 2.0f)));
    EXPECT_EQ(title->style, TextItem::kShadow | TextItem::kUnderline);
    // A text with an explicit color is expected in colour mode 3 with full shadow opacity. The
    // anonymous text without one is in mode 0.
    EXPECT_EQ(title->getColorMode(), 3);
    EXPECT_FLOAT_EQ(title->shadowOpacity, 1.0f);
    auto* anonymous = dynamic_cast<TextItem*>(layout->getComponent("_text_", false));
    ASSERT_NE(anonymous, nullptr);
    EXPECT_EQ(anonymous->getString(), "anonymous");
    EXPECT_EQ(anonymous->getColorMode(), 0);
    EXPECT_EQ(layout->getTextItem("_Text_", true), nullptr);
    auto* box = dynamic_cast<RectangleItem*>(layout->getComponent("box", false));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getBounds(), (engine::Rect<float>(1.0f, 2.0f, 3.0f, 4.0f)));
    // A textSub that names a rect changes nothing and writes a log entry naming the rect.
    EXPECT_NE(m_engine.log.find("textSub \"box\""), std::string::npos);
}

// Names the reader does not know are read safely and told: an attribute it does not know is passed over, and an
// element of an unknown name is a warning naming it and its file while its children are read in place. A zero
// byte in an attribute name is no XML: the layout does not load, and its error names the place.
TEST_F(ScreenLayoutTest, UnknownNamesAreReadSafelyAndTold) {
    bool loaded = true;
    // The NUL byte is built with std::string concatenation, because a string literal would end at
    // that byte.
    const Ref<ScreenLayout> refused =
        loadBody(std::string("<text name=\"t\" string") + '\0' + "zz=\"a\" x=\"1\"/>", nullptr, &loaded);
    EXPECT_FALSE(loaded);
    // A refused load builds none of its elements.
    EXPECT_EQ(refused->getTextItem("t", false), nullptr);
    EXPECT_THAT(refused->getLoadError(),
                testing::HasSubstr("NUL character in the document\nXML Location: near line 1, column 30"));
    EXPECT_THAT(refused->getLoadError(), testing::HasSubstr("layouts/test.xml"));

    const Ref<ScreenLayout> layout = loadBody("<text name=\"t\" font=\"f\" stringzz=\"a\" x=\"1\"/>"
                                              "<txet name=\"odd\"><rect name=\"inside\"/></txet><radioGroup/>");
    TextItem* const text = layout->getTextItem("t", false);
    ASSERT_NE(text, nullptr);
    // The unknown attribute "stringzz" is ignored, so the string stays empty while the following x
    // is still read.
    EXPECT_EQ(text->getString(), "");
    EXPECT_EQ(text->getPosition().x, 1.0f);
    EXPECT_NE(layout->getComponent("inside", false), nullptr);
    EXPECT_THAT(m_engine.log, testing::HasSubstr("WARNING: UNKNOWN LAYOUT ELEMENT <txet>: ITS CHILDREN ARE READ IN "
                                                 "PLACE (XML File: layouts/test.xml, XML Location: near line 1"));
    // Known containers that build nothing of their own are no warning.
    EXPECT_EQ(m_engine.log.find("<radioGroup>"), std::string::npos);
    EXPECT_EQ(m_engine.log.find("<screen>"), std::string::npos);
}

TEST_F(ScreenLayoutTest, LoadFailuresNameTheFileAndTheChain) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files; // file, body
        const char* message;                                    // expected in the report; empty: none
    };
    std::vector<std::pair<std::string, std::string>> deep;
    // This builds 18 files d0 to d17, each including the next, which is 17 levels of include: one
    // more than allowed.
    for (int i = 0; i <= 17; ++i) {
        deep.emplace_back("layouts/d" + std::to_string(i) + ".xml",
                          i < 17 ? "<include file=\"layouts/d" + std::to_string(i + 1) + ".xml\"/>" : "<rect/>");
    }
    // This keeps d0 to d15 and ends with d16, which holds only the rect. That is 16 levels, the
    // most the loader accepts.
    std::vector<std::pair<std::string, std::string>> sixteen(deep.begin(), deep.begin() + 16);
    sixteen.emplace_back("layouts/d16.xml", "<rect name=\"deepest\"/>");
    // A missing root file reports only the engine's could-not-be-loaded line and no error message.
    // In the self-include case, "Layouts\A.xml" is detected as a.xml itself, so include paths are
    // matched regardless of case and slash direction. The cycle chain prints each path as it was
    // written.
    const Case cases[] = {
        {"missing file", {}, ""},
        {"missing include",
         {{"layouts/a.xml", R"(<include file="layouts/none.xml"/>)"}},
         "LAYOUT INCLUDE \"layouts/none.xml\" NOT FOUND"},
        {"self include",
         {{"layouts/a.xml", R"(<include file="Layouts\A.xml"/>)"}},
         "LAYOUT INCLUDE CYCLE: \"layouts/a.xml\" -> \"Layouts\\A.xml\""},
        {"A B A",
         {{"layouts/a.xml", R"(<include file="layouts/b.xml"/>)"},
          {"layouts/b.xml", R"(<include file="layouts/a.xml"/>)"}},
         "LAYOUT INCLUDE CYCLE: \"layouts/a.xml\" -> \"layouts/b.xml\" -> \"layouts/a.xml\""},
        {"depth 17", deep, "LAYOUT INCLUDES NESTED MORE THAN 16 DEEP"},
        {"mismatched end", {{"layouts/a.xml", "<rect/></group>"}}, "Mis-matched end group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both logs are cleared so each case sees only its own messages.
        m_errors.log.clear();
        m_engine.log.clear();
        std::string root = "layouts/absent.xml";
        for (const auto& [file, body] : c.files) {
            addLayout(file, body);
        }
        if (!c.files.empty()) {
            // The first file listed is the root that starts the include chain.
            root = c.files.front().first;
        }
        const Ref<ScreenLayout> layout(new ScreenLayout());
        EXPECT_FALSE(layout->loadLayout(root, nullptr));
        EXPECT_TRUE(layout->hasLoadFailed());
        EXPECT_NE(m_engine.log.find("SCREEN LAYOUT \"" + root + "\" COULD NOT BE LOADED\n"), std::string::npos);
        if (*c.message) {
            EXPECT_NE(m_errors.log.find(c.message), std::string::npos) << m_errors.log;
            // Every error report also names the root file that was being loaded.
            EXPECT_NE(m_errors.log.find(root), std::string::npos) << m_errors.log;
        }
    }
    // Sixteen deep is still allowed.
    for (const auto& [file, body] : sixteen) {
        addLayout(file, body);
    }
    const Ref<ScreenLayout> layout(new ScreenLayout());
    EXPECT_TRUE(layout->loadLayout("layouts/d0.xml", nullptr));
    EXPECT_NE(layout->getComponent("deepest", false), nullptr);
    // An empty path fails the load.
    EXPECT_FALSE(layout->loadLayout("", nullptr));
}

TEST_F(ScreenLayoutTest, SecondLoadKeepsComponentsAndDropsKeyActions) {
    addLayout("layouts/one.xml", R"(<rect name="first"/><keyAction key="a" action="x"/>)");
    addLayout("layouts/two.xml", R"(<group name="inner"><include file="layouts/part.xml"/></group>)");
    // The include with an empty file attribute does not make this load fail.
    addLayout("layouts/part.xml", R"(<rect name="included"/><include file=""/>)");
    const Ref<ScreenLayout> layout(new ScreenLayout("layouts/one.xml", nullptr));
    // A layout constructed from a path takes that path as its name.
    EXPECT_EQ(layout->getName(), "layouts/one.xml");
    EXPECT_EQ(layout->getKeyActions().size(), 1u);
    EXPECT_TRUE(layout->loadLayout("layouts/two.xml", nullptr));
    EXPECT_NE(layout->getComponent("first", false), nullptr);
    // The second load keeps the components from the first load but drops its key actions.
    EXPECT_TRUE(layout->getKeyActions().empty());
    // An included file's components land in the group open at the include.
    EXPECT_EQ(layout->getComponent("included", false)->getParent(), layout->getGroup("inner", false));
}

} // namespace
} // namespace toolstest
