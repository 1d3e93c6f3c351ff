// assetgen on small fixture sources: the same bytes from the same sources, every kind of output read back
// through the reader the program uses for it, and a bad description named by file and line.
#include "engine/Font.h"
#include "engine/TheoraFrameReader.h"
#include "simplesound/OggFileReader.h"
#include "simplesound/SoundInputStreamAdapter.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/PixelTestEngine.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Ref;

// Runs the assetgen program in a child process with the source folder and the output root as its
// two arguments; the result carries whether it exited, its exit code and its error output, which
// every caller checks. The lambda returns 127 only when execl fails, because a successful execl
// never returns.
testsupport::ChildProcess::Result runAssetgen(const std::string& sources, const std::string& root) {
    testsupport::ChildProcess child([&](int) {
        execl(QUILLAMOOR_ASSETGEN, "assetgen", sources.c_str(), root.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
    return child.finish(600000);
}

// Every file under root by its path relative to it.
std::map<std::string, std::string> filesUnder(const std::string& root) {
    // Keys are paths relative to root in generic form, such as "res/images/dot.png", so they match
    // the names the engine is asked for.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Only regular files are read, so the output's folders never appear as keys.
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[entry.path().lexically_relative(root).generic_string()] = bytes.str();
        }
    }
    return files;
}

// The test engine serving a generated content root from memory, its images decoded by the engine's own
// PNG reader.
class ContentEngine : public testsupport::PixelTestEngine {
public:
    // Each generated file is served under its relative name, so getImage("res/images/dot.png")
    // finds the bytes assetgen wrote there.
    explicit ContentEngine(const std::map<std::string, std::string>& files) {
        for (const auto& [name, bytes] : files) {
            addFile(name, bytes);
        }
        setLooseFiles(true);
    }
    // The caller takes the new surface; pixelAt relies on images made here being
    // dxdriver::EngineSurface objects.
    engine::Surface* createImageSurface(const std::string& name) override {
        auto* surface = new dxdriver::EngineSurface();
        surface->load(name, false);
        return surface;
    }
};

// Locks the whole surface, reads the 32-bit pixel at column x of row y, and unlocks before
// returning. The surface must be a dxdriver::EngineSurface, and x and y must lie inside it.
uint32_t pixelAt(engine::Surface* surface, int x, int y) {
    auto* pixels = dynamic_cast<dxdriver::EngineSurface*>(surface);
    const uint32_t pixel = pixels->lockAll()->row(y)[x];
    pixels->unlock();
    return pixel;
}

// Shift 24 gives alpha, 16 red, 8 green and 0 blue in the layout these tests read; for example,
// channel(0xFFFF0000, 16) is 255.
int channel(uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xff);
}

class AssetgenTest : public testing::Test {
protected:
    // Runs assetgen once for the whole suite and keeps every output file in memory, so each test
    // reads the same bytes without running it again.
    static void SetUpTestSuite() {
        s_root = new testsupport::TempFolder();
        const auto result = runAssetgen(QUILLAMOOR_ASSETGEN_FIXTURES, s_root->path());
        ASSERT_TRUE(result.exited && result.exitCode == 0) << result.errors;
        s_files = new std::map<std::string, std::string>(filesUnder(s_root->path()));
    }
    static void TearDownTestSuite() {
        delete s_files;
        delete s_root;
    }

    static testsupport::TempFolder* s_root;
    static std::map<std::string, std::string>* s_files;
    // Each test gets a fresh engine over the shared files; it is built after SetUpTestSuite has
    // filled s_files.
    ContentEngine engine{*s_files};
};

testsupport::TempFolder* AssetgenTest::s_root = nullptr;
std::map<std::string, std::string>* AssetgenTest::s_files = nullptr;

