// raster.cpp: the BMP and ICO writers.
#include "raster.h"

namespace assetgen {

namespace {

std::size_t bmpRowStride(int width) { return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4; }

constexpr std::size_t kBmpHeaderSize = 14 + 40;
constexpr std::size_t kBmpTrailer = 2;
constexpr std::uint32_t kPixelsPerMetre = 2834; // 72 dots an inch

// The standard sixteen colours, as red, green, blue.
constexpr std::array<Rgb, 16> kIconPalette{{
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0x80, 0x80, 0x80},
    {0xC0, 0xC0, 0xC0}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
}};

} // namespace

std::size_t bmpFileSize(int width, int height)
{
    return kBmpHeaderSize + bmpRowStride(width) * static_cast<std::size_t>(height) + kBmpTrailer;
}

Bytes encodeBmp(const Image& image)
{
    const std::size_t fileSize = bmpFileSize(image.width(), image.height());
    const std::size_t stride = bmpRowStride(image.width());
    ByteWriter out;
    out.putText("BM");
    out.put32(static_cast<std::uint32_t>(fileSize));
    out.put16(0);
    out.put16(0);
    out.put32(kBmpHeaderSize);

    out.put32(40);
    out.put32(static_cast<std::uint32_t>(image.width()));
    out.put32(static_cast<std::uint32_t>(image.height())); // positive: rows bottom-up
    out.put16(1);
    out.put16(24);
    out.put32(0); // no compression
    out.put32(0); // image size, which an uncompressed bitmap may leave out
    out.put32(kPixelsPerMetre);
    out.put32(kPixelsPerMetre);
    out.put32(0);
    out.put32(0);

    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgb& pixel = image.at(x, y);
            out.put8(pixel.blue);
            out.put8(pixel.green);
            out.put8(pixel.red);
        }
        out.putZeros(stride - static_cast<std::size_t>(image.width()) * 3);
    }
    out.putZeros(kBmpTrailer);
    expectSize(out.bytes(), fileSize, "BMP");
    return out.bytes();
}

Bytes encodeIcon(const IconIndices& indices)
{
    ByteWriter out;
    // File header and the one directory entry. Planes and bit count stay 0 in the
    // directory; readers take them from the image's own header.
    out.put16(0);
    out.put16(1);
    out.put16(1);
    out.put8(32);
    out.put8(32);
    out.put8(16);
    out.put8(0);
    out.put16(0);
    out.put16(0);
    out.put32(kIconImageSize);
    out.put32(kIconImageOffset);
    expectSize(out.bytes(), kIconImageOffset, "icon directory");

    // The image: its header counts the colour rows and the mask rows together.
    out.put32(40);
    out.put32(32);
    out.put32(64);
    out.put16(1);
    out.put16(4);
    out.put32(0);
    out.put32(32 * 16 + 32 * 4);
    out.putZeros(16);
    for (const Rgb& colour : kIconPalette) {
        out.put8(colour.blue);
        out.put8(colour.green);
        out.put8(colour.red);
        out.put8(0);
    }
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; x += 2)
            out.put8(static_cast<std::uint32_t>(indices[y][x] << 4 | indices[y][x + 1]));
    out.putZeros(32 * 4); // an empty mask: every pixel opaque
    expectSize(out.bytes(), kIconFileSize, "ICO");
    return out.bytes();
}

} // namespace assetgen
