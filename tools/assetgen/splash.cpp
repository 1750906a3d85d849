// splash.cpp: the splash artwork: the title as a logo over a wheel of shaded balls on a blue ground.
#include "assets.h"
#include "numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace assetgen {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;

struct Vec2 {
    double x, y;
};
Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double length(Vec2 a) { return std::sqrt(dot(a, a)); }

struct Vec3 {
    double x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 normalised(Vec3 a) { return a * (1.0 / std::sqrt(dot(a, a))); }
Vec3 mix(Vec3 a, Vec3 b, double t) { return a + (b + a * -1.0) * t; }

using Colour = Vec3; // red, green, blue from 0 to 1

// One light for the whole picture, high on the upper left and in front, as on the pieces.
const Vec3 kLight = normalised({-0.45, -0.65, 0.62});
const Vec3 kHalfway = normalised(kLight + Vec3{0, 0, 1});

// ---------------------------------------------------------------------------
// The ground

Colour groundColour(double x, double y)
{
    // Deep blue at the top to a brighter blue below, a glow behind the title and a pool
    // of light on the floor where the wheel lies, darkening towards the corners.
    const double fall = y / kHeight;
    Colour colour = mix(Colour{0.02, 0.06, 0.24}, Colour{0.07, 0.22, 0.60}, fall);
    const double glowX = (x - 240.0) / 250.0;
    const double glowY = (y - 112.0) / 120.0;
    colour = colour + Colour{0.08, 0.15, 0.32} * (1.0 - smoothstep(0.0, 1.0, glowX * glowX + glowY * glowY));
    const double poolX = (x - 240.0) / 230.0;
    const double poolY = (y - 262.0) / 92.0;
    colour = colour + Colour{0.05, 0.10, 0.22} * (1.0 - smoothstep(0.0, 1.0, poolX * poolX + poolY * poolY));
    const double cornerX = (x - 240.0) / 240.0;
    const double cornerY = (y - 180.0) / 180.0;
    colour = colour * (1.0 - 0.35 * smoothstep(0.55, 1.6, cornerX * cornerX + cornerY * cornerY));
    return colour;
}

// ---------------------------------------------------------------------------
// The balls: the eight colours of the game lying in a ring, seen from above and in front.

struct Ball {
    Vec2 centre;
    double radius;
    Colour colour;
};

constexpr Vec2 kWheelCentre{240, 228};
constexpr double kWheelRadiusX = 182;
constexpr double kWheelRadiusY = 74;

// The groove that the balls sit in, a faint ellipse on the floor: dark on its inner
// edge, catching the light on its outer one.
double grooveLight(double x, double y)
{
    const double dx = x - kWheelCentre.x;
    const double dy = y - kWheelCentre.y;
    const double gradientX = dx / (kWheelRadiusX * kWheelRadiusX);
    const double gradientY = dy / (kWheelRadiusY * kWheelRadiusY);
    const double ellipse = std::sqrt(dx * gradientX + dy * gradientY); // 1 on the groove
    if (ellipse < 1e-9)
        return 0;
    // Signed distance from the groove in pixels, to first order.
    const double pixels = (ellipse - 1.0) * ellipse / std::sqrt(gradientX * gradientX + gradientY * gradientY);
    const double inner = 1.0 - smoothstep(0.0, 3.0, std::abs(pixels + 2.0));
    const double outer = 1.0 - smoothstep(0.0, 2.5, std::abs(pixels - 1.5));
    return 0.10 * outer - 0.22 * inner;
}

// Spokes from a small hub out to the balls, cut into the floor like the groove.
double spokeLight(double x, double y, const std::vector<Vec2>& ends)
{
    const Vec2 point{x, y};
    double light = 0;
    for (const Vec2& end : ends) {
        const Vec2 along = end - kWheelCentre;
        const double t = clamp01(dot(point - kWheelCentre, along) / dot(along, along));
        const Vec2 away = point - (kWheelCentre + along * t);
        // Across the spoke: a dark cut with a lit lower edge.
        const double side = away.y >= 0 ? 1.0 : -1.0;
        const double distance = length(away) * side;
        const double fade = smoothstep(0.12, 0.35, t) * (1.0 - smoothstep(0.75, 0.9, t));
        light += fade * (0.07 * (1.0 - smoothstep(0.0, 1.6, std::abs(distance - 1.2)))
                         - 0.16 * (1.0 - smoothstep(0.0, 1.8, std::abs(distance + 0.8))));
    }
    const double hubX = (x - kWheelCentre.x) / 26.0;
    const double hubY = (y - kWheelCentre.y) / 10.5;
    const double hub = std::sqrt(hubX * hubX + hubY * hubY);
    light += 0.10 * (1.0 - smoothstep(0.8, 1.0, hub)) - 0.18 * (1.0 - smoothstep(0.0, 0.12, std::abs(hub - 1.05)));
    return light;
}

std::vector<Ball> wheelOfBalls()
{
    static constexpr std::array<Colour, 8> kColours{{
        {0.90, 0.04, 0.04}, // red
        {0.06, 0.16, 0.95}, // blue
        {1.00, 0.86, 0.04}, // yellow
        {0.04, 0.78, 0.10}, // green
        {0.86, 0.08, 0.84}, // purple
        {0.04, 0.82, 0.94}, // light blue
        {0.05, 0.05, 0.06}, // black
        {0.90, 0.90, 0.90}, // white
    }};
    constexpr double kBallRadius = 32;
    std::vector<Ball> balls;
    for (std::size_t k = 0; k < kColours.size(); ++k) {
        // Turns round the ring from the front, with two balls either side of the middle.
        const double turn = (static_cast<double>(k) + 0.5) / 8.0;
        const double across = sineOfTurns(turn);
        const double depth = cosineOfTurns(turn); // 1 at the front
        const double scale = 1.0 + 0.28 * depth;
        balls.push_back({{kWheelCentre.x + kWheelRadiusX * across, kWheelCentre.y + kWheelRadiusY * depth}, kBallRadius * scale, kColours[k]});
    }
    // Far balls first, so that near ones cover them.
    std::stable_sort(balls.begin(), balls.end(), [](const Ball& a, const Ball& b) { return a.centre.y < b.centre.y; });
    return balls;
}

double ballShadow(const Ball& ball, double x, double y)
{
    const double dx = (x - (ball.centre.x + 0.30 * ball.radius)) / (1.05 * ball.radius);
    const double dy = (y - (ball.centre.y + 0.80 * ball.radius)) / (0.38 * ball.radius);
    return 0.60 * (1.0 - smoothstep(0.15, 1.0, std::sqrt(dx * dx + dy * dy)));
}

// The ball's share of the pixel and its shaded colour there.
struct Fragment {
    double coverage;
    Colour colour;
};

Fragment shadeBall(const Ball& ball, double x, double y)
{
    const Vec2 offset{x - ball.centre.x, y - ball.centre.y};
    const double distance = length(offset);
    const double coverage = clamp01(ball.radius - distance + 0.5);
    if (coverage <= 0)
        return {0, {}};
    const double u = offset.x / ball.radius;
    const double v = offset.y / ball.radius;
    const double rho = std::min(1.0, std::sqrt(u * u + v * v));
    const Vec3 normal{u, v, std::sqrt(std::max(0.0, 1.0 - rho * rho))};
    const double diffuse = std::max(0.0, dot(normal, kLight));
    const double facing = std::max(0.0, dot(normal, kHalfway));
    const double specular = power(facing, 64);
    const double sheen = power(facing, 6);
    // Light from the blue floor along the lower edge, and the ground mirrored in the rim.
    const double bounce = std::max(0.0, dot(normal, normalised({0.2, 0.9, 0.35})));
    const double rim = power(1.0 - normal.z, 3);

    Colour colour = ball.colour * (0.16 + 0.84 * diffuse);
    colour = colour + ball.colour * 0.18 * sheen;
    colour = colour + Colour{0.10, 0.22, 0.55} * (0.22 * bounce + 0.35 * rim);
    colour = colour + Colour{1.0, 1.0, 1.0} * (0.92 * specular);
    return {coverage, colour};
}

// The ball mirrored in the polished floor below its point of contact, squashed by the
// view from above and fading out with the distance from the ball.
Fragment reflectBall(const Ball& ball, double x, double y)
{
    const double contact = ball.centre.y + ball.radius;
    const double below = y - contact;
    if (below < -1.0 || below > 0.6 * ball.radius)
        return {0, {}};
    Fragment mirrored = shadeBall(ball, x, contact - below / 0.5);
    mirrored.coverage *= 0.32 * (1.0 - smoothstep(0.0, 0.6 * ball.radius, below));
    return mirrored;
}

// ---------------------------------------------------------------------------
// The title: letters drawn as thick round-ended strokes along paths defined here, in
// font units with the baseline at 0, the x-height at -70 and the capitals at -100.

constexpr double kStrokeHalfWidth = 9.0; // font units

struct Segment {
    Vec2 from, to;
};

struct Glyph {
    std::vector<std::vector<Vec2>> paths;
    double advance;
};

std::vector<Vec2> line(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y1}}; }