TEST_F(AssetgenTest, TheSameSourcesGiveTheSameFilesByteForByte) {
    std::vector<std::string> names;
    // A std::map iterates in byte order, which fixes the expected order below. "dot-big.png" comes
    // before "dot.png" because '-' sorts before '.', and "_alpha" comes before "blink" because '_'
    // sorts before 'b'.
    for (const auto& [name, bytes] : *s_files) {
        names.push_back(name);
    }
    const std::vector<std::string> expected = {
        "res/anims/blink/_alpha.0.png", "res/anims/blink/_alpha.1.png", "res/anims/blink/_alpha.2.png",
        "res/anims/blink/blink.theora", "res/fonts/plain.png",          "res/fonts/plain.xml",
        "res/fonts/ringed.png",         "res/fonts/ringed.xml",         "res/icon.png",
        "res/images/dot-big.png",       "res/images/dot.png",           "res/images/sub/bar.png",
        "res/music/loop.ogg",           "res/music/tune.mod",           "res/sounds/beep.ogg"};
    EXPECT_EQ(names, expected);

    // A second run into a fresh folder must reproduce every file of the first byte for byte.
    testsupport::TempFolder again;
    const auto result = runAssetgen(QUILLAMOOR_ASSETGEN_FIXTURES, again.path());
    ASSERT_TRUE(result.exited && result.exitCode == 0) << result.errors;
    const auto second = filesUnder(again.path());
    for (const auto& [name, bytes] : *s_files) {
        EXPECT_TRUE(second.count(name) && second.at(name) == bytes) << name << " differs between two runs";
    }
}

TEST_F(AssetgenTest, PicturesLoadAtTheirSizesWithTheirColours) {
    struct Case {
        const char* name;
        int width;
        int height;
    };
    for (const Case& c : {Case{"res/images/dot.png", 8, 6}, Case{"res/images/dot-big.png", 16, 12},
                          Case{"res/images/sub/bar.png", 4, 2}, Case{"res/icon.png", 16, 16}}) {
        const Ref<engine::Surface> picture = engine.getImage(c.name);
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(picture->getWidth(), c.width) << c.name;
        EXPECT_EQ(picture->getHeight(), c.height) << c.name;
    }
    // Opaque red, and half-transparent blue, which the engine premultiplies as it loads straight alpha.
    const Ref<engine::Surface> dot = engine.getImage("res/images/dot.png");
    // 0xFFFF0000 is alpha 255 and red 255, with green and blue both zero.
    EXPECT_EQ(pixelAt(dot.get(), 1, 1), 0xFFFF0000u);
    const uint32_t blue = pixelAt(dot.get(), 6, 3);
    // Straight blue 255 at alpha 128 becomes about 255 × 128 / 255 = 128 once premultiplied.
    EXPECT_NEAR(channel(blue, 24), 128, 1);
    EXPECT_NEAR(channel(blue, 0), 128, 1);
    // The mask covers red and green, which must both stay zero.
    EXPECT_EQ(blue & 0x00FFFF00u, 0u);
}

