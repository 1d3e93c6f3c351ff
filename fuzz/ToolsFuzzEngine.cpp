// The shared engine of the presentation readers' fuzz targets.
#include "fuzz/ToolsFuzzEngine.h"

#include "engine/ErrorReport.h"
#include "tools/Theme.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

namespace {

// The file's text is only a marker; the name is also given a solid picture of width by height with
// one pixel value.
void addPicture(testsupport::PixelTestEngine& engine, const std::string& name, int width, int height, uint32_t pixel) {
    engine.addFile(name, "png");
    engine.addPixelImage(name, testsupport::solidPicture(width, height, pixel).get());
}

testsupport::PixelTestEngine& makeEngine() {
    // Static, so the resource files below are added once for the whole process and stay for every
    // later input.
    static testsupport::PixelTestEngine engine;
    engine.setLooseFiles(true);
    addPicture(engine, "img/a.png", 8, 6, 0xff204060u);
    addPicture(engine, "img/b.png", 4, 4, 0x80ff0000u);
    addPicture(engine, "fx/p0.png", 3, 3, 0xffffffffu);
    addPicture(engine, "fx/p1.png", 2, 2, 0x80808080u);
    addPicture(engine, "fonts/f.png", 64, 32, 0xffffffffu);
    engine.addFile("fonts/f.xml", R"(<font image="fonts/f.png" height="8" gap="1" spaceWidth="3">)"
                                  R"(<glyph char="65" a="1" b="5" c="1"/><glyph char="66" b="6"/>)"
                                  R"(<glyph char="48" b="4"/><glyph char="37" b="7"/></font>)");
    // The resource path "fx/p" is a prefix shared by "fx/p0.png" and "fx/p1.png" added above.
    engine.addFile("fx/spark.xml", R"(<particleSystem><particleStream emitRate="20" maxParticles="8">)"
                                   R"x(<particleLife lifeTime="(0.2, 0.5)"/><resource path="fx/p"/>)x"
                                   R"(</particleStream></particleSystem>)");
    // Every file this theme names is added above, so reading it finds each one.
    engine.addFile("themes/base.xml", R"(<theme><image name="a" fullPath="img/a.png"/>)"
                                      R"(<image name="b" fullPath="img/b.png" pivot="center"/>)"
                                      R"(<composite name="ab"><surface image="a"/><surface image="b" action="add"/>)"
                                      R"(</composite><font name="f" fullPath="fonts/f.xml"/>)"
                                      R"(<color name="gold" value="255,204,0"/>)"
                                      R"(<particleEffect name="spark" fullPath="fx/spark.xml"/></theme>)");
    return engine;
}

} // namespace

testsupport::PixelTestEngine& toolsEngine(const uint8_t* data, size_t size) {
    // Bound once: makeEngine runs only on the first call, and later calls just clear the log and
    // boxes and store the new input.
    static testsupport::PixelTestEngine& engine = makeEngine();
    engine.log.clear();
    engine.boxes.clear();
    engine.addFile("fuzz.xml", std::string(reinterpret_cast<const char*>(data), size));
    return engine;
}

Theme* baseTheme() {
    // Built and read on the first call only; it needs the files that toolsEngine added, so
    // toolsEngine must have been called first.
    static const engine::Ref<Theme> theme = [] {
        engine::Ref<Theme> made(new Theme());
        made->loadFile("themes/base.xml");
        return made;
    }();
    return theme.get();
}

void check(bool condition, const char* target, const char* what) {
    // std::abort makes a broken check end the run the way a crash does, so the fuzzer records it.
    if (!condition) {
        std::fprintf(stderr, "%s: %s\n", target, what);
        std::abort();
    }
}

void checkParseDepth(const char* target) {
    // A depth above zero after a parse has returned or thrown means that parse did not unwind its
    // nesting.
    check(engine::xmlParseDepth() == 0, target, "parse depth left raised");
}

} // namespace fuzzsupport
