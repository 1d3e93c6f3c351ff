// The commenting character's tests' fixture.
#include "tests/game/hud/MidasDudeFixture.h"

#include "data/DataAccess.h"
#include "engine/UpdateContext.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TheoraWriter.h"
#include "tests/tools/PixelFont.h"

#include <cstdint>

namespace hudtest {

namespace {

// Groups for image and animation visuals, two places effects start at, and the quote group with the bubble's
// attach and the default quote text at the same place.
constexpr const char* kDudeLayout = R"(<screen>
    <group name="portrait" x="40" y="60"/>
    <group name="animattach" x="40" y="60"/>
    <group name="fxspot" x="5" y="6"/>
    <group name="sparkspot" x="70" y="80"/>
    <group name="quotegroup">
        <group name="bubbleattach" x="190" y="4"/>
        <group x="190" y="4"><text name="quotetext" font="pixel" yAlign="middle" color="0,0,0"/></group>
    </group>
</screen>)";

} // namespace

// Each picture entry becomes a solid-colour PNG file and a theme image of the same name; the
// animation, pixel font, layout and data set follow, and the factory is registered last.
// "bubble_zero" is 0 pixels wide, and the quote test expects the "broken" class's error to name
// it.
MidasDudeFixture::MidasDudeFixture() {
    const struct {
        const char* name;
        int width;
        int height;
        uint32_t pixel;
    } pictures[] = {
        {"bubble_left", 6, 14, 0xff3050c0u},      {"bubble_right", 8, 14, 0xffc03050u},
        {"bubble_filler", 10, 12, 0xfff0e8d0u},   {"bubble_shade", 4, 4, 0xff80c080u},
        {"bubble_filler11", 11, 12, 0xfff0e8d0u}, {"bubble_filler12", 12, 12, 0xfff0e8d0u},
        {"bubble_zero", 0, 12, 0xfff0e8d0u},      {"midas_idle", 16, 16, 0xff40a040u},
        {"midas_nod", 16, 16, 0xff4040a0u},       {"midas_shrug", 16, 16, 0xffa04040u},
        {"midas_ouch", 16, 16, 0xffa0a040u},      {"midas_cheer", 16, 16, 0xffe0e0e0u},
        {"midas_glance", 16, 16, 0xff40a0a0u},    {"midas_frenzy", 16, 16, 0xffe08020u},
        {"midas_z1", 8, 8, 0xff202080u},          {"midas_z2", 8, 8, 0xff2020a0u},
        {"midas_z3", 8, 8, 0xff2020c0u},
    };
    // Collects one theme <image> entry per picture, each pivoted at its upper left, so the theme
    // names match the picture names.
    std::string images;
    for (const auto& picture : pictures) {
        const std::string file = std::string("img/") + picture.name + ".png";
        addPicture(file, picture.width, picture.height, picture.pixel);
        images += std::string("<image name=\"") + picture.name + "\" fullPath=\"" + file + "\" pivot=\"upperleft\"/>";
    }
    // Four frames at 8 frames a second: one play takes 0.5 s.
    std::vector<testsupport::YuvFrame> frames;
    // Flat 16 x 16 frames with luma 40, 90, 140 and 190, so each frame differs from the next.
    for (int i = 0; i < 4; ++i) {
        frames.push_back(testsupport::flatFrame(16, 16, static_cast<uint8_t>(40 + i * 50), 128, 128));
    }
    m_engine.addFile("anim/wave.tfr", testsupport::writeTheoraFile(frames));
    m_engine.addFile("anim/wave.xml", "<animations fileName='anim/wave.tfr'>"
                                      "<animation name='wave' startFrame='0' endFrame='3' frameRate='8'/>"
                                      "</animations>");
    images += R"(<animdata name="wave" fullPath="anim/wave.xml" pivot="center"/>)";
    // Loaded only once every image and the animdata entry have been appended.
    loadTheme(*m_theme, "themes/midas.xml", "<theme>" + images + "</theme>");

    m_font = toolstest::pixelFont(m_engine, toolstest::pixelGlyphs("ACDEGHILNOPQRSTUWY"), 32);
    // Registered as "pixel", the font the layout's quote text item asks for.
    m_engine.fontCache.insert("pixel", m_font.get());
    m_engine.addFile("layouts/midas.xml", kDudeLayout);

    m_engine.addFile("midasdude.xml", testsupport::readFile(QUILLAMOOR_FIXTURES "/game/midasdude.xml"));
    // An empty string means the data file was read without errors. A failure is reported, but
    // construction still goes on.
    EXPECT_EQ(datatest::readDataFile("midasdude.xml", m_set.get()), "");
    m_engine.addFile("config/datasets.xml", "<velmarisdata/>");
    DataAccess::instance()->pushDataSet(m_set.get(), "");
    MidasDude::registerFactory();

    // Tests set this to nullptr to play "between levels", where no idle time builds up.
    m_manager.currentLevel = &m_level;
}

// Resetting the singleton drops the data set pushed in the constructor, so the next test starts
// without it.
MidasDudeFixture::~MidasDudeFixture() {
    DataAccess::resetInstance();
}

engine::Ref<MidasDude> MidasDudeFixture::make(const std::string& name) {
    // A failed instantiation returns a null Ref, and only a made character is attached.
    const engine::Ref<MidasDude> dude(instantiate<MidasDude, MidasDudeClass>(name, nullptr));
    if (dude) {
        dude->attach();
    }
    return dude;
}

void MidasDudeFixture::step(MidasDude& dude, float dt) {
    engine::UpdateContext ctx;
    ctx.dt = dt;
    // The screen's animations advance before the character reads their state in its own update.
    dude.getComponent()->update(&ctx);
    dude.update(dt);
}

void MidasDudeFixture::run(MidasDude& dude, float seconds) {
    // With frames of 1/64 s the sum stays exact, so the loop runs ceil(seconds × 64) steps. For
    // example, 4.9 s gives 314 steps, or 4.90625 s.
    for (float t = 0.0f; t < seconds; t += kFrame) {
        step(dude);
    }
}

std::string MidasDudeFixture::phaseOf(const MidasDude& dude) {
    // An event being played takes precedence over the state that is still active beneath it.
    return dude.isInEvent() ? "event:" + dude.getCurrentEventName() : "state:" + dude.getActiveStateName();
}

std::vector<std::string> MidasDudeFixture::trace(MidasDude& dude, float seconds) {
    // Starts from the phase before any step, so an unchanged phase still gives one entry.
    std::vector<std::string> phases{phaseOf(dude)};
    for (float t = 0.0f; t < seconds; t += kFrame) {
        step(dude);
        // Only a change is appended, so a phase that returns later is listed again, as in
        // {"state:__base", "event:nod", "event:shrug", "state:__base"}.
        if (phaseOf(dude) != phases.back()) {
            phases.push_back(phaseOf(dude));
        }
    }
    return phases;
}

} // namespace hudtest
