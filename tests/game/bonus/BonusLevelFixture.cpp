// The bonus level's tests' fixture.
#include "tests/game/bonus/BonusLevelFixture.h"

#include "data/DataAccess.h"
#include "engine/Random.h"
#include "engine/UpdateContext.h"
#include "tests/data/DataTestSupport.h"
#include "tests/tools/PixelFont.h"
#include "tools/TextItem.h"

#include <cstdint>

namespace bonustest {

// Builds, in order, a theme of five centred solid pictures, a pixel font, a scene of five layers
// that the fake application shows, and the bonus data. It then pushes the data set onto DataAccess
// and registers the level and sequence factories. The destructor's reset undoes the push.
BonusLevelFixture::BonusLevelFixture() {
    // The gold thingies' speeds are drawn: every test starts the same stream.
    engine::srand(1);
    const struct {
        const char* name;
        int width;
        int height;
        uint32_t pixel;
    } pictures[] = {
        {"seed", 16, 16, 0xff40a040u},  {"weed", 16, 16, 0xffa04040u},     {"gold", 12, 12, 0xffe0c020u},
        {"thingy", 10, 8, 0xff4040a0u}, {"titlepic", 40, 20, 0xff808080u},
    };
    std::string images;
    // Each picture gets a file under img/ and a theme entry of the same name with its pivot at the
    // centre.
    for (const auto& picture : pictures) {
        const std::string file = std::string("img/") + picture.name + ".png";
        addPicture(file, picture.width, picture.height, picture.pixel);
        images += std::string("<image name=\"") + picture.name + "\" fullPath=\"" + file + "\" pivot=\"center\"/>";
    }
    loadTheme(*m_theme, "themes/bonus.xml", "<theme>" + images + "</theme>");
    m_font = toolstest::pixelFont(m_engine, toolstest::pixelGlyphs("0123456789ABDEGNORSU"), 32);
    // m_font keeps the font alive, while the cache is handed only its raw pointer.
    m_engine.fontCache.insert("pixel", m_font.get());

    m_sceneClass->name = "bonusscene";
    // The four plain layers are drawn in this order, and the darkening layer is appended last.
    for (const char* name : {"background", "bonuslevelthingies", "coins", "fx"}) {
        m_sceneClass->layers[name] = new VelmarisSceneLayerClass();
        m_sceneClass->layerOrder.push_back(name);
    }
    const engine::Ref<VelmarisSceneLayerClass> darken(new VelmarisSceneLayerClass());
    darken->darkenLayer = true;
    m_sceneClass->layers["buildingdarken"] = darken;
    m_sceneClass->layerOrder.push_back("buildingdarken");
    // The scene is built from the class only after every layer is in place.
    m_scene = new VelmarisScene(m_sceneClass.get());
    m_app.scene = m_scene.get();

    datatest::addFolder(m_engine, QUILLAMOOR_FIXTURES "/game/bonus");
    EXPECT_EQ(datatest::readDataFile("bonuslevel.xml", m_set.get()), "");
    m_engine.addFile("config/datasets.xml", "<velmarisdata/>");
    DataAccess::instance()->pushDataSet(m_set.get(), "");
    BonusLevel::registerFactory();
    BonusLevelThingySequence::registerFactory();
}

// Clears the application's pointer to the scene, which is a member, and resets DataAccess so the
// next test starts without this data set.
BonusLevelFixture::~BonusLevelFixture() {
    m_app.scene = nullptr;
    DataAccess::resetInstance();
}

engine::Ref<BonusLevel> BonusLevelFixture::make(const std::string& name) {
    // A name without a class gives a null level, which is returned without being started.
    const engine::Ref<BonusLevel> level(instantiate<BonusLevel, BonusLevelClass>(name, nullptr));
    if (level) {
        level->start(&m_host);
        level->attachHUD(nullptr);
        m_manager.currentLevel = level.get();
    }
    return level;
}

engine::Ref<BonusLevelThingySequence> BonusLevelFixture::makeSequence(const std::string& name, BonusLevel& level) {
    const engine::Ref<BonusLevelThingySequence> sequence(
        instantiate<BonusLevelThingySequence, BonusLevelThingySequenceClass>(name, nullptr));
    if (sequence) {
        sequence->setLevel(&level);
        // The sequence's component becomes a child of the thingy layer, so its thingies draw in
        // the scene.
        m_scene->getLayer("bonuslevelthingies")->addChild(sequence->getComponent());
    }
    return sequence;
}

void BonusLevelFixture::step(BonusLevel& level, float dt) {
    level.update(dt);
}

// The state is checked before each step, so a level already in that state returns true without a
// step. For 5 s the loop runs at most 320 frames, since 1/64 adds up exactly, and a last check
// follows the final step.
bool BonusLevelFixture::runUntil(BonusLevel& level, BonusLevel::BonusLevelState* state, float seconds) {
    for (float t = 0.0f; t < seconds; t += kFrame) {
        if (level.getCurrentState() == state) {
            return true;
        }
        step(level);
    }
    return level.getCurrentState() == state;
}

void BonusLevelFixture::click(int x, int y) {
    m_engine.leftDownSignal.emit(engine::Vector2<int>(x, y));
    m_engine.leftUpSignal.emit(engine::Vector2<int>(x, y));
}

// Matches the current state by address against the level's own state members.
std::string BonusLevelFixture::stateName(const BonusLevel& level) {
    const BonusLevel::BonusLevelState* const state = level.getCurrentState();
    const std::pair<const BonusLevel::BonusLevelState*, const char*> names[] = {
        {&level.introState, "intro"},
        {&level.fadeInState, "fadein"},
        {&level.readySetGoState, "readysetgo"},
        {&level.playingState, "playing"},
        {&level.statusState, "status"},
        {&level.fadeOutState, "fadeout"},
        {&level.doneState, "done"},
        {&level.selfDestructState, "selfdestruct"},
    };
    for (const auto& [known, name] : names) {
        if (state == known) {
            return name;
        }
    }
    return "none";
}

std::string BonusLevelFixture::textOf(BonusLevel& level, const std::string& item) {
    // Gives an empty string when there is no screen or no such item.
    TextItem* const text = level.getScreen() ? level.getScreen()->getTextItem(item, true) : nullptr;
    return text ? text->getString() : std::string();
}

} // namespace bonustest