// An arc of a circle, from one angle to the other in degrees, counted anticlockwise on
// the page from the right.
std::vector<Vec2> arc(double cx, double cy, double radius, double fromDegrees, double toDegrees)
{
    const int steps = std::max(2, static_cast<int>(std::abs(toDegrees - fromDegrees) / 7.5 + 0.5));
    std::vector<Vec2> points;
    for (int i = 0; i <= steps; ++i) {
        const double turns = (fromDegrees + (toDegrees - fromDegrees) * i / steps) / 360.0;
        points.push_back({cx + radius * cosineOfTurns(turns), cy - radius * sineOfTurns(turns)});
    }
    return points;
}

std::vector<Glyph> titleGlyphs()
{
    const Glyph kT{{line(9, -91, 71, -91), line(40, -91, 40, -9)}, 80};
    const Glyph kA{{arc(35, -35, 26, 0, 360), line(61, -61, 61, -9)}, 70};
    const Glyph kR{{line(9, -61, 9, -9), arc(35, -35, 26, 180, 62)}, 57};
    const Glyph kN{{line(9, -61, 9, -9), arc(35, -35, 26, 180, 0), line(61, -35, 61, -9)}, 70};
    const Glyph kW{{std::vector<Vec2>{{9, -61}, {27, -9}, {45, -50}, {63, -9}, {81, -61}}}, 90};
    const Glyph kH{{line(9, -91, 9, -9), arc(35, -35, 26, 180, 0), line(61, -35, 61, -9)}, 70};
    const Glyph kE{{line(9, -35, 61, -35), arc(35, -35, 26, 0, 315)}, 70};
    const Glyph kL{{line(9, -91, 9, -9)}, 18};
    return {kT, kA, kR, kN, kW, kH, kE, kE, kL};
}

