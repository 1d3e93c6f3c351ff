// Tests of the sound sources: Ogg data that must be refused, the length check on the header, chained
// streams, and how a memory source reads past its end.
#include "SoundTest.h"
#include "engine/InputStream.h"
#include "plat/AudioDevice.h"
#include "simplesound/OggFileReader.h"
#include "simplesound/SoundInputStreamAdapter.h"
#include "simplesound/WaveBufferSource.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/OggWriter.h"

#include <cstring>
#include <ogg/ogg.h>

namespace {

using soundtest::loadBytes;
using soundtest::oggTone;

// Bytes that can be read but not sought: vorbisfile cannot learn such a stream's length.
class SequentialStream : public engine::InputStream {
public:
    explicit SequentialStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    int read(void* buffer, unsigned count) override {
        const size_t n = std::min<size_t>(count, m_bytes.size() - m_pos);
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return static_cast<int>(n);
    }
    void close() override {}

private:
    std::string m_bytes;
    size_t m_pos = 0;
};

bool loadSequential(simplesound::SimpleSound& sound, const std::string& bytes, bool streaming) {
    auto* adapter = new simplesound::SoundInputStreamAdapter(new SequentialStream(bytes));
    adapter->addRef();
    const bool loaded = streaming ? sound.loadStreamingSound("x", adapter) : sound.loadSound("x", adapter);
    adapter->release();
    return loaded;
}

std::string withLastGranule(std::string ogg, int64_t granule) {
    testsupport::setLastGranule(ogg, granule);
    return ogg;
}

class OggSourceTest : public soundtest::SoundTest {};

TEST_F(OggSourceTest, DamagedOrUnusableDataIsRefusedByBothKindsOfSound) {
    // Several pages of sound: vorbisfile trusts the last page's length only when it is not also the first.
    const std::string good = oggTone(80000);
    const std::string otherFormat = testsupport::writeOggVorbis(
        testsupport::makeTone(4000, soundtest::kRate, 2, 440.0, 8000.0), 2, soundtest::kRate, 2);
    struct Case {
        const char* label;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not Ogg", std::string(5000, 'x')},
        {"cut inside the headers", good.substr(0, 200)},
        {"a length beyond any sound", withLastGranule(good, int64_t{1} << 40)},
        {"a negative length", withLastGranule(good, -5)}, // vorbisfile makes it 0
        {"links of different formats", good + otherFormat},
        // Formats no voice can play are refused when loaded, not by every handle made later.
        {"three channels", oggTone(4000, soundtest::kRate, 3)},
        {"a rate below what a voice plays", oggTone(400, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(loadBytes(*m_sound, c.label, c.bytes, false));
        EXPECT_FALSE(loadBytes(*m_sound, c.label, c.bytes, true));
    }
    EXPECT_FALSE(loadSequential(*m_sound, good, false));
    EXPECT_FALSE(loadSequential(*m_sound, good, true));
    EXPECT_EQ(m_sound->getSoundCount(), 0);
}

TEST_F(OggSourceTest, AResourceThatCannotBeLoadedIsLoggedWithItsNameAndTheReason) {
    m_engine.setSound(m_sound);
    m_engine.setLooseFiles(true);
    m_engine.addFile("sounds/noise.ogg", std::string(5000, 'x'));
    m_engine.addFile("sounds/three.ogg", oggTone(4000, soundtest::kRate, 3));
    m_engine.addFile("sounds/tone.ogg", oggTone(4000));
    struct Case {
        const char* resource;
        bool streaming;
        const char* logged;
    };
    const Case cases[] = {
        {"sounds/missing.ogg", false, "COULD NOT LOAD SOUND \"sounds/missing.ogg\": the resource cannot be opened\n"},
        {"sounds/noise.ogg", true,
         "COULD NOT LOAD SOUND \"sounds/noise.ogg\": not Ogg Vorbis data, or its headers are damaged\n"},
        {"sounds/three.ogg", false,
         "COULD NOT LOAD SOUND \"sounds/three.ogg\": a format no voice can play (channels 3, rate 8000 Hz)\n"},
        {"sounds/tone.ogg", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        m_engine.log.clear();
        EXPECT_EQ(simplesound::SoundInputStreamAdapter::loadResource(m_engine, c.resource, c.resource, c.streaming),
                  *c.logged == '\0');
        // The resource layer may have said its part first; the sound's line comes last.
        const std::string logged = c.logged;
        EXPECT_TRUE(m_engine.log.ends_with(logged)) << m_engine.log;
        EXPECT_EQ(logged.empty(), m_engine.log.empty());
    }
    m_engine.setSound(nullptr);
}

TEST_F(OggSourceTest, TheHeadersLengthIsTrustedUpToAGibibyteButTheDecodeTakesOnlyWhatIsThere) {
    const std::string good = oggTone(80000);
    const int64_t limitSamples = plat::kMaxVoiceBytes / 2;
    EXPECT_FALSE(loadBytes(*m_sound, "over", withLastGranule(good, limitSamples + 1), true));
    ASSERT_TRUE(loadBytes(*m_sound, "at the limit", withLastGranule(good, limitSamples), true));
    ASSERT_TRUE(loadBytes(*m_sound, "whole", withLastGranule(good, limitSamples), false));
    const Opened whole = open("whole");
    ASSERT_TRUE(whole.handle);
    EXPECT_FALSE(whole.handle->isStatic()); // the promised length decides the kind of handle
    EXPECT_EQ(whole.voice->getSize(), 32000u);
}

TEST_F(OggSourceTest, LinksOfOneFormatPlayAsOneSound) {
    const std::string chained =
        oggTone(12000) + testsupport::writeOggVorbis(testsupport::makeTone(12000, soundtest::kRate, 1, 660.0, 8000.0),
                                                     1, soundtest::kRate, 7);
    ASSERT_TRUE(loadBytes(*m_sound, "both", chained, true));
    const Opened both = open("both");
    ASSERT_TRUE(both.handle);
    EXPECT_FALSE(both.handle->isStatic()); // 1.5 + 1.5 seconds
}

// vorbisfile loses the headers it has read when a later link of a chain is damaged, so such a chain is refused
// before it opens the stream; under LeakSanitizer a loss fails the test.
TEST_F(OggSourceTest, AChainWithADamagedLaterLinkIsRefusedNamingTheLink) {
    const auto link = [](int serial) {
        return testsupport::writeOggVorbis(testsupport::makeTone(8000, soundtest::kRate, 1, 440.0, 8000.0), 1,
                                           soundtest::kRate, serial);
    };
    const std::string good = link(1) + link(7);
    std::string damaged = link(9);
    // The page of the setup header no longer checks, so the link has no whole headers.
    damaged[damaged.find("\x05vorbis") + 1] = 'x';
    ASSERT_TRUE(loadBytes(*m_sound, "two", good, true));
    EXPECT_FALSE(loadBytes(*m_sound, "three", good + damaged, true));
    EXPECT_FALSE(loadBytes(*m_sound, "three whole", good + damaged, false));
    // A damaged first link stays vorbisfile's to refuse, with its own words.
    EXPECT_FALSE(loadBytes(*m_sound, "first", damaged + good, true));

    simplesounddx::OggFileReader reader;
    auto* adapter = new simplesound::SoundInputStreamAdapter(new testsupport::MemoryStream(good + damaged));
    adapter->addRef();
    EXPECT_FALSE(reader.open(adapter));
    adapter->release();
    EXPECT_EQ(reader.getError(), "link 3 of the chain has no whole Vorbis headers");
}

// The last page of bytes again, as a page of a stream that no link began (serial 77).
std::string strayCopyOfLastPage(const std::string& bytes) {
    std::string page = bytes.substr(bytes.rfind("OggS"));
    page[5] = 0; // neither the first nor the last page of its stream
    page[14] = 77;
    page[15] = page[16] = page[17] = 0;
    const long headerBytes = 27 + static_cast<unsigned char>(page[26]);
    ogg_page og{reinterpret_cast<unsigned char*>(page.data()), headerBytes,
                reinterpret_cast<unsigned char*>(page.data()) + headerBytes,
                static_cast<long>(page.size()) - headerBytes};
    ogg_page_checksum_set(&og);
    return page;
}

// vorbisfile takes a page of a stream no link began for the start of a further link of a chain, and loses the
// headers of the link before when it begins none; a single link with such a page stays vorbisfile's to judge.
TEST_F(OggSourceTest, AChainWithAPageOfNoLinksStreamIsRefused) {
    const auto link = [](int serial) {
        return testsupport::writeOggVorbis(testsupport::makeTone(8000, soundtest::kRate, 1, 440.0, 8000.0), 1,
                                           soundtest::kRate, serial);
    };
    const std::string first = link(1);
    const std::string second = link(7);
    const std::string stray = strayCopyOfLastPage(second);
    for (const std::string& bytes : {first + second + stray, first + stray + second}) {
        EXPECT_FALSE(loadBytes(*m_sound, "stray", bytes, true));
        EXPECT_FALSE(loadBytes(*m_sound, "stray whole", bytes, false));
        simplesounddx::OggFileReader reader;
        auto* adapter = new simplesound::SoundInputStreamAdapter(new testsupport::MemoryStream(bytes));
        adapter->addRef();
        EXPECT_FALSE(reader.open(adapter));
        adapter->release();
        EXPECT_EQ(reader.getError(), "a page of the chain belongs to no stream begun in its link");
    }
    EXPECT_TRUE(loadBytes(*m_sound, "chain", first + second, true));
}

TEST(WaveBufferSourceTest, ReadsPastTheEndWrapWhenLoopingAndAreSilentOtherwise) {
    simplesounddx::WaveBufferSource source;
    auto* adapter = new simplesound::SoundInputStreamAdapter(new testsupport::MemoryStream(oggTone(64)));
    adapter->addRef();
    ASSERT_TRUE(source.load(adapter));
    adapter->release();
    const int size = source.getByteLength();
    ASSERT_EQ(size, 128);
    std::vector<uint8_t> block(static_cast<size_t>(size));
    int position = 0;
    ASSERT_FALSE(source.read(size, block.data(), false, &position));

    struct Case {
        const char* label;
        int start;
        int bytes;
        bool loop;
        bool end;
        int position;
    };
    const Case cases[] = {
        {"inside", 2, 4, false, false, 6},         {"up to the end", 120, 8, false, false, 128},
        {"past the end", 120, 12, false, true, 0}, {"from the end", 128, 2, false, true, 0},
        {"wrapping", 120, 12, true, true, 4},      {"wrapping more than once", 126, 300, true, true, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<uint8_t> out(static_cast<size_t>(c.bytes), 0xee);
        position = c.start;
        EXPECT_EQ(source.read(c.bytes, out.data(), c.loop, &position), c.end);
        EXPECT_EQ(position, c.position);
        // The block from the start, then the block over and over when looping, silence otherwise.
        for (int i = 0; i < c.bytes; ++i) {
            const int at = c.start + i;
            const int expected = at < size ? block[static_cast<size_t>(at)]
                                 : c.loop  ? block[static_cast<size_t>((at - size) % size)]
                                           : 0;
            ASSERT_EQ(out[static_cast<size_t>(i)], expected) << "byte " << i;
        }
    }
}

} // namespace
