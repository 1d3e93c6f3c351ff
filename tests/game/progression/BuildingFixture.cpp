// The building tests' fixture.
#include "tests/game/progression/BuildingFixture.h"

#include "data/ClassNameOf.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/HeadlessRender.h"

#include <cstdio>

namespace buildingtest {

// The building script read into the data set by the constructor: timed components at 25 and 50
// percent, a walls tier with copper and gold ranks and common parts, two statue tiers that share a
// plinth for bounds, and a bonus tier.
const char* const kHallScript = R"(<velmarisdata>
<buildingscript name="hall" layout="layouts/hall.xml" darkenrect="dark" buildingcompletesounds="done">
    <component componentname="ground" persist="true" startvisible="true"/>
    <timepct pct="25"><component componentname="quarter" persist="true"/></timepct>
    <timepct pct="50"><component componentname="half" persist="true"/></timepct>
    <tier name="walls">
        <fulltier><component componentname="scaffold" killtime="-0.5"/></fulltier>
        <rankcommon><component componentname="dust" fadeintime="0.5" fadeouttime="0.5" killtime="1"/></rankcommon>
        <rank name="copper" maincomponents="wall" startsound="hammer">
            <component componentname="wall" fadeintime="1" persist="true" composite="true"/>
        </rank>
        <rank name="gold" maincomponents="wall,roof" anticomponents="scaffold">
            <component componentname="wall" fadeintime="1" persist="true" composite="true"/>
            <component componentname="roof" fadeintime="2" persist="true" composite="true"/>
        </rank>
    </tier>
    <tier name="statue_0" bonuscoins="5" coinspersecond="2" boundscomponent="plinth">
        <rank name="__default" maincomponents="statue"><component componentname="statue" persist="true"/></rank>
    </tier>
    <tier name="statue_1" bonuscoins="3" coinspersecond="3" boundscomponent="plinth"/>
    <bonustier name="statue"/>
</buildingscript>
</velmarisdata>
)";

// Each component the script names is an image in the mainoffset group at 100,100; the
// compositeattach group is empty, and dark is the image the script's darken rectangle names.
const char* const kHallLayout = R"(<screen screenSize="800,600">
    <image name="sky" file="art/sky.png"/>
    <group name="mainoffset" x="100" y="100">
        <image name="ground" file="art/ground.png" x="0" y="420"/>
        <image name="scaffold" file="art/scaffold.png" x="180" y="160"/>
        <image name="wall" file="art/wall.png" x="200" y="200"/>
        <image name="roof" file="art/roof.png" x="180" y="120"/>
        <image name="quarter" file="art/flag.png" x="40" y="380"/>
        <image name="half" file="art/flag.png" x="600" y="380"/>
        <image name="dust" file="art/dust.png" x="150" y="400"/>
        <image name="plinth" file="art/plinth.png" x="500" y="360"/>
        <image name="statue" file="art/statue.png" x="510" y="300"/>
    </group>
    <group name="compositeattach"/>
    <image name="dark" file="art/dark.png"/>
</screen>
)";

namespace {

void addBuildingPicture(testsupport::PixelTestEngine& engine, const std::string& name, int width, int height,
                        const engine::Color& colour) {
    // The layout opens a picture as a file when the file exists; its pixels are the engine's.
    engine.addFile(name, "png");
    // The surface gives the named picture its size and one solid colour, so no image file is
    // decoded.
    engine.addPixelImage(name, testsupport::blankSurface(width, height, colour).get());
}

} // namespace

