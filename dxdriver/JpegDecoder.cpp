// JPEG reading through libjpeg's 6b interface. Fatal library errors leave by longjmp to the
// runGuarded frame of the call that caused them and become engine::Exception; the stream is read
// through a source manager whose callbacks catch what the stream throws.
#include "dxdriver/JpegDecoder.h"

#include "dxdriver/ImageLimits.h"
#include "dxdriver/LongJumpGuard.h"
#include "engine/Exception.h"
#include "engine/InputStream.h"
#include "engine/Ref.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <cstring>
#include <exception>
#include <functional>
#include <jerror.h>
#include <jpeglib.h>
#include <string>

namespace dxdriver {

namespace {

// Large enough that the Huffman decoder seldom runs near the end of its input, where it leaves
// its fast path.
constexpr size_t kBufferSize = 64 * 1024;
// A progressive file may hold any number of scans, each a pass over the whole coefficient
// buffer; real files use about ten.
constexpr int kMaxScans = 500;
// What libjpeg may allocate for a multi-scan file's coefficients; beyond it the library asks for
// a backing store, which it does not have, and stops with an error.
constexpr long kMaxWorkingMemory = 512L << 20;
// libjpeg-turbo writes the surfaces' B, G, R, A bytes itself (alpha 255), through the same colour
// conversion as for R, G, B; a plain libjpeg gives R, G, B, repacked here.
#ifdef JCS_EXTENSIONS
constexpr J_COLOR_SPACE kOutputSpace = JCS_EXT_BGRA;
constexpr int kOutputComponents = 4;
#else
constexpr J_COLOR_SPACE kOutputSpace = JCS_RGB;
constexpr int kOutputComponents = 3;
#endif

} // namespace

struct JpegDecoder::State {
    static constexpr size_t kErrorTextSize = JMSG_LENGTH_MAX + 64;

    struct ErrorManager {
        jpeg_error_mgr pub;
        State* owner;
        std::jmp_buf jump;
    };
    struct SourceManager {
        jpeg_source_mgr pub;
        State* owner;
        JOCTET* buffer;
        boolean startOfFile;
    };

    jpeg_decompress_struct info{};
    ErrorManager error{};
    SourceManager source{};
    jpeg_progress_mgr progress{};
    engine::Ref<engine::InputStream> stream;
    bool created = false;
    bool started = false;
    bool consumed = false;
    // Once every row is decoded, a file that ends without its end marker is complete enough.
    bool rowsDone = false;
    uint64_t bytesRead = 0;
    // Text of the last error; when ownText is set it was written here, not derived from msg_code.
    char errorText[kErrorTextSize] = {};
    bool ownText = false;

    // Up to size bytes of the stream; -1, with errorText set, when the stream throws.
    int readStream(JOCTET* buffer, size_t size) noexcept {
        int got = 0;
        try {
            got = stream->read(buffer, static_cast<unsigned>(size));
        } catch (const std::exception& e) {
            setText(e.what());
            return -1;
        } catch (...) {
            setText("the stream failed");
            return -1;
        }
        got = std::clamp(got, 0, static_cast<int>(size));
        bytesRead += static_cast<unsigned>(got);
        return got;
    }

    void setText(const char* text) noexcept {
        std::strncpy(errorText, text, kErrorTextSize - 1);
        errorText[kErrorTextSize - 1] = '\0';
        ownText = true;
    }

    [[noreturn]] void fail() {
        // The place is the first byte the library had not taken from its buffer.
        const uint64_t position = bytesRead - std::min<uint64_t>(bytesRead, source.pub.bytes_in_buffer);
        ownText = false;
        throw engine::Exception("JPEG: " + std::string(errorText) + " (at byte " + std::to_string(position) + ")");
    }

    void guarded(const std::function<void()>& step) {
        if (!runGuarded(error.jump, step)) {
            fail();
        }
    }
};

namespace {

using State = JpegDecoder::State;

[[noreturn]] void errorExit(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<State::ErrorManager*>(cinfo->err);
    if (!error->owner->ownText) {
        (*cinfo->err->format_message)(cinfo, error->owner->errorText);
    }
    std::longjmp(error->jump, 1);
}

[[noreturn]] void raiseCode(j_common_ptr cinfo, int code) {
    cinfo->err->msg_code = code;
    errorExit(cinfo);
}

[[noreturn]] void raiseText(j_common_ptr cinfo, const char* text) {
    reinterpret_cast<State::ErrorManager*>(cinfo->err)->owner->setText(text);
    errorExit(cinfo);
}

// Warnings (corrupt data the library can step over) are not shown: the image still decodes.
void ignoreMessage(j_common_ptr) {}

void initSource(j_decompress_ptr cinfo) {
    reinterpret_cast<State::SourceManager*>(cinfo->src)->startOfFile = TRUE;
}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<State::SourceManager*>(cinfo->src);
    State* s = source->owner;
    int got = s->readStream(source->buffer, kBufferSize);
    if (got < 0) {
        errorExit(reinterpret_cast<j_common_ptr>(cinfo));
    }
    if (got == 0) {
        if (source->startOfFile) {
            raiseCode(reinterpret_cast<j_common_ptr>(cinfo), JERR_INPUT_EMPTY);
        }
        // Missing pixel data is an error rather than a grey remainder passed off as the image.
        if (!s->rowsDone) {
            raiseCode(reinterpret_cast<j_common_ptr>(cinfo), JWRN_JPEG_EOF);
        }
        source->buffer[0] = 0xff;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = static_cast<size_t>(got);
    source->startOfFile = FALSE;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) {
        return;
    }
    jpeg_source_mgr* source = cinfo->src;
    size_t n = static_cast<size_t>(count);
    while (n > source->bytes_in_buffer) {
        n -= source->bytes_in_buffer;
        fillInputBuffer(cinfo);
    }
    source->next_input_byte += n;
    source->bytes_in_buffer -= n;
}

void termSource(j_decompress_ptr) {}

void monitorProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        raiseText(cinfo, "too many scans");
    }
}

} // namespace

