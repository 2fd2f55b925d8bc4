// The engine's own elementary functions against the C library over a table of inputs and the
// special values, and a digest of their bits recorded on x86-64: a CPU or compiler that computes
// them differently fails it (the suite runs under emulation for ARM64 too).
#include <engine/DeterministicMath.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace dmath = engine::dmath;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

// Within `ulps` units in the last place of the C library's result (absolute near zero).
::testing::AssertionResult near(double ours, double libm, double ulps) {
    if (std::isnan(libm)) {
        return std::isnan(ours) ? ::testing::AssertionSuccess()
                                : ::testing::AssertionFailure() << ours << " is not NaN";
    }
    if (std::isinf(libm) || libm == 0.0) {
        if (ours == libm && std::signbit(ours) == std::signbit(libm)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << std::hexfloat << ours << " instead of " << libm;
    }
    const double ulp = std::max(std::fabs(libm), 0x1p-1022) * 0x1p-52;
    if (std::fabs(ours - libm) <= ulps * ulp) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << ours << " instead of " << libm << " (" << std::defaultfloat
                                         << std::fabs(ours - libm) / ulp << " ulps)";
}

// Angles from tiny to far out, both signs, the multiples of pi/4 and the values next to them.
std::vector<double> angles() {
    std::vector<double> out = {0.0,
                               -0.0,
                               1e-300,
                               1e-9,
                               0.1,
                               0.5,
                               0.7853981633974483,
                               1.0,
                               1.5707963267948966,
                               2.0,
                               3.141592653589793,
                               4.71238898038469,
                               6.283185307179586,
                               10.0,
                               100.0,
                               1e3,
                               12345.678,
                               1e6,
                               5e6,
                               3141.592653589793};
    for (int i = -720; i <= 720; i += 7) out.push_back(i * 0.017453292519943295);  // degrees, as the game turns
    for (int i = 1; i < 400; ++i) out.push_back(std::nextafter(i * 0.7853981633974483, INF));
    const size_t count = out.size();
    for (size_t i = 0; i < count; ++i) out.push_back(-out[i]);
    return out;
}

TEST(DeterministicMath, SineAndCosineMatchTheCLibrary) {
    for (double x : angles()) {
        EXPECT_TRUE(near(dmath::sin(x), std::sin(x), 2)) << "sin " << x;
        EXPECT_TRUE(near(dmath::cos(x), std::cos(x), 2)) << "cos " << x;
        const float f = static_cast<float>(x);
        EXPECT_TRUE(near(dmath::sinf(f), std::sin(f), 0x1p29)) << "sinf " << f;  // a float ulp
    }
    for (double x : {INF, -INF, NAN_}) {
        EXPECT_TRUE(std::isnan(dmath::sin(x)));
        EXPECT_TRUE(std::isnan(dmath::cos(x)));
    }
    EXPECT_TRUE(std::signbit(dmath::sin(-0.0)));
    EXPECT_EQ(dmath::cos(0.0), 1.0);
}

TEST(DeterministicMath, ArcTangentMatchesTheCLibraryInEveryQuadrant) {
    std::vector<double> values = {0.0, -0.0,    1e-300, 1e-10,     0.1,  0.19, 0.2,   0.41421356, 0.5,  0.99999,
                                  1.0, 1.00001, 2.0,    2.4142135, 10.0, 1e5,  1e300, INF,        -INF, NAN_};
    const size_t count = values.size();
    for (size_t i = 0; i < count; ++i) values.push_back(-values[i]);
    for (double y : values) {
        EXPECT_TRUE(near(dmath::atan(y), std::atan(y), 4)) << "atan " << y;
        for (double x : values)
            EXPECT_TRUE(near(dmath::atan2(y, x), std::atan2(y, x), 4)) << "atan2 " << y << ", " << x;
    }
    for (int degrees = -180; degrees <= 180; ++degrees) {
        const double a = degrees * 0.017453292519943295;
        const float y = static_cast<float>(37.5 * std::sin(a)), x = static_cast<float>(37.5 * std::cos(a));
        EXPECT_TRUE(near(dmath::atan2f(y, x), std::atan2(y, x), 0x1p29)) << degrees << " degrees";
    }
}

TEST(DeterministicMath, ExpLogAndPowMatchTheCLibrary) {
    const double exps[] = {0.0,   -0.0,  1e-300, 1e-8,  0.3,    -0.3,   0.5,    1.0,   -1.0,   2.5, 10.0, -10.0, 88.7,
                           -87.3, 300.0, 709.7,  709.9, -708.0, -744.0, -746.0, 1e308, -1e308, INF, -INF, NAN_};
    for (double x : exps) EXPECT_TRUE(near(dmath::exp(x), std::exp(x), 2)) << "exp " << x;
    const double logs[] = {0.0,           -0.0,       -1.0,      4.9e-324, 1e-300,    1e-10,      0.1, 0.5,
                           0.70710678,    0.70710679, 0.9999999, 1.0,      1.0000001, 1.41421356, 1.5, 2.0,
                           std::exp(1.0), 10.0,       1e10,      1e300,    1.7e308,   INF,        NAN_};
    for (double x : logs) EXPECT_TRUE(near(dmath::log(x), std::log(x), 2)) << "log " << x;

    // The eases raise progress in [0, 1] to rates like 0.3, 2 and 1/0.3; the rest checks the
    // special cases of the C library's pow.
    for (int i = 0; i <= 1000; ++i) {
        const float t = static_cast<float>(i) / 1000.0f;
        for (float rate : {0.3f, 0.5f, 1.0f, 2.0f, 1.0f / 0.3f, 3.0f}) {
            EXPECT_TRUE(near(dmath::powf(t, rate), std::pow(t, rate), 0x1p29)) << t << " ^ " << rate;
            EXPECT_TRUE(near(dmath::pow(t, rate), std::pow(static_cast<double>(t), rate), 16)) << t << " ^ " << rate;
        }
    }
    const double bases[] = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 2.0, -2.0, 10.0, 1e-300, 1e300, INF, -INF, NAN_};
    const double powers[] = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 2.0, 3.0, -3.0, 2.5, 1e10, 1e300, INF, -INF, NAN_};
    for (double x : bases) {
        for (double y : powers) {
            // The error of e^(y ln x) grows with its exponent.
            const double exponent = y * std::log(std::fabs(x));
            const double ulps = 4.0 + (std::isfinite(exponent) ? std::fabs(exponent) : 0.0);
            EXPECT_TRUE(near(dmath::pow(x, y), std::pow(x, y), ulps)) << x << " ^ " << y;
        }
    }
    EXPECT_EQ(dmath::pow(1.0, NAN_), 1.0);
    EXPECT_EQ(dmath::pow(NAN_, 0.0), 1.0);
    EXPECT_EQ(dmath::powf(1.0f, 0.3f), 1.0f) << "an ease ends exactly at 1";
}

