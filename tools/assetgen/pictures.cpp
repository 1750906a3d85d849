// pictures.cpp: the small pictures: the eight pieces, the empty hole, the button faces and the icon frames.
#include "assets.h"
#include "numeric.h"

#include <array>
#include <cmath>

namespace assetgen {

namespace {

// Pieces and the hole share one disc, 17 pixels across on a 25-pixel square.
constexpr int kSquare = 25;
constexpr int kCentre = 12;
// Whole pixels whose centre lies within this squared distance of the disc's centre form
// the disc: 249 pixels, 9 wide on its top and bottom rows and 17 wide across the middle.
constexpr int kDiscRadiusSquared = 80;

bool inDisc(int x, int y)
{
    const int dx = x - kCentre;
    const int dy = y - kCentre;
    return dx * dx + dy * dy <= kDiscRadiusSquared;
}

struct Colour {
    double red, green, blue;
};

// The outline is a ring drawn with sixteen by sixteen samples a pixel: where it crosses a
// pixel only in part, as it does on the diagonals, that pixel mixes it with the white
// ground outside or with the ball inside. Pixels outside the disc stay pure white whatever
// the ring touches, so that pieces and holes cover exactly the same pixels.
constexpr double kRingOuter = 9.05;
constexpr double kRingInner = 7.5;
constexpr int kSamples = 16;

struct Coverage {
    double ground; // share of the pixel beyond the ring
    double ring;
    double inside;
};

Coverage ringCoverage(int x, int y)
{
    Coverage coverage{0, 0, 0};
    for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
            const double px = x + (sx + 0.5) / kSamples - (kCentre + 0.5);
            const double py = y + (sy + 0.5) / kSamples - (kCentre + 0.5);
            const double radius = std::sqrt(px * px + py * py);
            if (radius >= kRingOuter)
                coverage.ground += 1;
            else if (radius >= kRingInner)
                coverage.ring += 1;
            else
                coverage.inside += 1;
        }
    }
    const double total = kSamples * kSamples;
    return {coverage.ground / total, coverage.ring / total, coverage.inside / total};
}

template <typename InsideColour>
Image drawDisc(Colour ringColour, InsideColour insideColour)
{
    const Colour white{255, 255, 255};
    Image image(kSquare, kSquare, kWhite);
    for (int y = 0; y < kSquare; ++y) {
        for (int x = 0; x < kSquare; ++x) {
            if (!inDisc(x, y))
                continue;
            const Coverage c = ringCoverage(x, y);
            const Colour inside = insideColour(x, y);
            const Colour colour{
                c.ground * white.red + c.ring * ringColour.red + c.inside * inside.red,
                c.ground * white.green + c.ring * ringColour.green + c.inside * inside.green,
                c.ground * white.blue + c.ring * ringColour.blue + c.inside * inside.blue,
            };
            image.at(x, y) = {toByte(colour.red), toByte(colour.green), toByte(colour.blue)};
        }
    }
    return image;
}

// The two levels of the ball's shading. The light comes from the upper left: a pale
// highlight around pixel (7, 9) that has faded out before the centre, and a body that
// deepens a little towards the lower right.
constexpr double kHighlightX = 7;
constexpr double kHighlightY = 9;
constexpr double kHighlightReach = 5.8; // just short of the centre, which keeps its pure colour

double lightShare(int x, int y)
{
    const double dx = x - kHighlightX;
    const double dy = y - kHighlightY;
    const double t = clamp01(1.0 - (dx * dx + dy * dy) / (kHighlightReach * kHighlightReach));
    return t * t;
}

double shadowShare(int x, int y)
{
    // Distance along the diagonal towards the lower right, from the centre.
    const double along = ((x - kCentre) + (y - kCentre)) / std::sqrt(2.0);
    return smoothstep(1.5, 5.6, along);
}

double lightLevel(int x, int y) { return 192.0 * lightShare(x, y); }
double bodyLevel(int x, int y) { return 255.0 - 31.0 * shadowShare(x, y); }

const Colour kBallRim{0x6B, 0x6A, 0x3B};
const Colour kHoleRim{0x14, 0x14, 0x14};

} // namespace

Image drawPiece(PieceColour colour)
{
    // Which of red, green and blue take the body level; the others take the light level.
    struct Channels {
        bool red, green, blue;
    };
    static constexpr std::array<Channels, 7> kOwnChannels{{
        {true, false, false}, // red
        {false, false, true}, // blue
        {true, true, false},  // yellow
        {false, true, false}, // green
        {true, false, true},  // purple, drawn as magenta
        {false, true, true},  // light blue, drawn as cyan
        {false, false, false} // black: light only
    }};
    if (colour == PieceColour::White) {
        // White cannot be lightened, so its ball is a light grey that the highlight lifts
        // to white and the shade takes down towards #AEAEAE.
        return drawDisc(kBallRim, [](int x, int y) {
            const double grey = 204.0 + 51.0 * lightShare(x, y) - 30.0 * shadowShare(x, y);
            return Colour{grey, grey, grey};
        });
    }
    const Channels own = kOwnChannels[static_cast<std::size_t>(colour)];
    return drawDisc(kBallRim, [own](int x, int y) {
        const double body = bodyLevel(x, y);
        const double light = lightLevel(x, y);
        return Colour{own.red ? body : light, own.green ? body : light, own.blue ? body : light};
    });
}

