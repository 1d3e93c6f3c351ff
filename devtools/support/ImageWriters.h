// Writers of PNG and JPEG files: the content build's images, and tiny test images with exactly the colour
// type, depth, palette, transparency and interlacing a test asks for, encoded by libpng and libjpeg.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace devtools {

struct PngImage {
    // PNG colour types, by their numbers in the file.
    enum ColourType { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

    int width = 0;
    int height = 0;
    ColourType colourType = Rgba;
    int bitDepth = 8; // 1, 2, 4 and 16 where the colour type allows them
    bool interlaced = false;
    // Row by row, channel by channel, one value per sample at bitDepth (palette images: indices).
    std::vector<uint16_t> samples;
    std::vector<std::array<uint8_t, 3>> palette; // red, green, blue
    // The tRNS chunk: one alpha per palette entry for palette images; for grey and RGB images the
    // transparent colour's samples (one or three values).
    std::vector<uint16_t> transparency;
};

// The PNG file of image. Throws std::runtime_error when libpng refuses the description.
std::string writePng(const PngImage& image);

struct JpegImage {
    int width = 0;
    int height = 0;
    int components = 3;           // 1 grey, 3 RGB, 4 CMYK
    std::vector<uint8_t> samples; // row by row, component by component
    int quality = 100;
    bool progressive = false;
};

// The baseline (or progressive) JPEG file of image, without chroma subsampling.
std::string writeJpeg(const JpegImage& image);

// The same picture with a new size in its header (IHDR, with its CRC recomputed; or the frame
// header of a JPEG): for files whose header asks for more than their data holds.
std::string withPngSize(std::string png, uint32_t width, uint32_t height);
std::string withJpegSize(std::string jpeg, uint16_t width, uint16_t height);

} // namespace devtools
