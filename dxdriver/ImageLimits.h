// The largest pictures the engine allocates: sizes read from image files are checked against
// these before any pixel memory or decoder buffer is allocated.
#pragma once

#include <cstdint>
#include <string>

namespace dxdriver {

inline constexpr int64_t kMaxImageSide = 16384;
// 64 Mi pixels of 4 bytes: far beyond any picture the game draws, well below what a damaged
// header could ask for.
inline constexpr int64_t kMaxImageBytes = int64_t{256} << 20;

// Throws engine::Exception, with what (such as "PNG image") in its message, unless width and height
// are each 1 to kMaxImageSide and width x height x 4 bytes stay within kMaxImageBytes.
void checkImageSize(int64_t width, int64_t height, const std::string& what);

} // namespace dxdriver
