// The archive digest beside OpenSSL's MD5, and reading an archive entry beside plain pread of
// the same bytes.
#include "devtools/saf/SafWriter.h"
#include "dxdriver/FileInputStream.h"
#include "engine/ArchiveInputStream.h"
#include "engine/ArchiveToc.h"
#include "engine/InputStream.h"
#include "engine/Md5.h"
#include "engine/Ref.h"
#include "plat/File.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Produces repeatable bytes from a multiply-and-shift of each index. Both sides of a comparison
// therefore digest or read the same data, with no file or random source involved.
std::vector<unsigned char> pattern(size_t size) {
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    }
    return bytes;
}

// Digests the whole buffer once per iteration. Bytes processed is iterations × size, so the report
// shows throughput rather than bare time.
void Md5_Ours(benchmark::State& state) {
    const std::vector<unsigned char> bytes = pattern(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::Md5::digest(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// OpenSSL's MD5 from its standard start words: the start words do not change the work.
void Md5_OpenSSL(benchmark::State& state) {
    const std::vector<unsigned char> bytes = pattern(static_cast<size_t>(state.range(0)));
    // The MD5 method and the context are fetched once, outside the timed loop, so only init,
    // update and final are measured. Both are freed after the loop.
    EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    for (auto _ : state) {
        EVP_DigestInit_ex(context, md5, nullptr);
        EVP_DigestUpdate(context, bytes.data(), bytes.size());
        EVP_DigestFinal_ex(context, digest, nullptr);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(context);
    EVP_MD_free(md5);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Each digest runs at 64 KB, which fits in cache, and at 16 MB, which does not.
BENCHMARK(Md5_Ours)->Arg(64 << 10)->Arg(16 << 20);
BENCHMARK(Md5_OpenSSL)->Arg(64 << 10)->Arg(16 << 20);

// An archive of 1000 small entries and one entry per measured size, in a temporary file.
class ArchiveFixture {
public:
    // Builds the archive in memory, writes it to a temporary file, then opens that file through
    // the game's file stream and reads its table of contents. Every archive benchmark shares the
    // result.
    ArchiveFixture() {
        saf::SafWriter writer;
        for (int i = 0; i < 1000; ++i) {
            // A thousand 300-byte entries make the table of contents large enough for a look-up to
            // cost something.
            writer.add("levels/level" + std::to_string(i) + ".xml", std::string(300, 'x'));
        }
        for (int size : {4 << 10, 64 << 10}) {
            const std::vector<unsigned char> bytes = pattern(static_cast<size_t>(size));
            writer.add("res/entry" + std::to_string(size) + ".bin", std::string(bytes.begin(), bytes.end()));
        }
        const std::string archive = writer.build();
        // mkstemp replaces the XXXXXX with a unique name and opens the file. Unlinking it right
        // after it is opened leaves the file reachable only through the open descriptors, so it
        // vanishes when they close.
        char path[] = "/tmp/bench_archive_XXXXXX";
        m_fd = ::mkstemp(path);
        plat::File file;
        if (m_fd < 0 || ::write(m_fd, archive.data(), archive.size()) != static_cast<ssize_t>(archive.size()) ||
            !file.openRead(path)) {
            std::abort();
        }
        ::unlink(path);
        // The game's own file stream, as the archive loader reads through it.
        m_file = new dxdriver::FileInputStream(std::move(file), path);
        // The table of contents' offset is read little-endian from bytes 8 to 11 of the archive.
        // For example, the bytes 10 00 00 00 give an offset of 16.
        uint32_t tocOffset = 0;
        for (int i = 0; i < 4; ++i) {
            tocOffset |= static_cast<uint32_t>(static_cast<unsigned char>(archive[8 + i])) << (8 * i);
        }
        m_toc = new engine::ArchiveToc();
        // Any failure to seek to the table or to read it ends the process, since no benchmark
        // could run without it.
        if (!m_file->seek(static_cast<int>(tocOffset), engine::kSeekSet) ||
            !m_toc->read(*m_file, tocOffset, archive.size(), "bench.saf")) {
            std::abort();
        }
    }
    // Closes the descriptor that preadRead uses.
    ~ArchiveFixture() { ::close(m_fd); }

    int fd() const { return m_fd; }
    const engine::Ref<engine::ArchiveToc>& toc() const { return m_toc; }
    const engine::Ref<dxdriver::FileInputStream>& file() const { return m_file; }

private:
    int m_fd = -1;
    engine::Ref<dxdriver::FileInputStream> m_file;
    engine::Ref<engine::ArchiveToc> m_toc;
};

ArchiveFixture& fixture() {
    // Built once, on first use, and shared by every archive benchmark, so its construction is not
    // timed.
    static ArchiveFixture instance;
    return instance;
}

// Opening an entry as the loader does once it holds a free pooled stream (a look-up in the TOC
// and a new window on the stream), then reading it in 4 KB chunks and closing it.
void entryRead(benchmark::State& state, bool verify) {
    ArchiveFixture& archive = fixture();
    const std::string name = "RES/entry" + std::to_string(state.range(0)) + ".bin";
    std::vector<char> buffer(4096);
    for (auto _ : state) {
        // The look-up runs inside the loop so that its cost is part of each measured open.
        const engine::ArchiveToc::Entry* entry = archive.toc()->find(name);
        engine::Ref<engine::ArchiveInputStream> stream(
            new engine::ArchiveInputStream(archive.file(), *entry, verify, name, "bench.saf"));
        // Reads 4 KB chunks until read returns 0 or less, which marks the end of the entry's
        // window.
        while (stream->read(buffer.data(), static_cast<unsigned>(buffer.size())) > 0) {
        }
        stream->close();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The same bytes with pread at a known place, in the same chunks: no look-up, no window.
void preadRead(benchmark::State& state, bool digest) {
    ArchiveFixture& archive = fixture();
    const engine::ArchiveToc::Entry* entry = archive.toc()->find("res/entry" + std::to_string(state.range(0)) + ".bin");
    std::vector<char> buffer(4096);
    for (auto _ : state) {
        engine::Md5 md5;
        // Reads up to the entry's dataSize, with a shorter final chunk. It stops early if pread
        // reports an error or end of file.
        for (uint32_t done = 0; done < entry->dataSize;) {
            const ssize_t n =
                ::pread(archive.fd(), buffer.data(), std::min<size_t>(buffer.size(), entry->dataSize - done),
                        static_cast<off_t>(entry->dataOffset) + done);
            if (n <= 0) {
                break;
            }
            if (digest) {
                md5.update(buffer.data(), static_cast<size_t>(n));
            }
            done += static_cast<uint32_t>(n);
        }
        // finish runs on every iteration in both modes. When digest is false it finishes a digest
        // that was fed nothing.
        benchmark::DoNotOptimize(md5.finish());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Reads without verification: false is passed as the ArchiveInputStream's verify flag.
void EntryRead_Ours(benchmark::State& state) {
    entryRead(state, false);
}
void EntryRead_Pread(benchmark::State& state) {
    preadRead(state, false);
}
// Reads with the verify flag set, measured against pread plus an explicit MD5 of the same bytes.
void EntryReadVerified_Ours(benchmark::State& state) {
    entryRead(state, true);
}
void EntryReadVerified_PreadMd5(benchmark::State& state) {
    preadRead(state, true);
}

// Both entry sizes built into the fixture are measured: 4 KB and 64 KB.
BENCHMARK(EntryRead_Ours)->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK(EntryRead_Pread)->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK(EntryReadVerified_Ours)->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK(EntryReadVerified_PreadMd5)->Arg(4 << 10)->Arg(64 << 10);

} // namespace
