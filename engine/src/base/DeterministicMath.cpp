#include <engine/DeterministicMath.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

// Same bits everywhere needs every double operation rounded to double: no wider intermediates
// (x87) and no fused multiply-add (the build turns contraction off).
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must not carry extra precision");
static_assert(std::numeric_limits<double>::is_iec559, "IEEE 754 doubles are needed");

namespace engine::dmath {

namespace {

constexpr double PI = 0x1.921fb54442d18p+1;
constexpr double HALF_PI = 0x1.921fb54442d18p+0;
constexpr double QUARTER_PI = 0x1.921fb54442d18p-1;
constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;
// pi/2 in three parts of 30, 30 and 53 bits: k times either of the first two is exact for
// |k| < 2^23, so x - k pi/2 loses nothing to rounding in that range.
constexpr double HALF_PI_1 = 0x1.921fb54000000p+0;
constexpr double HALF_PI_2 = 0x1.10b4611800000p-30;
constexpr double HALF_PI_3 = 0x1.313198a2e0370p-61;
constexpr double REDUCIBLE = 0x1p23 * HALF_PI_1;
constexpr double TWO_PI = 2.0 * PI;
// ln 2 in a 32-bit head (k * head exact for |k| < 2^21) and the rest.
constexpr double LN2_HI = 0x1.62e42fee00000p-1;
constexpr double LN2_LO = 0x1.a39ef35793c76p-33;
constexpr double INV_LN2 = 0x1.71547652b82fep+0;
constexpr double SQRT_HALF = 0x1.6a09e667f3bcdp-1;

double nan() { return std::numeric_limits<double>::quiet_NaN(); }
double infinity() { return std::numeric_limits<double>::infinity(); }

// c[0] + z (c[1] + z (c[2] + ...)), innermost first.
template <size_t N>
double polynomial(double z, const double (&c)[N]) {
    double p = c[N - 1];
    for (size_t i = N - 1; i-- > 0;) p = p * z + c[i];
    return p;
}

// Taylor series on |r| <= pi/4, to r^17 and r^18: the first term left out is below 1e-19 relative.
constexpr double SIN_TERMS[] = {-1.0 / 6.0,        1.0 / 120.0,        -1.0 / 5040.0,          1.0 / 362880.0,
                                -1.0 / 39916800.0, 1.0 / 6227020800.0, -1.0 / 1307674368000.0, 1.0 / 355687428096000.0};
constexpr double COS_TERMS[] = {
    1.0 / 24.0,        -1.0 / 720.0,         1.0 / 40320.0,          -1.0 / 3628800.0,
    1.0 / 479001600.0, -1.0 / 87178291200.0, 1.0 / 20922789888000.0, -1.0 / 6402373705728000.0};

double sinKernel(double r) {
    const double z = r * r;
    return r + r * z * polynomial(z, SIN_TERMS);
}

double cosKernel(double r) {
    const double z = r * r;
    return 1.0 - 0.5 * z + z * z * polynomial(z, COS_TERMS);
}

// x = quadrant * pi/2 + r with |r| <= pi/4 (a hair more far out), quadrant in 0..3.
double reduce(double x, int& quadrant) {
    if (std::fabs(x) > REDUCIBLE) x = std::fmod(x, TWO_PI);  // exact, though 2 pi is rounded
    const double k = std::floor(x * TWO_OVER_PI + 0.5);
    quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);
    return ((x - k * HALF_PI_1) - k * HALF_PI_2) - k * HALF_PI_3;
}

// Taylor series of atan on |a| <= tan(pi/16) ~ 0.199: the first term left out is below 1e-17.
double atanKernel(double a) {
    const double z = a * a;
    double p = 0.0;
    for (int n = 25; n >= 3; n -= 2) p = p * z + ((n & 2) ? -1.0 : 1.0) / n;
    return a + a * z * p;
}

// Taylor series of 2 atanh(s) = log((1 + s) / (1 - s)) for |s| <= 0.1716.
double logKernel(double s) {
    const double z = s * s;
    double p = 0.0;
    for (int n = 25; n >= 3; n -= 2) p = p * z + 1.0 / n;
    return 2.0 * (s + s * z * p);
}

bool isOddInteger(double y) {
    // Every double of magnitude 2^53 or more is even.
    return std::fabs(y) < 0x1p53 && std::floor(y) == y && std::fmod(y, 2.0) != 0.0;
}

}  // namespace