Image drawHole()
{
    // A hole in a lit board: its upper-left wall lies in shadow and its lower-right wall
    // catches the light, around a flat floor five pixels across.
    return drawDisc(kHoleRim, [](int x, int y) {
        const double dx = x - kCentre;
        const double dy = y - kCentre;
        const double distance = std::sqrt(dx * dx + dy * dy);
        constexpr double kFloor = 158; // #9E9E9E
        if (distance <= 2.5)
            return Colour{kFloor, kFloor, kFloor};
        const double towardsLowerRight = (dx + dy) / (std::sqrt(2.0) * distance);
        const double wall = smoothstep(2.5, 6.5, distance);
        const double grey = towardsLowerRight < 0 ? kFloor + 44.0 * towardsLowerRight * wall
                                                  : kFloor + 5.0 * towardsLowerRight * wall;
        return Colour{grey, grey, grey};
    });
}

Image drawButtonFace(bool pressed)
{
    constexpr int kWidth = 41;
    constexpr int kHeight = 25;
    constexpr Rgb kLightGrey{0xC0, 0xC0, 0xC0};
    constexpr Rgb kDarkGrey{0x80, 0x80, 0x80};
    const Rgb face = pressed ? kLightGrey : kWhite;
    const Rgb topLeft = pressed ? kDarkGrey : kLightGrey;
    const Rgb bottomRight = pressed ? kWhite : kDarkGrey;

    Image image(kWidth, kHeight, face);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool inTopLeftBevel = y < 2 || x < 2;
            const bool inBottomRightBevel = y >= kHeight - 2 || x >= kWidth - 2;
            if (inTopLeftBevel && inBottomRightBevel) {
                // Where the two bevels cross, the corner is cut on the diagonal: the
                // top-left bevel keeps whatever lies above and left of it.
                const bool topRightCorner = y < 2;
                const bool topLeftWins = topRightCorner ? (x - (kWidth - 2)) + y <= 1 : x + (y - (kHeight - 2)) <= 1;
                image.at(x, y) = topLeftWins ? topLeft : bottomRight;
            } else if (inTopLeftBevel) {
                image.at(x, y) = topLeft;
            } else if (inBottomRightBevel) {
                image.at(x, y) = bottomRight;
            }
        }
    }

    // The word OK in strokes one pixel wide; pressed, it sinks one pixel right and down.
    static constexpr std::array<const char*, 10> kLetterO{
        "..###..", ".#...#.", "#.....#", "#.....#", "#.....#",
        "#.....#", "#.....#", "#.....#", ".#...#.", "..###..",
    };
    static constexpr std::array<const char*, 10> kLetterK{
        "#....#", "#...#.", "#..#..", "#.#...", "##....",
        "##....", "#.#...", "#..#..", "#...#.", "#....#",
    };
    const int shift = pressed ? 1 : 0;
    auto stamp = [&](const std::array<const char*, 10>& rows, int left, int top) {
        for (int row = 0; row < 10; ++row)
            for (int column = 0; rows[row][column] != '\0'; ++column)
                if (rows[row][column] == '#')
                    image.at(left + shift + column, top + shift + row) = kBlack;
    };
    stamp(kLetterO, 12, 7);
    stamp(kLetterK, 21, 7);
    return image;
}

IconIndices drawIconFrame(int frame)
{
    // Columns that the disc covers in each row of its 16 x 16 quadrant. Row 13 stops a
    // column short of row 12: the discs have always had that small dent.
    struct Span {
        int first, last;
    };
    static constexpr std::array<Span, 16> kDisc{{
        {7, 8}, {4, 11}, {3, 12}, {2, 13}, {1, 14}, {1, 14}, {1, 14}, {0, 15},
        {0, 15}, {1, 14}, {1, 14}, {1, 14}, {2, 13}, {2, 12}, {4, 11}, {7, 8},
    }};
    constexpr std::uint8_t kIconBlack = 0, kIconRed = 9, kIconGreen = 10, kIconBlue = 12, kIconWhite = 15;
    // Quadrants in clockwise order: top left, top right, bottom right, bottom left.
    // Frame 0 holds blue, red, green, black in that order; each frame moves every colour
    // one quadrant on, clockwise.
    static constexpr std::array<std::uint8_t, 4> kFrameZero{kIconBlue, kIconRed, kIconGreen, kIconBlack};
    static constexpr std::array<std::array<int, 2>, 4> kQuadrantOrigin{{{0, 0}, {16, 0}, {16, 16}, {0, 16}}};

    IconIndices indices{};
    for (auto& row : indices)
        row.fill(kIconWhite);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const std::uint8_t colour = kFrameZero[static_cast<std::size_t>((quadrant - frame % 4 + 4) % 4)];
        const auto [left, top] = kQuadrantOrigin[static_cast<std::size_t>(quadrant)];
        for (int row = 0; row < 16; ++row)
            for (int column = kDisc[row].first; column <= kDisc[row].last; ++column)
                indices[top + row][left + column] = colour;
    }
    return indices;
}

} // namespace assetgen