TEST_F(AssetgenTest, FontsLoadThroughTheEngineAndMeasureText) {
    for (const char* name : {"res/fonts/plain.xml", "res/fonts/ringed.xml"}) {
        Ref<engine::Font> font(new engine::Font(&engine));
        ASSERT_TRUE(font->load(name)) << name;
        ASSERT_TRUE(font->image) << name;
        // Letters, digits, CP1252's euro sign and e acute, and the spaces have glyphs (an edit box takes only
        // characters with one); a space is as wide as the face says, blank or not.
        for (const int character : {int{'A'}, int{'g'}, int{'7'}, 0x80, 0xE9, int{' '}, 0xA0}) {
            EXPECT_TRUE(font->hasGlyph(static_cast<unsigned char>(character))) << name << " " << character;
        }
        EXPECT_GT(font->spaceWidth, 0);
        EXPECT_EQ(font->getCharWidth(' '), font->spaceWidth) << name;
        // The width of "A A" is exactly two A's plus one space, so no spacing is added between
        // characters.
        EXPECT_EQ(font->getTextWidth("A A"), 2 * font->getCharWidth('A') + font->spaceWidth) << name;
        // "AVA" is the plain sum of its characters' widths, so no kerning pair narrows A against
        // V.
        EXPECT_EQ(font->getTextWidth("AVA"), 2 * font->getCharWidth('A') + font->getCharWidth('V'));
        EXPECT_GT(font->getCharWidth('W'), font->getCharWidth('i')) << name;
        // Every glyph lies inside the image the engine packed it into.
        for (int c = 0; c < 256; ++c) {
            if (font->hasGlyph(static_cast<unsigned char>(c))) {
                const auto& r = font->glyphRects[static_cast<size_t>(c)];
                // Right and bottom may equal the image's width and height, so they are checked as
                // exclusive bounds.
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= font->image->getWidth() &&
                            r.bottom <= font->image->getHeight())
                    << name << " glyph " << c;
            }
        }
    }
    // The outline and the shadow widen the cell, but the lines keep the face's spacing.
    Ref<engine::Font> ringed(new engine::Font(&engine));
    ASSERT_TRUE(ringed->load("res/fonts/ringed.xml"));
    EXPECT_EQ(ringed->topOverlap, 1);
    EXPECT_EQ(ringed->bottomOverlap, 2);
}

TEST_F(AssetgenTest, AnimationFramesDecodeWithPremultipliedColourAndAlpha) {
    engine::TheoraFrameReader reader;
    ASSERT_TRUE(reader.open("res/anims/blink/blink.theora"));
    // The light runs 0, 1/3, 2/3: white at that alpha, premultiplied, so the colour equals the alpha.
    for (const int expected : {0, 85, 170}) {
        const Ref<engine::Surface> frame = reader.nextFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->getWidth(), 16);
        const uint32_t pixel = pixelAt(frame.get(), 8, 8);
        EXPECT_NEAR(channel(pixel, 24), expected, 1);
        EXPECT_NEAR(channel(pixel, 16), expected, 3);
    }
    // A fourth read returns nothing, so the animation holds exactly three frames.
    EXPECT_FALSE(reader.nextFrame());
    reader.close();
}

struct Decoded {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples;
};

Decoded decodeOgg(const std::string& bytes) {
    // The adapter is held by its own reference across the reader's use and released once, after
    // the reader has closed. A stream that fails to open leaves channels and rate at zero and
    // samples empty.
    auto* adapter = new simplesound::SoundInputStreamAdapter(new testsupport::MemoryStream(bytes));
    adapter->addRef();
    simplesounddx::OggFileReader reader;
    Decoded decoded;
    if (reader.open(adapter)) {
        decoded.channels = reader.getChannels();
        decoded.rate = reader.getSampleRate();
        // Samples are 16-bit, so the buffer holds half the reported PCM byte count. It is then cut
        // to what read actually returned.
        decoded.samples.resize(static_cast<size_t>(reader.getPcmBytes()) / 2);
        const int read = reader.read(decoded.samples.data(), reader.getPcmBytes());
        decoded.samples.resize(static_cast<size_t>(read) / 2);
        reader.close();
    }
    adapter->release();
    return decoded;
}