// The theme is made first, since the app is built on it; every picture the layout names is then
// registered as a file with a blank surface of its size and colour.
BuildingFixture::BuildingFixture() : m_theme(new Theme()), m_app(m_theme.get()) {
    m_engine.setLooseFiles(true);
    addBuildingPicture(m_engine, "art/sky.png", 800, 600, engine::Color(0.55f, 0.7f, 0.9f, 1.0f));
    addBuildingPicture(m_engine, "art/ground.png", 700, 80, engine::Color(0.3f, 0.55f, 0.2f, 1.0f));
    addBuildingPicture(m_engine, "art/scaffold.png", 240, 260, engine::Color(0.6f, 0.45f, 0.25f, 1.0f));
    addBuildingPicture(m_engine, "art/wall.png", 200, 220, engine::Color(0.8f, 0.75f, 0.65f, 1.0f));
    addBuildingPicture(m_engine, "art/roof.png", 240, 80, engine::Color(0.7f, 0.2f, 0.15f, 1.0f));
    addBuildingPicture(m_engine, "art/flag.png", 20, 40, engine::Color(0.9f, 0.85f, 0.1f, 1.0f));
    addBuildingPicture(m_engine, "art/dust.png", 300, 20, engine::Color(0.85f, 0.85f, 0.8f, 1.0f));
    addBuildingPicture(m_engine, "art/plinth.png", 60, 60, engine::Color(0.5f, 0.5f, 0.55f, 1.0f));
    addBuildingPicture(m_engine, "art/statue.png", 40, 60, engine::Color(0.75f, 0.75f, 0.8f, 1.0f));
    addBuildingPicture(m_engine, "art/dark.png", 800, 600, engine::Color(0.0f, 0.0f, 0.1f, 1.0f));
    m_engine.addFile("layouts/hall.xml", kHallLayout);
    // The script is read after the layout file exists, and the text the read returns is expected
    // to be empty.
    EXPECT_EQ(readScript("config/hall.xml", kHallScript), "");
    m_chapterClass->name = "a";
    // A fake chapter of the chapter class named a is made and set as the game's current chapter.
    m_chapter = new testsupport::FakeChapter(m_chapterClass.get(), nullptr);
    m_game.chapter = m_chapter.get();
}

// When a test failed, the collected error log is printed to stderr to help explain it.
BuildingFixture::~BuildingFixture() {
    if (HasFailure()) {
        std::fprintf(stderr, "%s\n", m_errors.log.c_str());
    }
    // The chapter pointer is cleared so the game does not keep pointing at the chapter the fixture
    // owns once it goes.
    m_game.chapter = nullptr;
}

// Registers the text as a file with the engine and reads that file into the data set, returning
// the reader's text.
std::string BuildingFixture::readScript(const std::string& file, const std::string& text) {
    m_engine.addFile(file, text);
    return datatest::readDataFile(file, m_set.get());
}

// Finds the building class in the data set by its class name, a slash and the script's name; a
// failed lookup is reported with the name that was sought.
VelmarisBuildingClass& BuildingFixture::buildingClass(const std::string& name) {
    auto* const found =
        dynamic_cast<VelmarisBuildingClass*>(m_set->findItem(classNameOf<VelmarisBuildingClass>() + " / " + name));
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

// Creates the building from the named class with the fixture's persist key and casts it to
// VelmarisBuilding.
engine::Ref<VelmarisBuilding> BuildingFixture::makeBuilding(const std::string& name) {
    return engine::Ref<VelmarisBuilding>(
        dynamic_cast<VelmarisBuilding*>(VelmarisBuilding::create(buildingClass(name), m_key.get())));
}

// Updates the building by dt until it is in the given state, checking before each step and once
// after the last: with dt 0.5 and the state reached after three updates it returns 1.5, and it
// returns -1 if the state is never reached within the limit.
float BuildingFixture::runUntil(VelmarisBuilding& building, VelmarisBuilding::BuildingState* state, float dt,
                                int limit) {
    float elapsed = 0.0f;
    for (int i = 0; i < limit; ++i) {
        if (building.getState() == state) {
            return elapsed;
        }
        building.update(dt);
        elapsed += dt;
    }
    return building.getState() == state ? elapsed : -1.0f;
}

} // namespace buildingtest
