// raster.h: pictures as pixel grids, and the BMP and ICO files that hold them.
#pragma once

#include "bytes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace assetgen {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

class Image {
public:
    Image(int width, int height, Rgb fill = kWhite)
        : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height, fill)
    {
    }
    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgb& at(int x, int y) { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    const Rgb& at(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }

private:
    int m_width;
    int m_height;
    std::vector<Rgb> m_pixels;
};

// A 24-bit bottom-up BMP in the layout the game's pictures have always had: no image size
// in the header, 2,834 pixels a metre, rows padded to four bytes and two zero bytes after
// the pixels.
Bytes encodeBmp(const Image& image);
std::size_t bmpFileSize(int width, int height);

// A 32 x 32 icon at 4 bits a pixel in the standard sixteen-colour palette, with an empty
// mask: palette indices in, the 766-byte ICO file out.
using IconIndices = std::array<std::array<std::uint8_t, 32>, 32>; // [y][x]
Bytes encodeIcon(const IconIndices& indices);
constexpr std::size_t kIconFileSize = 766;
constexpr std::size_t kIconImageOffset = 22;
constexpr std::size_t kIconImageSize = 744;

} // namespace assetgen
