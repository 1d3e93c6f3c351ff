// Fuzz target for cursor images: a key colour and a hot spot (raw floats, so NaN and the infinities come too)
// followed by a picture file, which is loaded as the cursor manager loads its images and turned into a cursor.
// Whatever the picture, the cursor's hot spot lies on it and each pixel is either opaque or fully see-through.
#include "dxdriver/CursorImage.h"
#include "dxdriver/EngineSurface.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "fuzz/FuzzInput.h"
#include "plat/Cursor.h"
#include "tests/support/TestEngine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr const char* kTarget = "fuzz_cursor";

void checkCursor(const dxdriver::CursorImage& cursor) {
    fuzzCheck(cursor.hotSpotX >= 0 && cursor.hotSpotX < plat::kCursorSize && cursor.hotSpotY >= 0 &&
                  cursor.hotSpotY < plat::kCursorSize,
              kTarget, "the hot spot lies off the cursor");
    for (int i = 0; i < dxdriver::CursorImage::kPixelCount; ++i) {
        const uint32_t pixel = cursor.pixels[static_cast<size_t>(i)];
        const bool clear = cursor.transparent[static_cast<size_t>(i)];
        fuzzCheck(clear ? pixel == 0 : pixel >> 24 == 0xff, kTarget, "a pixel is neither opaque nor clear");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::TestEngine host;
    host.log.clear();
    FuzzInput input(data, size);
    const float key[3] = {input.takeFloat(), input.takeFloat(), input.takeFloat()};
    const float originX = input.takeFloat();
    const float originY = input.takeFloat();
    host.addFile("cursor.png", input.takeRest());
    const engine::Ref<dxdriver::EngineSurface> surface(new dxdriver::EngineSurface());
    try {
        surface->load("cursor.png", true);
    } catch (const engine::Exception&) {
        return 0;
    }
    surface->setOrigin(originX, originY);
    const std::optional<dxdriver::CursorImage> cursor = dxdriver::CursorImage::fromSurface(surface.get(), key);
    fuzzCheck(cursor.has_value(), kTarget, "a picture in memory gave no cursor");
    checkCursor(*cursor);
    return 0;
}