uint64_t mix(uint64_t hash, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (std::isnan(value)) bits = 0x7ff8000000000000ull;  // NaN payloads are not ours to fix
    for (int i = 0; i < 8; ++i) hash = (hash ^ ((bits >> (8 * i)) & 0xff)) * 0x100000001b3ull;  // FNV-1a
    return hash;
}

// Same bits on every CPU: the digest of many results, recorded on x86-64.
TEST(DeterministicMath, ResultsAreTheSameBitsEverywhere) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (double x : angles()) hash = mix(mix(mix(hash, dmath::sin(x)), dmath::cos(x)), dmath::atan(x));
    for (int i = 0; i <= 2000; ++i) {
        const double t = i / 2000.0;
        hash = mix(hash, dmath::pow(t, 0.3));
        hash = mix(hash, dmath::powf(static_cast<float>(t), 1.0f / 0.3f));
        hash = mix(hash, dmath::exp(t * 40.0 - 20.0));
        hash = mix(hash, dmath::log(t * 1e6 + 1e-6));
        hash = mix(hash, dmath::atan2(t - 0.5, 0.25 - t));
    }
    constexpr uint64_t RECORDED = 0x2f0c58be416c1a19;
    EXPECT_EQ(hash, RECORDED) << std::hex << "digest 0x" << hash;
}

}  // namespace
