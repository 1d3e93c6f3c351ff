// Themes: the look-up matrix through the parent chain, the duplicate rule of each kind, resource
// paths, degenerate theme files and the never-used report.
#include "engine/Surface.h"
#include "tests/support/FakeProcessMusicPlayer.h"
#include "tests/tools/ThemeFixture.h"
#include "tools/GameMusicClip.h"
#include "tools/ThemeDocHandler.h"

#include <atomic>
#include <gmock/gmock.h>
#include <string>
#include <thread>
#include <vector>

namespace toolstest {
namespace {

using testing::HasSubstr;

// A distinct pixel word for each picture, so firstPixel shows which file a look-up reached.
constexpr uint32_t kOwn = 0xff102030u;
constexpr uint32_t kBase = 0xff010203u;
constexpr uint32_t kParent = 0xff405060u;

// basePath img is joined to each file name, which gives the img/ names the constructor registers.
// The layer named OWN finds Own, because look-ups ignore case. Both is defined once as an image
// and once as a composite.
constexpr char kChildTheme[] = R"(<theme basePath="img">
  <image name="Own" file="own.png"/>
  <image name="Base" file="base.png"/>
  <image name="Both" file="own.png"/>
  <composite name="Comp" lazy="true"><surface image="base"/><surface image="OWN" action="add"/></composite>
  <composite name="Both" lazy="true"><surface image="base"/></composite>
</theme>)";
constexpr char kParentTheme[] = R"(<theme basePath="img"><image name="InParent" file="parent.png"/></theme>)";

// Everything the child defines when nothing has been looked up. Names are lower-cased, and
// surfaces come before composites, each group in alphabetical order.
constexpr char kChildUnused[] = "Surface: base\nSurface: both\nSurface: own\n"
                                "Surface Composite: both\nSurface Composite: comp\n";
constexpr char kParentUnused[] = "Surface: inparent\n";

class ThemeTest : public ThemeFixture {
protected:
    // The pictures are registered under the joined paths that basePath img produces.
    ThemeTest() {
        addPicture("img/own.png", 2, 2, kOwn);
        addPicture("img/base.png", 2, 2, kBase);
        addPicture("img/parent.png", 3, 3, kParent);
    }
};

TEST_F(ThemeTest, LookUpMatrix) {
    const struct {
        const char* name;
        bool optional;
        uint32_t pixel; // 0: no surface
        const char* error;
        const char* childUnused;
        const char* parentUnused;
    } cases[] = {
        {"own", false, kOwn, "", "Surface: base\nSurface: both\nSurface Composite: both\nSurface Composite: comp\n",
         kParentUnused},
        {"OWN", true, kOwn, "", "Surface: base\nSurface: both\nSurface Composite: both\nSurface Composite: comp\n",
         kParentUnused},
        // The composite looks its layers up as required surfaces, which records them.
        {"comp", false, 0xff112233u, "", "Surface: both\nSurface Composite: both\n", kParentUnused},
        {"comp", true, 0xff112233u, "", "Surface: both\nSurface Composite: both\n", kParentUnused},
        // The image wins over the composite of its name, which is built all the same.
        {"both", false, kOwn, "", "Surface: own\nSurface Composite: comp\n", kParentUnused},
        {"both", true, kOwn, "", "Surface: own\nSurface Composite: comp\n", kParentUnused},
        {"inparent", false, kParent, "", kChildUnused, ""},
        {"inparent", true, kParent, "", kChildUnused, ""},
        {"missing", false, 0, "COULDN'T LOAD SURFACE \"missing\" IN THEME \"themes/child.xml\"", kChildUnused,
         kParentUnused},
        {"missing", true, 0, "", kChildUnused, kParentUnused},
        {"", false, 0, "", kChildUnused, kParentUnused},
        {"", true, 0, "", kChildUnused, kParentUnused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.name << "\" optional " << c.optional);
        // Fresh themes each round, so one case's look-ups cannot mark entries as used for the next
        // case.
        const engine::Ref<Theme> parent(new Theme());
        const engine::Ref<Theme> child(new Theme());
        loadTheme(*parent, "themes/parent.xml", kParentTheme);
        loadTheme(*child, "themes/child.xml", kChildTheme);
        child->setParent(parent.get());
        engine::Surface* surface = nullptr;
        // errorOf catches the exception, so surface stays null when a required look-up throws.
        const std::string error = errorOf([&] { surface = child->getSurface(c.name, c.optional); });
        // HasSubstr of an empty string always matches. The next check is what fails a case that
        // expects no error but gets one, or expects an error but gets none.
        EXPECT_THAT(error, HasSubstr(c.error));
        EXPECT_EQ(error.empty(), std::string(c.error).empty());
        EXPECT_EQ(firstPixel(surface), c.pixel);
        // The parent lists inparent as unused unless the look-up fell through the child to the
        // parent.
        EXPECT_EQ(usageOf(*child), c.childUnused);
        EXPECT_EQ(usageOf(*parent), c.parentUnused);
    }
}

TEST_F(ThemeTest, SurfacesAreLoadedOnceOnDemandAndShared) {
    loadTheme(*m_theme, "themes/t.xml",
              R"(<theme><image name="a" fullPath="img/own.png"/><image name="now" fullPath="img/base.png"
                 demandload="false" pivot="upperleft" alphatype="add"/></theme>)");
    // Only "now", with demandload false, is loaded while the theme is read.
    EXPECT_EQ(m_engine.imageLoads, 1);
    engine::Surface* const first = m_theme->getSurface("a", false);
    // A look-up in other case finds the same surface. The next check shows it loaded nothing more.
    EXPECT_EQ(m_theme->getSurface("A", false), first);
    EXPECT_EQ(m_engine.imageLoads, 2);
    engine::Surface* const now = m_theme->getSurface("now", false);
    // alphatype add gives the additive pixel kind, and pivot upperleft puts the origin at 0.
    EXPECT_EQ(now->getPixelKind(), engine::kPixelAlphaAdd);
    EXPECT_EQ(now->getOrigin()[0], 0.0f);
    // The default pivot is the centre: (w / 2, h / 2).
    EXPECT_EQ(first->getOrigin()[0], 1.0f);
    // Without an alphatype, the picture uses alpha blending.
    EXPECT_EQ(first->getPixelKind(), engine::kPixelAlphaBlend);
}

TEST_F(ThemeTest, DuplicateRulePerKind) {
    // Modules go to the music player of the process as the theme is read.
    const testsupport::FakeProcessMusicPlayer music;
    addPicture("one.png", 1, 1, 0xff000001u);
    addPicture("two.png", 1, 1, 0xff000002u);
    m_engine.addFile("fx/one.xml", "<particleSystem/>");
    m_engine.addFile("fx/two.xml", "<particleSystem/>");
    // Each kind is defined twice. Mostly the names differ only in case; comp and tune repeat
    // exactly.
    loadTheme(*m_theme, "themes/t.xml", R"(<theme>
      <image name="img" fullPath="one.png"/>             <image name="IMG" fullPath="two.png"/>
      <composite name="comp"><surface image="img"/></composite>
      <composite name="comp"><surface image="img"/><surface image="img" action="antimask"/></composite>
      <animation name="anim" animdata="first"/>          <animation name="Anim" animdata="second"/>
      <music name="song" fullPath="one.ogg"/>            <music name="SONG" fullPath="two.ogg"/>
      <mod name="tune" fullPath="one.mod"/>              <mod name="tune" fullPath="two.mod"/>
      <color name="c" value="1,2,3"/>                    <color name="C" value="4,5,6"/>
      <vector name="v" vector="1,2"/>                    <vector name="V" vector="3,4"/>
      <particleEffect name="fx" fullPath="fx/one.xml"/>  <particleEffect name="FX" fullPath="fx/two.xml"/>
      <randmusic name="rm"><track name="song"/></randmusic>
      <randmusic name="RM"><track name="song"/><track name="nothing"/></randmusic>
    </theme>)");
    // Replaced by the later definition: images, composites, animations, random music.
    EXPECT_EQ(firstPixel(m_theme->getSurface("img", false)), 0xff000002u);
    EXPECT_EQ(firstPixel(m_theme->getSurface("comp", false)), 0u); // antimask by an opaque layer
    Theme::AnimationEntry animation;
    // findAnimation fills the entry it is given and reports whether the name was found.
    ASSERT_TRUE(m_theme->findAnimation("ANIM", animation));
    EXPECT_EQ(animation.animData, "second");
    // Kept from the first definition: music, modules, colours, vectors, effects.
    std::string resolved;
    // getMusic also fills resolved. The file of the first definition is the one kept.
    EXPECT_EQ(m_theme->getMusic("song", resolved)->getFile(), "one.ogg");
    // Only the first module was opened, so the duplicate mod line never reached the player.
    EXPECT_EQ(music.record.calls, (std::vector<std::string>{"start", "openModule one.mod -> 0"}));
    // Colour parts are bytes out of 255, and a colour with no fourth value has full alpha.
    EXPECT_FLOAT_EQ(m_theme->getColor("c").r, 1.0f / 255.0f);
    EXPECT_FLOAT_EQ(m_theme->getColor("c").a, 1.0f);
    EXPECT_EQ(m_theme->getVector("v").x, 1.0f);
    EXPECT_EQ(m_theme->getEffect("fx")->file, "fx/one.xml");
    // The second random list has an entry that resolves to nothing, the first had none: some of
    // 40 draws come back empty.
    int empty = 0;
    // rm was replaced by RM, whose "nothing" track resolves to null, so some of the 40 draws are
    // expected to come back empty.
    for (int i = 0; i < 40; ++i) {
        empty += m_theme->getMusic("rm", resolved) == nullptr;
    }
    EXPECT_GT(empty, 0);
}

TEST_F(ThemeTest, ColoursAndVectorsComeFromTheNearestThemeThatHasThem) {
    const engine::Ref<Theme> grandparent(new Theme());
    loadTheme(*grandparent, "themes/g.xml", R"(<theme><color name="ink" value="52,40,58"/></theme>)");
    const engine::Ref<Theme> parent(new Theme());
    loadTheme(*parent, "themes/p.xml",
              R"(<theme><color name="red" value="255,0,0,128"/><vector name="v" vector="5,6"/></theme>)");
    parent->setParent(grandparent.get());
    loadTheme(*m_theme, "themes/c.xml", R"(<theme><color name="Red" value="0,0,255"/></theme>)");
    m_theme->setParent(parent.get());
    // The child's own colour wins over the parent's; what it lacks comes from up the chain.
    EXPECT_EQ(m_theme->getColor("RED").b, 1.0f);
    EXPECT_EQ(m_theme->getColor("red").r, 0.0f);
    // The parent answers with its own colour, whose fourth value, 128, becomes alpha 128 / 255.
    EXPECT_FLOAT_EQ(parent->getColor("red").a, 128.0f / 255.0f);
    // Ink is found two levels up, in the grandparent.
    EXPECT_FLOAT_EQ(m_theme->getColor("Ink").r, 52.0f / 255.0f);
    EXPECT_EQ(m_theme->getVector("v").x, 5.0f);
    // Unknown everywhere: white and (0, 0).
    EXPECT_EQ(m_theme->getColor("nosuch").g, 1.0f);
    EXPECT_EQ(m_theme->getVector("nosuch").y, 0.0f);
}

TEST_F(ThemeTest, PathJoin) {
    using Handler = Theme::ThemeDocHandler;
    const std::string longBase(290, 'd');
    // An empty base returns the file name unchanged, with no leading slash.
    EXPECT_EQ(Handler::joinPath("", "a.png"), "a.png");
    EXPECT_EQ(Handler::joinPath("res/ui", "a.png"), "res/ui/a.png");
    // A 290-character base is kept whole.
    EXPECT_EQ(Handler::joinPath(longBase, "a.png"), longBase + "/a.png");
    engine::Params attributes;
    attributes.addAttribute("fullPath", "res/Full.png");
    // With only fullPath present, it is returned as given and the base is ignored.
    EXPECT_EQ(Handler::resolvePath("base", attributes), "res/Full.png");
    attributes.addAttribute("file", "a.png");
    // With both attributes present, file joined to the base is chosen over fullPath.
    EXPECT_EQ(Handler::resolvePath("base", attributes), "base/a.png");
    EXPECT_EQ(Handler::resolvePath("", attributes), "a.png");
}

TEST_F(ThemeTest, PathsReachTheEnginesResolver) {
    // A 300-character path is kept whole; ".." is refused by the resolver, not by the join.
    const std::string folder = std::string(150, 'a') + "/" + std::string(140, 'b');
    m_engine.addFile(folder + "/fx.xml", "<particleSystem/>");
    // secret.xml exists, so a null effect below comes from the resolver's refusal, not from a
    // missing file.
    m_engine.addFile("secret.xml", "<particleSystem/>");
    loadTheme(*m_theme, "themes/t.xml",
              "<theme basePath=\"" + folder + "\"><particleEffect name=\"long\" file=\"fx.xml\"/></theme>");
    loadTheme(*m_theme, "themes/u.xml",
              R"(<theme basePath="themes"><particleEffect name="escape" file="../secret.xml"/></theme>)");
    ASSERT_NE(m_theme->getEffect("long"), nullptr);
    // The stored file is the folder plus "/fx.xml": 291 + 7 = 298 characters.
    EXPECT_EQ(m_theme->getEffect("long")->file.size(), folder.size() + 7);
    EXPECT_EQ(m_theme->getEffect("escape"), nullptr);
    // The refused path is logged as joined, with its ".." still in it.
    EXPECT_THAT(m_engine.log, HasSubstr("WARNING: Theme unable to load effect themes/../secret.xml"));
}

TEST_F(ThemeTest, DegenerateThemeFiles) {
    const struct {
        const char* body;
        const char* error;
    } cases[] = {
        {R"(<image file="a.png"/>)", "No friendly name for theme image entry"},
        {R"(<animdata file="a.xml"/>)", "No friendly name for theme anim entry"},
        {R"(<particleEffect file="a.xml"/>)", "No friendly name for theme particleEffect entry"},
        {R"(<animation name="x"/>)", "ANIMATION ENTRY HAS NO animdata TAG"},
        {R"(<animation animdata="x"/>)", "ANIMATION ENTRY HAS NO name TAG"},
        {R"(<track name="a"/>)", "misplaced \"track\" tag!"},
        {R"(<composite><surface image="a"/></composite>)", "COMPOSITE WITH NO NAME!"},
        {R"(<randmusic><track name="a"/></randmusic>)", "NAMELESS RANDMUSIC!"},
        {R"(<randmusic name="a"><randmusic name="b"></randmusic><track name="x"/></randmusic>)",
         "misplaced \"track\" tag!"},
        // A composite that is built at its end tag needs its layers already defined.
        {R"(<composite name="c"><surface image="later"/></composite><image name="later" file="a.png"/>)",
         "COULDN'T LOAD SURFACE \"later\""},
        {"<image name=\"missing file\"", "themes/t.xml"},
        // A layer that names no image, first or later, lazy or not, is the missing picture's error.
        {R"(<composite name="Bare"><surface imgae="a"/></composite>)",
         "COULDN'T LOAD SURFACE FOR LAYER 1 OF COMPOSITE \"bare\" IN THEME \"themes/t.xml\": THE LAYER NAMES NO IMAGE"},
        {R"(<image name="a" fullPath="img/own.png"/><composite name="c"><surface image="a"/><surface action="add"/></composite>)",
         "LAYER 2 OF COMPOSITE \"c\" IN THEME \"themes/t.xml\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // A new theme for each case, so entries from an earlier body cannot satisfy a later one.
        const engine::Ref<Theme> theme(new Theme());
        // Each body is wrapped in a theme element. The error is the message thrown while the file
        // is read.
        const std::string error =
            errorOf([&] { loadTheme(*theme, "themes/t.xml", std::string("<theme>") + c.body + "</theme>"); });
        EXPECT_THAT(error, HasSubstr(c.error));
    }
    // A file that was never added gives the parse error, which names the file.
    EXPECT_THAT(errorOf([&] { m_theme->loadFile("themes/none.xml"); }),
                HasSubstr("COULD NOT PARSE THEME FILE \"themes/none.xml\""));
}

TEST_F(ThemeTest, DegenerateValuesAreClampedOrNamed) {
    addPicture("a.png", 4, 4, kOwn);
    m_engine.addFile("fx.xml", "<particleSystem/>");
    m_engine.addFile("fonts/bad.xml", "<font><unclosed></font>");
    loadTheme(*m_theme, "themes/t.xml", R"(<theme>
      <particleEffect name="many" fullPath="fx.xml" count="1000000000"/>
      <particleEffect name="none" fullPath="fx.xml" count="-3"/>
      <randmusic name="r"><track name="a" weight="1e9"/><track name="b" weight="0"/><track name="" weight="5"/></randmusic>
      <image name="flat" fullPath="a.png" scale="0"/>
      <color value="1,2,3"/>
      <font name="absent" fullPath="fonts/none.xml"/>
      <font name="broken" fullPath="fonts/bad.xml"/>
    </theme>)");
    // The count is clamped to kThemeMaxEffectCount; the log line shows that bound as 64.
    EXPECT_EQ(m_theme->getEffect("many")->count, kThemeMaxEffectCount);
    // A negative count becomes 0.
    EXPECT_EQ(m_theme->getEffect("none")->count, 0);
    EXPECT_THAT(m_engine.log, HasSubstr("count 1000000000 clamped to 64"));
    // The weight is logged in stream notation: 1e9 as 1e+09, clamped to 1e+06.
    EXPECT_THAT(m_engine.log, HasSubstr("themes/t.xml: track a weight 1e+09 clamped to 1e+06"));
    // A font whose file was never added gives no font.
    EXPECT_EQ(m_theme->getFont("absent"), nullptr);
    // A font file with errors is not stored; the engine's log names the file and the reason.
    EXPECT_EQ(m_theme->getFont("broken"), nullptr);
    EXPECT_THAT(m_engine.log, HasSubstr("fonts/bad.xml"));
    // A scale of 0 makes a required look-up throw, while an optional one still returns a surface
    // of zero width.
    EXPECT_THAT(errorOf([&] { m_theme->getSurface("flat", false); }), HasSubstr("COULDN'T LOAD SURFACE \"flat\""));
    EXPECT_EQ(m_theme->getSurface("flat", true)->getWidth(), 0);
}

// A scale beyond the bound once made a picture of no width and a billion rows, each drawn in turn.
TEST_F(ThemeTest, ScalesBeyondTheBoundAreClampedWithAWarning) {
    addPicture("a.png", 2, 2, kOwn);
    loadTheme(*m_theme, "themes/t.xml", R"(<theme>
      <image name="tall" fullPath="a.png" scale="1e60" scaleX="0"/>
      <image name="overflowing" fullPath="a.png" scale="1e30" scaleX="1e30"/>
      <image name="mirrored" fullPath="a.png" scaleY="-100"/>
      <image name="atBound" fullPath="a.png" scale="64"/>
      <image name="plain" fullPath="a.png"/>
      <composite name="comp"><surface image="plain" scale="1000"/></composite>
    </theme>)");
    struct Case {
        const char* name;
        int width;
        int height;
    };
    // tall: 1e60 is clamped to 64 and scaleX 0 gives width 0, so the height is 2 x 64 = 128.
    // mirrored: only Y is scaled, and -100 is clamped to -64, which still gives 128 rows. atBound:
    // 64 is inside the bound and gives 128. comp: its layer's 1000 is clamped to 64.
    for (const Case& c : {Case{"tall", 0, 128}, Case{"overflowing", 128, 128}, Case{"mirrored", 2, 128},
                          Case{"atBound", 128, 128}, Case{"comp", 128, 128}}) {
        engine::Surface* const surface = m_theme->getSurface(c.name, true);
        ASSERT_NE(surface, nullptr) << c.name;
        EXPECT_EQ(surface->getWidth(), c.width) << c.name;
        EXPECT_EQ(surface->getHeight(), c.height) << c.name;
    }
    // 1e60 does not fit a float, so it is logged as the largest float, 3.40282e+38.
    EXPECT_THAT(m_engine.log, HasSubstr("themes/t.xml: tall scale 3.40282e+38 clamped to 64"));
    // Each attribute alone fits a float, yet the logged scale is inf.
    EXPECT_THAT(m_engine.log, HasSubstr("themes/t.xml: overflowing scale inf clamped to 64"));
    EXPECT_THAT(m_engine.log, HasSubstr("themes/t.xml: mirrored scale -100 clamped to -64"));
    EXPECT_THAT(m_engine.log, HasSubstr("themes/t.xml: comp scale 1000 clamped to 64"));
    // A scale of exactly 64 is inside the bound and logs no warning.
    EXPECT_THAT(m_engine.log, testing::Not(HasSubstr("atBound scale")));
}

TEST_F(ThemeTest, ReaderEdgeCases) {
    addPicture("a.png", 2, 2, kOwn);
    loadTheme(*m_theme, "themes/t.xml", R"(<theme>
      <Image name="capital" fullPath="a.png"/>
      <surface image="a"/>
      <composite name="first"><surface image="x"/>
      <composite name="second" lazy="true"><image name="inner" fullPath="a.png"/><surface image="inner" scale="2"
        alphatype="none" action="mask"/><surface image="inner"/></composite></composite>
    </theme>)");
    // Element names keep their case: Image is not the image tag, so no surface is defined.
    EXPECT_EQ(m_theme->getSurface("capital", true), nullptr);
    EXPECT_EQ(m_theme->getSurface("first", true), nullptr);
    // second is read although it is nested inside first, and it is lazy, so it is built here.
    engine::Surface* const second = m_theme->getSurface("second", false);
    // The first layer sets kind and scale and ignores the action; the second overwrites.
    EXPECT_EQ(second->getPixelKind(), engine::kPixelOpaque);
    // The layer's scale of 2 doubles the 2-pixel picture to 4.
    EXPECT_EQ(second->getWidth(), 4);
    EXPECT_EQ(firstPixel(second), kOwn);
    // The image defined inside the composite is registered in the theme at its own size; the
    // layer's scale does not change it.
    EXPECT_EQ(m_theme->getSurface("inner", false)->getWidth(), 2);
}

TEST_F(ThemeTest, ReloadClearsAndDropsTheParent) {
    addPicture("a.png", 1, 1, kOwn);
    const engine::Ref<Theme> parent(new Theme());
    m_theme->setParent(parent.get());
    loadTheme(*m_theme, "themes/t.xml", R"(<theme><image name="a" fullPath="a.png"/><music name="m" fullPath="m.ogg"/>
      <color name="kept" value="0,0,0"/></theme>)");
    m_engine.addFile("themes/u.xml", "<theme/>");
    // reload drops the parent and the entries of the earlier file.
    m_theme->reload("themes/u.xml");
    EXPECT_EQ(m_theme->getParent(), nullptr);
    EXPECT_EQ(m_theme->getSurface("a", true), nullptr);
    std::string resolved;
    EXPECT_EQ(m_theme->getMusic("m", resolved), nullptr);
    // An unknown name would give white, so r of 0 is the black defined before the reload, still
    // answered.
    EXPECT_EQ(m_theme->getColor("kept").r, 0.0f);
    // A theme never becomes its own ancestor.
    parent->setParent(m_theme.get());
    m_theme->setParent(parent.get());
    EXPECT_EQ(m_theme->getParent(), nullptr);
}

TEST_F(ThemeTest, UsageReportSkipsWhatWasUsedAndTheParent) {
    addPicture("a.png", 1, 1, kOwn);
    m_engine.addFile("fx.xml", "<particleSystem/>");
    loadTheme(*m_theme, "themes/t.xml", R"(<theme>
      <image name="layer" fullPath="a.png"/><image name="unused" fullPath="a.png"/>
      <composite name="comp"><surface image="layer"/></composite>
      <particleEffect name="fx" fullPath="fx.xml"/><particleEffect name="fx2" fullPath="fx.xml"/>
      <music name="song" fullPath="s.ogg"/><music name="tune" fullPath="t.ogg"/>
    </theme>)");
    // Building comp looks up its layer, which marks both comp and layer as used.
    m_theme->getSurface("comp", false);
    m_theme->getEffect("fx");
    std::string resolved;
    m_theme->getMusic("song", resolved);
    // Here the report lists surfaces, then effects, whose definition and pool are each listed for
    // fx2, then music.
    EXPECT_EQ(usageOf(*m_theme), "Surface: unused\nFX Definition: fx2\nFX Pool: fx2\nMusic: tune\n");
}

TEST_F(ThemeTest, LoadingThreadFillsWhileTheMainThreadLooksUp) {
    addPicture("a.png", 8, 8, kOwn);
    // 200 images, each with a lazy composite that adds the image to base.
    std::string text = "<theme>";
    for (int i = 0; i < 200; ++i) {
        text += "<image name=\"img" + std::to_string(i) + "\" fullPath=\"a.png\"/>";
        text += "<composite name=\"c" + std::to_string(i) + "\" lazy=\"true\"><surface image=\"img" +
                std::to_string(i) + "\"/><surface image=\"base\" action=\"add\"/></composite>";
    }
    text += "</theme>";
    // base comes from an earlier file in the same theme, so the composites in many.xml can find
    // it.
    loadTheme(*m_theme, "themes/base.xml", R"(<theme><image name="base" fullPath="a.png"/></theme>)");
    m_engine.addFile("themes/many.xml", text);
    std::atomic<bool> done{false};
    // The loader reads into the same theme that the main thread queries below.
    std::thread loader([&] {
        m_theme->loadFile("themes/many.xml");
        done = true;
    });
    // Look-ups of composites that may be half there, while the loader adds and replaces entries.
    for (int round = 0; !done || round < 2; ++round) {
        // At least two rounds run, and more until the loader finishes. Optional look-ups of names
        // not yet read return without throwing.
        for (int i = 0; i < 200; i += 7) {
            m_theme->getSurface("c" + std::to_string(i), true);
        }
    }
    // Joined before the final checks, so every entry has been read.
    loader.join();
    for (int i = 0; i < 200; ++i) {
        // Each composite is its own image plus base, both taken from a.png, so every one gives the
        // same pixel word.
        EXPECT_EQ(firstPixel(m_theme->getSurface("c" + std::to_string(i), false)), 0xff204060u);
    }
}

} // namespace
} // namespace toolstest
