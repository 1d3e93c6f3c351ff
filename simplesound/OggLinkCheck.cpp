// The link check: one pass over the pages with libogg, the headers of each logical stream decoded with libvorbis
// into records that are cleared again whatever the outcome.
#include "simplesound/OggLinkCheck.h"

#include "simplesound/ISoundInputStream.h"

#include <cstdio>
#include <map>
#include <memory>
#include <ogg/ogg.h>
#include <vorbis/codec.h>

namespace simplesounddx {

namespace {

constexpr int kChunk = 4096;
constexpr int kHeaderPackets = 3;

// One logical stream of the current link, until its three headers are read or it is known to be no Vorbis.
class LinkStream {
public:
    explicit LinkStream(int serial) {
        ogg_stream_init(&m_state, serial);
        vorbis_info_init(&m_info);
        vorbis_comment_init(&m_comment);
    }
    ~LinkStream() {
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
        ogg_stream_clear(&m_state);
    }
    LinkStream(const LinkStream&) = delete;
    LinkStream& operator=(const LinkStream&) = delete;

    bool whole() const { return m_headers == kHeaderPackets; }
    bool damaged() const { return m_damaged; }

    void take(ogg_page& page) {
        if (whole() || m_notVorbis || m_damaged || ogg_stream_pagein(&m_state, &page) != 0) {
            return;
        }
        ogg_packet packet;
        while (!whole() && !m_damaged && ogg_stream_packetout(&m_state, &packet) > 0) {
            if (vorbis_synthesis_headerin(&m_info, &m_comment, &packet) == 0) {
                ++m_headers;
            } else if (m_headers == 0) {
                // Another codec's stream beside the Vorbis one: vorbisfile passes over it too.
                m_notVorbis = true;
                return;
            } else {
                m_damaged = true;
            }
        }
    }

private:
    ogg_stream_state m_state{};
    vorbis_info m_info{};
    vorbis_comment m_comment{};
    int m_headers = 0;
    bool m_notVorbis = false;
    bool m_damaged = false;
};

using Link = std::map<int, std::unique_ptr<LinkStream>>;

bool linkIsWhole(const Link& link) {
    bool whole = false;
    for (const auto& [serial, stream] : link) {
        if (stream->damaged()) {
            return false;
        }
        whole = whole || stream->whole();
    }
    return whole;
}

// Walks the pages; false at the first link after the first without whole headers, and for a chain with a page of a
// stream its link never began: vorbisfile finds the links of a chain by the serial numbers of their pages, takes such
// a page for the start of another link, and loses the headers it has read when that page begins none.
bool walkPages(simplesound::ISoundInputStream* stream, ogg_sync_state& sync, std::string& error) {
    int links = 0;
    Link link;
    bool lastWasBeginning = false;
    bool strayPage = false;
    for (;;) {
        ogg_page page;
        const int got = ogg_sync_pageout(&sync, &page);
        if (got < 0) {
            continue; // bytes skipped to the next page, as vorbisfile skips them
        }
        if (got == 0) {
            char* const buffer = ogg_sync_buffer(&sync, kChunk);
            const int read = buffer ? stream->read(buffer, kChunk) : -1;
            if (read <= 0) {
                break;
            }
            ogg_sync_wrote(&sync, read);
            continue;
        }
        const bool beginning = ogg_page_bos(&page) != 0;
        if (beginning && !lastWasBeginning && !link.empty()) {
            if (!linkIsWhole(link)) {
                break;
            }
            link.clear();
        }
        lastWasBeginning = beginning;
        const int serial = ogg_page_serialno(&page);
        if (beginning && link.count(serial) == 0) {
            if (link.empty()) {
                ++links;
            }
            link.emplace(serial, std::make_unique<LinkStream>(serial));
        }
        const auto found = link.find(serial);
        if (found != link.end()) {
            found->second->take(page);
        } else {
            strayPage = true;
        }
    }
    // The first link is vorbisfile's to judge: it reads that one alone, and frees what it read.
    if (links > 1 && !linkIsWhole(link)) {
        error = "link " + std::to_string(links) + " of the chain has no whole Vorbis headers";
        return false;
    }
    if (links > 1 && strayPage) {
        error = "a page of the chain belongs to no stream begun in its link";
        return false;
    }
    return true;
}

} // namespace

bool checkOggLinks(simplesound::ISoundInputStream* stream, std::string& error) {
    // A stream that cannot seek is not mapped as a chain, so there is nothing to lose.
    if (stream->seek(0, SEEK_SET) != 0) {
        return true;
    }
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    const bool whole = walkPages(stream, sync, error);
    ogg_sync_clear(&sync);
    stream->seek(0, SEEK_SET);
    return whole;
}

} // namespace simplesounddx
