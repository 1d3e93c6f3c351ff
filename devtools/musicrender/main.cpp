// musicrender: plays a theme's music clip through the game's music player and sound system, mixed
// offline instead of on a sound card, and writes what it hears as a WAV file, so an author can listen to
// a new track, or check its fade-in, loop and start order, without starting the game.
#include "devtools/support/FileEngine.h"
#include "devtools/support/ThemeApp.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "engine/UpdateContext.h"
#include "plat/AudioDevice.h"
#include "plat/Mixer.h"
#include "plat/MixerVoice.h"
#include "simplesound/SimpleSoundDX.h"
#include "simplesound/SimpleSoundMusicBackend.h"
#include "tools/BassMusicPlayer.h"
#include "tools/GameMusicClip.h"
#include "tools/Theme.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Printed to standard output for --help, which exits 0, and to standard error on every usage
// error, which exits 2.
constexpr const char* kUsage =
    "usage: musicrender [--root DIR] [--archive FILE.saf]... [--log] [--theme THEME.xml] CLIP --seconds S\n"
    "                   --out CLIP.wav\n"
    "\n"
    "Reads the theme file (a resource name under the content root), plays its music clip CLIP (a music\n"
    "name or a random-music list, as the game names it) through the game's music player for S seconds\n"
    "from the request, and writes the mix as a 44.1 kHz stereo 16-bit WAV file. Standard output names\n"
    "the clip's file and the frames written.\n"
    "\n"
    "  --root DIR     the content root (default: the current folder)\n"
    "  --archive FILE mount a SAF archive (relative to the root) and read resources from it only\n"
    "  --log          write the engine's log to standard error\n"
    "  --theme FILE   the theme file (default: theme.xml)\n"
    "  --seconds S    how long to render, above 0 and at most 3600\n"
    "  --out FILE     the WAV file to write (a file system path)\n"
    "\n"
    "A music file that turns out damaged or cut is named in a warning on standard error, once, and the\n"
    "music stops there. The theme's modules are opened as it is read, as the game opens them: one that\n"
    "cannot play is named even when another clip is rendered.\n"
    "\n"
    "Exit status: 0 when the file was written; 1 with the reason on standard error when the theme\n"
    "cannot be read, has no such clip, the clip cannot play or the file cannot be written; 2 on a\n"
    "usage error or when the root or an archive cannot be opened.\n";

// Fixes the WAV header's rate fields and the seconds-to-frames conversion; kStepFrames below is
// 44100 / 100 = 441 frames, so one step is 0.01 s.
constexpr int kRate = 44100;
// The game's update step, in frames: one update of the player and the sound system per step.
constexpr int kStepFrames = kRate / 100;

// An audio device whose voices the tool mixes itself, as fast as it likes.
class OfflineAudioDevice final : public plat::AudioDevice {
public:
    // Each voice the sound system asks for is a MixerVoice feeding the one shared mixer, so render
    // pulls every voice's mixed output from that mixer.
    std::unique_ptr<plat::Voice> createVoice(const plat::VoiceFormat& format, uint32_t bytes,
                                             bool frequencyControl) override {
        return std::make_unique<plat::MixerVoice>(mixer, format, bytes, frequencyControl);
    }
    // The played position is taken from the mixer, not from a clock.
    uint64_t getRenderedFrames() const override { return mixer->getRenderedFrames(); }

    // Shared with every voice created above; render calls renderOutput on it once per step.
    std::shared_ptr<plat::Mixer> mixer = std::make_shared<plat::Mixer>();
};