JpegDecoder::JpegDecoder() : m_state(std::make_unique<State>()) {}

JpegDecoder::~JpegDecoder() {
    close();
}

void JpegDecoder::close() {
    if (m_state->created) {
        jpeg_destroy_decompress(&m_state->info);
    }
    m_state = std::make_unique<State>();
}

void JpegDecoder::open(engine::InputStream* stream) {
    close();
    State& s = *m_state;
    s.stream = stream;
    s.info.err = jpeg_std_error(&s.error.pub);
    s.error.pub.error_exit = errorExit;
    s.error.pub.output_message = ignoreMessage;
    s.error.owner = &s;
    s.source.owner = &s;
    // Set first: destroying a record whose creation failed part way is safe, leaking it is not.
    s.created = true;
    s.guarded([&s] {
        jpeg_create_decompress(&s.info);
        s.info.mem->max_memory_to_use = kMaxWorkingMemory;
        s.source.buffer = static_cast<JOCTET*>(
            (*s.info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&s.info), JPOOL_PERMANENT, kBufferSize));
        s.source.pub.init_source = initSource;
        s.source.pub.fill_input_buffer = fillInputBuffer;
        s.source.pub.skip_input_data = skipInputData;
        s.source.pub.resync_to_restart = jpeg_resync_to_restart;
        s.source.pub.term_source = termSource;
        s.source.pub.bytes_in_buffer = 0;
        s.source.pub.next_input_byte = nullptr;
        s.info.src = &s.source.pub;
        s.progress.progress_monitor = monitorProgress;
        s.info.progress = &s.progress;
        jpeg_read_header(&s.info, TRUE);
    });
    checkImageSize(s.info.image_width, s.info.image_height, "JPEG image");
    s.guarded([&s] {
        s.info.out_color_space = kOutputSpace;
        jpeg_start_decompress(&s.info);
    });
    if (s.info.output_components != kOutputComponents || s.info.output_width != s.info.image_width ||
        s.info.output_height != s.info.image_height) {
        throw engine::Exception("JPEG: unsupported pixel layout");
    }
    s.started = true;
}

int JpegDecoder::getWidth() const {
    return m_state->started ? static_cast<int>(m_state->info.output_width) : 0;
}

int JpegDecoder::getHeight() const {
    return m_state->started ? static_cast<int>(m_state->info.output_height) : 0;
}

void JpegDecoder::readImage(const LockedArea& area) {
    State& s = *m_state;
    if (!s.started || s.consumed) {
        throw engine::Exception("JPEG: no image to read");
    }
    s.consumed = true;
    const int columns = std::min(area.width, getWidth());
    s.guarded([&s, &area, columns] {
        JSAMPARRAY row = (*s.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.info), JPOOL_IMAGE,
                                                     s.info.output_width * kOutputComponents, 1);
        while (s.info.output_scanline < s.info.output_height) {
            const int y = static_cast<int>(s.info.output_scanline);
            // Rows the area holds whole are decoded in place.
            const bool inPlace =
                kOutputComponents == 4 && y < area.height && columns == static_cast<int>(s.info.output_width);
            JSAMPROW target = inPlace ? reinterpret_cast<JSAMPROW>(area.row(y)) : row[0];
            if (jpeg_read_scanlines(&s.info, &target, 1) != 1) {
                break; // finishing then reports the missing rows
            }
            if (inPlace || y >= area.height) {
                continue;
            }
            uint32_t* out = area.row(y);
            const JSAMPLE* p = row[0];
            if constexpr (kOutputComponents == 4) {
                std::memcpy(out, p, static_cast<size_t>(columns) * 4);
            } else {
                for (int x = 0; x < columns; ++x, p += 3) {
                    out[x] = 0xff000000u | static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
                }
            }
        }
        s.rowsDone = true;
        jpeg_finish_decompress(&s.info);
    });
}

} // namespace dxdriver
