// assets.h: the makers of every file in assets/.
#pragma once

#include "bytes.h"
#include "raster.h"

#include <string>
#include <vector>

namespace assetgen {

// The eight colours in the order of their colour numbers 1 to 8.
enum class PieceColour { Red, Blue, Yellow, Green, Purple, LightBlue, Black, White };

Image drawPiece(PieceColour colour);
Image drawHole();
Image drawButtonFace(bool pressed);
IconIndices drawIconFrame(int frame);
Image drawSplash();
Bytes makePopSound();
std::string makeResourceScript(const Bytes& programIcon);

} // namespace assetgen
