// The bare window the game's title is measured beside: SDL alone opens an 800 x 600 window, and every frame
// writes an 800 x 600 streaming texture and presents it through the default renderer, as the game's
// presenter does, at the same rate. Prints its time from exec to the first frame shown, then its CPU and
// resident memory over the run.
//   bench_title_peer [--seconds S] [--fps F]
#include "ProcessProbe.h"

#include <SDL.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Frame size of the window, the texture and the logical render size, in pixels.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Defaults used when a flag is absent; seconds counts from the first frame shown, not from start.
struct Options {
    double seconds = 10.0;
    int fps = 60;
};

// Takes flags only as FLAG VALUE pairs. The loop stops one short of argc, so the final check on an
// odd argc rejects a trailing flag with no value, and an unknown flag fails at once. A zero
// --seconds is allowed and gives one frame; --fps must be positive because it divides a second.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) {
            options.seconds = std::atof(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--fps") == 0) {
            options.fps = std::atoi(argv[i + 1]);
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.seconds >= 0.0 && options.fps > 0;
}

// Sleeps to an absolute CLOCK_MONOTONIC time in nanoseconds, e.g. 2500000000 becomes 2 s and
// 500000000 ns. It calls again whenever clock_nanosleep returns non-zero, such as after a signal;
// the absolute target keeps a repeat from oversleeping.
void sleepUntil(std::int64_t ns) {
    timespec until{};
    until.tv_sec = static_cast<time_t>(ns / 1000000000);
    until.tv_nsec = static_cast<long>(ns % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
}

// A frame that changes every time: a band moves down a fixed gradient.
void paint(std::vector<std::uint32_t>& pixels, int frame) {
    // The white band moves 4 rows a frame and wraps at the bottom: frame 2 puts it on row 8, frame
    // 150 back on row 0.
    const int band = (frame * 4) % kHeight;
    for (int y = 0; y < kHeight; ++y) {
        // Only two rows change: the new band, and the row the previous frame's band was on (band -
        // 4 with wrap, row 596 when band is 0), which gets its gradient colour back so no trail is
        // left.
        if (y != band && y != (band + kHeight - 4) % kHeight) {
            continue;
        }
        const std::uint32_t colour =
            y == band ? 0xffffffffu : 0xff000000u | static_cast<std::uint32_t>(y * 255 / kHeight);
        std::fill(pixels.begin() + y * kWidth, pixels.begin() + (y + 1) * kWidth, colour);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Read before anything else, so start_ms main covers only exec to main.
    const std::int64_t mainAt = titlebench::monotonicNs();
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: bench_title_peer [--seconds S] [--fps F]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_title_peer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                 : nullptr;
    if (texture == nullptr) {
        std::fprintf(stderr, "bench_title_peer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);
    // No blending, so each copy replaces the cleared target wholly.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);

    // Filled with the whole gradient once; paint then edits only two rows per frame.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        std::fill(pixels.begin() + y * kWidth, pixels.begin() + (y + 1) * kWidth,
                  0xff000000u | static_cast<std::uint32_t>(y * 255 / kHeight));
    }
    // Nanoseconds per frame, truncated: 60 fps gives 16666666.
    const std::int64_t interval = 1000000000 / options.fps;
    std::int64_t firstFrame = 0;
    std::int64_t cpuAtFirst = 0;
    std::int64_t next = titlebench::monotonicNs();
    int frames = 0;
    bool running = true;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            running = running && event.type != SDL_QUIT;
        }
        paint(pixels, frames);
        // The pitch is bytes per row, 4 per ARGB8888 pixel.
        SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 4);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        const std::int64_t now = titlebench::monotonicNs();
        // The first frame is timed after its present returns. Wall time and CPU count from it, so
        // start-up cost stays out of fps and cpu_pct.
        if (frames++ == 0) {
            firstFrame = now;
            cpuAtFirst = titlebench::processCpuNs();
        }
        // Compared in double since seconds may be fractional; with --seconds 0 the run ends after
        // the first frame.
        if (static_cast<double>(now - firstFrame) >= options.seconds * 1e9) {
            break;
        }
        next += interval;
        // After a late frame the schedule restarts from now instead of running frames back to back
        // to catch up.
        if (next < now) {
            next = now;
        }
        sleepUntil(next);
    }
    const std::int64_t wall = titlebench::monotonicNs() - firstFrame;
    const std::int64_t cpu = titlebench::processCpuNs() - cpuAtFirst;
    const titlebench::Memory memory = titlebench::readMemory();
    titlebench::writeMappedList();
    const std::int64_t exec = titlebench::execStartNs();
    std::printf("renderer=%s\n", info.name ? info.name : "?");
    // Without a positive reading from execStartNs, both start figures print -1.0.
    std::printf("first_frame_ms=%.1f\n", exec > 0 ? static_cast<double>(firstFrame - exec) / 1e6 : -1.0);
    std::printf("start_ms main=%.1f\n", exec > 0 ? static_cast<double>(mainAt - exec) / 1e6 : -1.0);
    std::printf("frames=%d fps=%.1f\n", frames, wall > 0 ? frames * 1e9 / static_cast<double>(wall) : 0.0);
    std::printf("cpu_pct=%.2f\n", titlebench::percentOfCore(cpu, wall));
    std::printf("rss_mb=%.1f hwm_mb=%.1f\n", static_cast<double>(memory.rssKb) / 1024.0,
                static_cast<double>(memory.hwmKb) / 1024.0);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