TEST_F(AssetgenTest, SoundsAndMusicDecodeLevelledWithoutClicks) {
    const Decoded beep = decodeOgg(s_files->at("res/sounds/beep.ogg"));
    ASSERT_EQ(beep.channels, 1);
    EXPECT_EQ(beep.rate, 44100);
    // 50 ms held and 20 ms of release.
    EXPECT_NEAR(static_cast<double>(beep.samples.size()) / beep.rate, 0.07, 0.01);
    int peak = 0;
    for (int16_t s : beep.samples) {
        peak = std::max(peak, std::abs(int{s}));
    }
    // Levelled to the default peak, never to full scale.
    EXPECT_NEAR(peak, 0.7 * 32767, 0.05 * 32767);
    // It starts and ends near silence: the envelope leaves no click.
    EXPECT_LT(std::abs(int{beep.samples.front()}), 600);
    EXPECT_LT(std::abs(int{beep.samples.back()}), 600);

    // Four beats at 120 a minute, in stereo, exactly the loop long.
    const Decoded music = decodeOgg(s_files->at("res/music/loop.ogg"));
    ASSERT_EQ(music.channels, 2);
    // Four beats at 120 a minute last 2 s, which is 88,200 frames at 44,100 Hz. With two
    // interleaved samples per frame, that makes 176,400 samples.
    EXPECT_EQ(music.samples.size(), 2u * 88200u);
}

TEST_F(AssetgenTest, TheModulePlaysThroughLibopenmpt) {
    const std::string& bytes = s_files->at("res/music/tune.mod");
    // The logging and error callbacks are left null; a module that cannot be parsed gives a null
    // pointer.
    openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(module, nullptr);
    // One pattern of 64 rows at speed 6 and tempo 125: 7.68 seconds.
    EXPECT_NEAR(openmpt_module_get_duration_seconds(module), 7.68, 0.01);
    // The buffer holds one second of interleaved stereo, 44,100 frames. The read returns the
    // number of frames rendered, which must fill the whole second.
    std::vector<int16_t> pcm(44100 * 2);
    ASSERT_EQ(openmpt_module_read_interleaved_stereo(module, 44100, 44100, pcm.data()), 44100u);
    // At least one sample louder than 1,000 shows that the module is not rendering silence.
    EXPECT_TRUE(std::any_of(pcm.begin(), pcm.end(), [](int16_t s) { return std::abs(int{s}) > 1000; }));
    openmpt_module_destroy(module);
}

struct BadCase {
    const char* file;
    const char* text;
    const char* message;
};

// Each case gets source and output folders of its own, so its one bad file is the only input.
// assetgen must exit with 1 and name the file, under "content/", with the line where parsing
// failed; the broken SVG is named without a line.
TEST(AssetgenErrorTest, ABadDescriptionIsNamedByFileAndLine) {
    const BadCase cases[] = {
        {"audio/sounds/bad.txt", "tone sine A5\ntone sine A5 lenght=1\n",
         "content/audio/sounds/bad.txt:2: unknown option \"lenght\""},
        {"audio/music/bad.txt", "tempo 90\nloop 4\ninstrument a sine\npart a C4/1 H4/1\n",
         "content/audio/music/bad.txt:4: \"H4\" is not a note name"},
        {"audio/music/bad.mod.txt", "sample s sine\npattern A\nnotes 5 s 1 C4\n",
         "content/audio/music/bad.mod.txt:3: \"5\" must lie between 1 and 4"},
        {"fonts/fonts.txt", "# sizes\nbig DejaVuSans.ttf 500\n",
         "content/fonts/fonts.txt:2: \"500\" must lie between 6 and 128"},
        {"art/sizes.txt", "x.svg 10x10 ../../escape.png\n",
         "content/art/sizes.txt:1: \"../../escape.png\" must be a relative path without \"..\""},
        {"art/broken.svg", "<svg", "content/art/broken.svg: not a valid SVG document"},
        {"anims/bad.txt", "frames 0\n", "content/anims/bad.txt:1: \"0\" must lie between 1 and 600"},
    };
    for (const BadCase& c : cases) {
        testsupport::TempFolder sources;
        testsupport::TempFolder root;
        // Case files sit in subfolders, which must exist before the file can be written.
        fs::create_directories(fs::path(sources / c.file).parent_path());
        sources.write(c.file, c.text);
        const auto result = runAssetgen(sources.path(), root.path());
        EXPECT_TRUE(result.exited && result.exitCode == 1) << c.file;
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
    }
}

} // namespace
