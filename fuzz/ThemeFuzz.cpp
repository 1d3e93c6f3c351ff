// Fuzz target for theme files: the input is read as a theme whose parent is the shared base theme, its modules are
// opened as the game opens them, and every picture, composite, animation, font and colour it lists is looked up
// (building composites, loading pictures) and its usage reported. Reading and look-up errors are expected; a crash,
// a hang, a leak or a parse depth left raised is what the fuzzer looks for. Run the clang build with
// -dict=fuzz/xml.dict.
#include "engine/AnimationData.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "fuzz/ToolsFuzzEngine.h"
#include "simplesound/SimpleSoundMusicBackend.h"
#include "tools/BassMusicPlayer.h"
#include "tools/Theme.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr const char* kTarget = "fuzz_theme";

template <typename LookUp>
void tryLookUp(LookUp lookUp) {
    try {
        lookUp();
    } catch (const engine::Exception&) {
    }
    fuzzsupport::checkParseDepth(kTarget);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::toolsEngine(data, size);
    // "mod" entries open their modules in the music player: one of its own for each input, so that the modules of
    // earlier inputs do not pile up.
    const engine::Ref<BassMusicPlayer> music(
        new BassMusicPlayer(std::make_unique<simplesound::SimpleSoundMusicBackend>()));
    BassMusicPlayer::setInstance(music.get());
    const engine::Ref<Theme> theme(new Theme());
    theme->setParent(fuzzsupport::baseTheme());
    tryLookUp([&] { theme->loadFile("fuzz.xml"); });
    const Theme::Contents contents = theme->listContents();
    for (const std::string& name : contents.surfaces) {
        tryLookUp([&] { theme->getSurface(name, true); });
    }
    for (const std::string& name : contents.composites) {
        tryLookUp([&] { theme->getSurface(name, false); });
    }
    for (const std::string& name : contents.animData) {
        tryLookUp([&] { theme->getAnimationData(name); });
    }
    for (const std::string& name : contents.fonts) {
        theme->getFont(name);
    }
    for (const std::string& name : contents.colors) {
        theme->getColor(name);
    }
    theme->reportUsage();
    theme->setParent(nullptr);
    BassMusicPlayer::releaseInstance();
    return 0;
}