struct Title {
    std::vector<Segment> segments;
    double halfWidth; // pixels
    double top, bottom; // pixel rows of the capitals' top and the baseline
};

Title layOutTitle()
{
    constexpr double kScale = 0.58;  // pixels a font unit
    constexpr double kSlant = 0.14;  // italic lean, pixels right per pixel up
    constexpr double kSpacing = 11;  // font units between letters
    constexpr double kKernTA = -15;  // the a tucks under the bar of the T
    constexpr double kBaseline = 146;

    const std::vector<Glyph> glyphs = titleGlyphs();
    double width = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        width += glyphs[i].advance + (i + 1 < glyphs.size() ? kSpacing : 0);
    width += kKernTA;
    // Centred, allowing for the slant that moves the tops of the letters to the right.
    const double left = (kWidth - width * kScale) / 2.0 - kSlant * 50 * kScale;

    Title title;
    title.halfWidth = kStrokeHalfWidth * kScale;
    title.top = kBaseline - 100 * kScale;
    title.bottom = kBaseline;
    double pen = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        for (const auto& path : glyphs[i].paths) {
            auto place = [&](Vec2 p) {
                return Vec2{left + (pen + p.x) * kScale - kSlant * p.y * kScale, kBaseline + p.y * kScale};
            };
            for (std::size_t j = 0; j + 1 < path.size(); ++j)
                title.segments.push_back({place(path[j]), place(path[j + 1])});
        }
        pen += glyphs[i].advance + kSpacing + (i == 0 ? kKernTA : 0);
    }
    return title;
}

// Distance from a point to the nearest stroke centre line, and the direction to it.
struct Nearest {
    double distance = std::numeric_limits<double>::max();
    Vec2 away{0, 0}; // from the centre line towards the point
};

