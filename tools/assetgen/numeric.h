// numeric.h: the generator's arithmetic, kept to operations whose results IEEE 754 fixes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The committed assets must come out byte for byte on every machine that builds the
// generator. Addition, multiplication, division and square roots are exactly rounded by
// IEEE 754, but the library's sin, exp and pow may differ in the last bit between C
// libraries, and one bit is enough to flip a rounded colour or sample. So the few
// transcendental functions needed here are built from the exact operations.
namespace assetgen {

constexpr double kPi = 3.14159265358979323846;

inline double clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

inline double smoothstep(double edge0, double edge1, double value)
{
    const double t = clamp01((value - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

inline double mix(double a, double b, double t) { return a + (b - a) * t; }

// sin(2 pi turns), from a Taylor series on the reduced angle: below 1e-12 off.
inline double sineOfTurns(double turns)
{
    double reduced = turns - std::floor(turns); // [0, 1)
    if (reduced >= 0.5)
        reduced -= 1.0; // [-0.5, 0.5)
    // Fold onto [-0.25, 0.25] turn, where the series converges quickly.
    if (reduced > 0.25)
        reduced = 0.5 - reduced;
    else if (reduced < -0.25)
        reduced = -0.5 - reduced;
    const double x = 2.0 * kPi * reduced;
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n <= 12; ++n) {
        term *= -x2 / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

inline double cosineOfTurns(double turns) { return sineOfTurns(turns + 0.25); }

// exp(-x) for x >= 0: a short series on x / 1024, squared ten times.
inline double expNegative(double x)
{
    const double small = x / 1024.0;
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 8; ++n) {
        term *= -small / n;
        sum += term;
    }
    for (int i = 0; i < 10; ++i)
        sum *= sum;
    return sum;
}

inline double power(double base, int exponent)
{
    double result = 1.0;
    for (; exponent > 0; exponent >>= 1) {
        if (exponent & 1)
            result *= base;
        base *= base;
    }
    return result;
}

inline std::uint8_t toByte(double value)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

} // namespace assetgen
