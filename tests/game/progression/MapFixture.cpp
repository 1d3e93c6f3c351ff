// The chapter map's tests' fixture.
#include "tests/game/progression/MapFixture.h"

#include "engine/UpdateContext.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/TheoraWriter.h"

#include <filesystem>

namespace progressiontest {

namespace {

// Paths relative to this root are the names under which the engine's files and images are
// registered.
const std::string kMapRoot = QUILLAMOOR_FIXTURES "/progression/maproot";

} // namespace

void loadMapWorld(testsupport::PixelTestEngine& engine, Theme& theme, DataSet& set) {
    engine.setLooseFiles(true);
    datatest::addFolder(engine, kMapRoot);
    // Each .png is decoded and added under its path relative to the root, with forward slashes;
    // for example, root/ui/x.png becomes ui/x.png.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kMapRoot)) {
        if (entry.path().extension() == ".png") {
            const std::string name = std::filesystem::relative(entry.path(), kMapRoot).generic_string();
            engine.addPixelImage(name, testsupport::loadPng(entry.path().string()).get());
        }
    }
    // Walking frames grey, jumping frames light, cheering frames dark: a frame tells which image shows.
    std::vector<testsupport::YuvFrame> frames;
    for (int i = 0; i < 11; ++i) {
        // Frames 0-3 have luma 100 to 130 and frames 4-7 have 200 to 230. Frames 8-10 use 30 + i,
        // so frame 9 is 39. Every frame has flat chroma 128.
        const uint8_t luma = static_cast<uint8_t>(i < 4 ? 100 + i * 10 : i < 8 ? 200 + (i - 4) * 10 : 30 + i);
        frames.push_back(testsupport::flatFrame(16, 16, luma, 128, 128));
    }
    engine.addFile("anim/figure.tfr", testsupport::writeTheoraFile(frames));
    theme.loadFile("themes/map.xml");
    // An empty result means the data file was read without error.
    EXPECT_EQ(datatest::readDataFile("config/maps.xml", &set), "");
}

MapFixture::MapFixture() {
    loadMapWorld(m_engine, *m_theme, *m_set);
    m_scene->setInteractive(true);
}

// The destructor body runs before members are destroyed, so the maps hung into the scene are
// removed while the scene is still alive.
MapFixture::~MapFixture() {
    m_scene->removeAllChildren();
}

VelmarisMapClass& MapFixture::mapClass(const std::string& name) {
    auto* const found = dynamic_cast<VelmarisMapClass*>(m_set->findItem("velmarismapclass / " + name));
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

engine::Ref<VelmarisMap> MapFixture::makeMap(const std::string& className) {
    // The map is restored from velmarismap:global and added to the scene so that it takes input.
    // Its chapter selections are recorded in m_selected.
    engine::Ref<VelmarisMap> map(dynamic_cast<VelmarisMap*>(VelmarisMap::create(mapClass(className), m_key.get())));
    m_scene->addChild(map->getComponent());
    map->chapterSelectedSignal.connect(this, &MapFixture::onChapterSelected);
    return map;
}

void MapFixture::onChapterSelected(const std::string& chapter) {
    m_selected.push_back(chapter);
}

// The map's own update runs first, then updateSignal carries the same dt to the parts the engine
// drives.
void MapFixture::frame(VelmarisMap& map, float dt) {
    map.update(dt);
    engine::UpdateContext ctx;
    ctx.dt = dt;
    m_engine.updateSignal.emit(&ctx);
}

bool MapFixture::runUntil(VelmarisMap& map, VelmarisMap::MapState* state, float dt, int limit) {
    for (int i = 0; i < limit && map.getState() != state; ++i) {
        frame(map, dt);
    }
    return map.getState() == state;
}

// The pointer moves first so that it is already at the point when the button goes down and up.
void MapFixture::click(int x, int y) {
    m_engine.mouseMoveSignal.emit(engine::Vector2<int>(x, y));
    m_engine.leftDownSignal.emit(engine::Vector2<int>(x, y));
    m_engine.leftUpSignal.emit(engine::Vector2<int>(x, y));
}

void MapFixture::pressKey(int code) {
    m_engine.keyDownSignal.emit(code);
    m_engine.keyUpSignal.emit(code);
}

} // namespace progressiontest