Nearest nearestStroke(const std::vector<Segment>& segments, Vec2 point)
{
    Nearest nearest;
    for (const Segment& segment : segments) {
        const Vec2 along = segment.to - segment.from;
        const double lengthSquared = dot(along, along);
        const double t = lengthSquared > 0 ? clamp01(dot(point - segment.from, along) / lengthSquared) : 0.0;
        const Vec2 away = point - (segment.from + along * t);
        const double distance = length(away);
        if (distance < nearest.distance) {
            nearest.distance = distance;
            nearest.away = away;
        }
    }
    return nearest;
}

Colour titleFace(const Title& title, const Nearest& nearest, double y)
{
    // Gold from pale at the top to deep orange at the baseline, on strokes with a flat
    // face and rounded edges, lit by the same light as the balls.
    const double height = clamp01((y - title.top) / (title.bottom - title.top));
    Colour colour = height < 0.5 ? mix(Colour{1.00, 0.97, 0.62}, Colour{1.00, 0.80, 0.12}, height / 0.5)
                                 : mix(Colour{1.00, 0.80, 0.12}, Colour{0.93, 0.42, 0.04}, (height - 0.5) / 0.5);
    const double across = clamp01(nearest.distance / title.halfWidth);
    const double edge = smoothstep(0.30, 1.0, across);
    const Vec2 direction = nearest.distance > 1e-9 ? nearest.away * (1.0 / nearest.distance) : Vec2{0, 0};
    const Vec3 normal = normalised({direction.x * edge, direction.y * edge, std::sqrt(1.0 - 0.85 * edge * edge)});
    const double diffuse = std::max(0.0, dot(normal, kLight));
    const double specular = power(std::max(0.0, dot(normal, kHalfway)), 24);
    colour = colour * (0.50 + 0.62 * diffuse) + Colour{1.0, 1.0, 0.92} * (0.55 * specular);
    return colour;
}

} // namespace

Image drawSplash()
{
    const std::vector<Ball> balls = wheelOfBalls();
    const Title title = layOutTitle();
    std::vector<Vec2> spokeEnds;
    for (const Ball& ball : balls)
        spokeEnds.push_back(ball.centre);
    constexpr double kOutline = 3.0;             // pixels of dark edge around the gold
    constexpr Vec2 kShadowOffset{5.0, 6.0};
    constexpr double kShadowSoftness = 5.0;

    // Only the pixels near the title need its strokes.
    double minX = kWidth, maxX = 0, minY = kHeight, maxY = 0;
    for (const Segment& segment : title.segments) {
        for (Vec2 p : {segment.from, segment.to}) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    const double reach = title.halfWidth + kOutline + kShadowSoftness + 8.0;

    Image image(kWidth, kHeight);
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const double x = px + 0.5;
            const double y = py + 0.5;
            Colour colour = groundColour(x, y);
            colour = colour + Colour{0.30, 0.45, 0.85} * (grooveLight(x, y) + spokeLight(x, y, spokeEnds));
            for (const Ball& ball : balls) {
                const Fragment reflection = reflectBall(ball, x, y);
                if (reflection.coverage > 0)
                    colour = mix(colour, reflection.colour, reflection.coverage);
            }
            for (const Ball& ball : balls)
                colour = colour * (1.0 - ballShadow(ball, x, y));
            for (const Ball& ball : balls) {
                const Fragment fragment = shadeBall(ball, x, y);
                if (fragment.coverage > 0)
                    colour = mix(colour, fragment.colour, fragment.coverage);
            }
            if (x > minX - reach && x < maxX + reach && y > minY - reach && y < maxY + reach) {
                const Nearest shadow = nearestStroke(title.segments, Vec2{x, y} - kShadowOffset);
                const double shadowCover =
                    1.0 - smoothstep(title.halfWidth + kOutline - 1.5, title.halfWidth + kOutline + kShadowSoftness, shadow.distance);
                colour = colour * (1.0 - 0.62 * shadowCover);
                const Nearest stroke = nearestStroke(title.segments, {x, y});
                const double outlineCover = clamp01(title.halfWidth + kOutline - stroke.distance + 0.5);
                colour = mix(colour, Colour{0.03, 0.04, 0.16}, outlineCover);
                const double faceCover = clamp01(title.halfWidth - stroke.distance + 0.5);
                if (faceCover > 0)
                    colour = mix(colour, titleFace(title, stroke, y), faceCover);
            }
            image.at(px, py) = {toByte(255.0 * colour.x), toByte(255.0 * colour.y), toByte(255.0 * colour.z)};
        }
    }
    return image;
}

} // namespace assetgen
