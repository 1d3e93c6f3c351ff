// Size checks for pictures read from files.
#include "dxdriver/ImageLimits.h"

#include "engine/Exception.h"

namespace dxdriver {

void checkImageSize(int64_t width, int64_t height, const std::string& what) {
    // Both sides are bounded before they are multiplied, so the product cannot overflow.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height * 4 > kMaxImageBytes) {
        throw engine::Exception(what + " size " + std::to_string(width) + " x " + std::to_string(height) +
                                " is refused: each side must be 1 to " + std::to_string(kMaxImageSide) +
                                " and the picture at most " + std::to_string(kMaxImageBytes >> 20) + " MiB");
    }
}

} // namespace dxdriver