double sin(double x) {
    if (!std::isfinite(x)) return nan();
    if (x == 0.0) return x;  // keeps the sign of zero
    int quadrant = 0;
    const double r = reduce(x, quadrant);
    switch (quadrant) {
        case 0:
            return sinKernel(r);
        case 1:
            return cosKernel(r);
        case 2:
            return -sinKernel(r);
        default:
            return -cosKernel(r);
    }
}

double cos(double x) {
    if (!std::isfinite(x)) return nan();
    int quadrant = 0;
    const double r = reduce(x, quadrant);
    switch (quadrant) {
        case 0:
            return cosKernel(r);
        case 1:
            return -sinKernel(r);
        case 2:
            return -cosKernel(r);
        default:
            return sinKernel(r);
    }
}

double atan(double x) {
    if (std::isnan(x)) return x;
    if (std::isinf(x)) return std::copysign(HALF_PI, x);
    double a = std::fabs(x);
    const bool inverted = a > 1.0;
    if (inverted) a = 1.0 / a;
    // Two half-angle steps, atan(a) = 2 atan(a / (1 + sqrt(1 + a^2))), bring a to the kernel.
    a = a / (1.0 + std::sqrt(1.0 + a * a));
    a = a / (1.0 + std::sqrt(1.0 + a * a));
    double result = 4.0 * atanKernel(a);
    if (inverted) result = HALF_PI - result;
    return std::copysign(result, x);
}

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (std::isinf(y)) {
        if (std::isinf(x)) return std::copysign(x > 0.0 ? QUARTER_PI : 3.0 * QUARTER_PI, y);
        return std::copysign(HALF_PI, y);
    }
    if (std::isinf(x)) return x > 0.0 ? std::copysign(0.0, y) : std::copysign(PI, y);
    if (y == 0.0) return std::signbit(x) ? std::copysign(PI, y) : y;
    if (x == 0.0) return std::copysign(HALF_PI, y);
    if (std::fabs(y) > std::fabs(x)) return std::copysign(HALF_PI, y) - atan(x / y);
    const double angle = atan(y / x);
    return x < 0.0 ? angle + std::copysign(PI, y) : angle;
}

double exp(double x) {
    if (std::isnan(x)) return x;
    if (x > 709.8) return infinity();
    if (x < -745.2) return 0.0;
    // x = k ln 2 + r with |r| <= ln 2 / 2; the Taylor series of e^r to r^14 leaves under 1e-17.
    const double k = std::floor(x * INV_LN2 + 0.5);
    const double r = (x - k * LN2_HI) - k * LN2_LO;
    // Horner form: 1 + r (1 + r/2 (1 + r/3 (... (1 + r/14)))).
    double p = 1.0;
    for (int n = 14; n >= 1; --n) p = 1.0 + p * r / n;
    return std::ldexp(p, static_cast<int>(k));
}

double log(double x) {
    if (std::isnan(x) || x == infinity()) return x;
    if (x == 0.0) return -infinity();
    if (x < 0.0) return nan();
    // x = m 2^e with m in [sqrt(1/2), sqrt(2)); then log m = 2 atanh((m - 1) / (m + 1)).
    int e = 0;
    double m = std::frexp(x, &e);
    if (m < SQRT_HALF) {
        m *= 2.0;
        --e;
    }
    const double s = (m - 1.0) / (m + 1.0);
    return (e * LN2_HI + logKernel(s)) + e * LN2_LO;
}

double pow(double x, double y) {
    if (y == 0.0 || x == 1.0) return 1.0;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ax = std::fabs(x);
    if (std::isinf(y)) {
        if (ax == 1.0) return 1.0;
        return (ax < 1.0) == (y < 0.0) ? infinity() : 0.0;
    }
    const bool odd = isOddInteger(y);
    if (x == 0.0 || std::isinf(x)) {
        // Zero and infinity are each other's reciprocal; the sign survives only odd powers.
        const bool large = (x == 0.0) == (y < 0.0);
        const double magnitude = large ? infinity() : 0.0;
        return odd ? std::copysign(magnitude, x) : magnitude;
    }
    if (x < 0.0 && std::floor(y) != y) return nan();
    const double result = exp(y * log(ax));
    return x < 0.0 && odd ? -result : result;
}

}  // namespace engine::dmath