// Writes the low bytes of value least significant first, as RIFF requires: 44100 (0xAC44) with
// bytes 4 gives 44 AC 00 00.
void putWord(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Writes a 44-byte header, then the samples as interleaved 16-bit stereo; the stream state is
// checked only at the end, so a failed open or any failed write both give false.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    // Two bytes per sample, with left and right interleaved: 10 s is 441000 frames, 882000 samples
    // and 1764000 bytes.
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts everything after this field: "WAVE", the fmt chunk header, its 16 bytes
    // and the data chunk header make 36, plus the data.
    putWord(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putWord(out, 16, 4);
    putWord(out, 1, 2); // PCM
    putWord(out, 2, 2);
    putWord(out, kRate, 4);
    // The byte rate is 44100 * 4 = 176400 and the block align is 4, both following from two 16-bit
    // channels.
    putWord(out, kRate * 4, 4);
    putWord(out, 4, 2);
    putWord(out, 16, 2);
    out.write("data", 4);
    putWord(out, dataBytes, 4);
    for (const int16_t sample : samples) {
        // The cast keeps the two's-complement bit pattern, so -1 is written as FF FF.
        putWord(out, static_cast<uint16_t>(sample), 2);
    }
    return static_cast<bool>(out);
}

// The tool's music player is the process's while it renders: the theme's "mod" entries open their modules in it.
class ProcessPlayer {
public:
    // Warnings are the author's to read whether or not the log is asked for.
    ProcessPlayer()
        : player(new BassMusicPlayer(std::make_unique<simplesound::SimpleSoundMusicBackend>(
              [](const std::string& warning) { std::fprintf(stderr, "musicrender: %s\n", warning.c_str()); }))) {
        BassMusicPlayer::setInstance(player.get());
    }
    // The destructor releases the instance, so it is unset once render's inner scope ends.
    ~ProcessPlayer() { BassMusicPlayer::releaseInstance(); }
    ProcessPlayer(const ProcessPlayer&) = delete;
    ProcessPlayer& operator=(const ProcessPlayer&) = delete;

    const engine::Ref<BassMusicPlayer> player;
};

// Returns the exit status: 1 when the clip is missing, the sound system does not start, the clip
// never reached Play or the player ends Disabled, or the WAV cannot be written. engine::Exception
// passes through to main.
int render(const std::string& themeFile, const std::string& clipName, double seconds, const std::string& out) {
    std::vector<int16_t> samples;
    std::string resolved;
    std::string file;
    int status = 0;
    {
        // Created before the theme is loaded, so the theme's module entries open in this player.
        const ProcessPlayer music;
        BassMusicPlayer* const player = music.player.get();
        const engine::Ref<Theme> theme(new Theme());
        theme->loadFile(themeFile);
        // resolved receives the name the clip was found under, which is used in the messages and
        // in the output line.
        GameMusicClip* const clip = theme->getMusic(clipName, resolved);
        if (!clip) {
            std::fprintf(stderr, "musicrender: the theme %s has no music \"%s\"\n", themeFile.c_str(),
                         clipName.c_str());
            return 1;
        }
        const devtools::ThemeApp app(theme.get());
        auto device = std::make_shared<OfflineAudioDevice>();
        // The factory hands the sound system the offline device, so every voice it creates mixes
        // into device->mixer.
        if (!simplesounddx::SimpleSoundDX::create(nullptr, [device](std::string&) { return device; })) {
            std::fputs("musicrender: the sound system did not start\n", stderr);
            return 1;
        }
        file = clip->getFile();
        player->play(clip);
        // Rounded to whole frames: 1.001 s gives 44144 frames, so 101 steps run and the last one
        // keeps only 44 of its 441 frames.
        const auto frames = static_cast<uint64_t>(std::llround(seconds * kRate));
        engine::UpdateContext update;
        // 441 / 44100 = 0.01 s per update.
        update.dt = static_cast<float>(kStepFrames) / kRate;
        // 441 stereo frames, which is 882 samples, refilled by the mixer on each step.
        std::vector<int16_t> step(kStepFrames * 2);
        bool started = false;
        for (uint64_t done = 0; done < frames; done += kStepFrames) {
            // The player and the sound system advance before the mixer renders, so the frames
            // pulled on each step reflect that step's updates.
            player->update(&update);
            simplesounddx::SimpleSoundDX::instance()->update(10);
            // Latched: once any step sees this clip current and in Play, it stays true even if the
            // music stops later.
            started = started || (player->getCurrentDescriptor() == clip &&
                                  std::string(player->getCurrentState()->getName()) == "Play");
            device->mixer->renderOutput(step);
            // All 441 frames are kept on each step except the last, where only the remainder up to
            // frames is kept.
            const uint64_t keep = std::min<uint64_t>(kStepFrames, frames - done);
            samples.insert(samples.end(), step.begin(), step.begin() + static_cast<std::ptrdiff_t>(keep * 2));
        }
        // No WAV file is written in this case.
        if (!started || std::string(player->getCurrentState()->getName()) == "Disabled") {
            std::fprintf(stderr, "musicrender: \"%s\" (%s) cannot be played; --log tells why\n", resolved.c_str(),
                         file.c_str());
            status = 1;
        }
    }
    // Reached on both the success path and the status-1 path.
    simplesounddx::SimpleSoundDX::destroy();
    if (status != 0) {
        return status;
    }
    if (!writeWav(out, samples)) {
        std::fprintf(stderr, "musicrender: cannot write %s\n", out.c_str());
        return 1;
    }
    // Two samples per frame, so this is the frame count.
    std::printf("%s\t%s\t%zu frames\n", resolved.c_str(), file.c_str(), samples.size() / 2);
    return 0;
}

} // namespace

// Parses the arguments, makes the output path absolute, opens the content, then renders; the exit
// codes follow kUsage.
int main(int argc, char** argv) {
    devtools::ContentOptions options;
    std::string themeFile = "theme.xml";
    std::string clipName;
    std::string out;
    double seconds = 0.0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // ContentOptions gets the first look at each argument; when it takes one, the loop moves
        // on.
        if (options.take(argc, argv, i)) {
            continue;
        }
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--theme" && i + 1 < argc) {
            themeFile = argv[++i];
        } else if (arg == "--seconds" && i + 1 < argc) {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            // Rejects an empty or partly numeric value (for "5s", end points at 's'), and the
            // negated range test also rejects NaN.
            if (end == argv[i] || *end != '\0' || !(seconds > 0.0 && seconds <= 3600.0)) {
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && clipName.empty()) {
            clipName = arg;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // A seconds value of 0 means --seconds was never given.
    if (clipName.empty() || out.empty() || seconds <= 0.0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The output path is taken before the tool moves into the content root.
    out = std::filesystem::absolute(out).string();

    devtools::FileEngine engineObject;
    // Returning false here means the root or an archive could not be opened, which is exit status
    // 2.
    if (!engineObject.openContent("musicrender", options)) {
        return 2;
    }
    // Only engine::Exception is caught, such as one thrown while the theme loads; it becomes
    // status 1.
    try {
        return render(themeFile, clipName, seconds, out);
    } catch (const engine::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
