// Elementary functions that give the same bits on every CPU and C library. The C library's sin,
// pow and the like differ between libraries (glibc and Android's give different sinf and powf),
// so anything the simulation computes with them could drift apart between devices. These use
// only +, -, *, / and functions IEEE 754 defines exactly (sqrt, floor, ldexp, frexp), evaluated
// in double; the float forms round the double result once. Accuracy against glibc: within 2
// double ulps for sin, cos, exp and log, 4 for atan and atan2; pow, as e^(y ln x), loses about
// |y ln x| more (a hundred near the ends of the double range). The float forms are within one
// float ulp. sin and cos reduce exactly for |x|
// below 1e7; beyond, the results stay deterministic but lose accuracy.
// Special values (NaN, infinities, signed zeros) follow the C library's rules.
#pragma once

namespace engine::dmath {

double sin(double x);
double cos(double x);
double atan(double x);
double atan2(double y, double x);
double exp(double x);
double log(double x);
double pow(double x, double y);

inline float sinf(float x) { return static_cast<float>(sin(x)); }
inline float cosf(float x) { return static_cast<float>(cos(x)); }
inline float atan2f(float y, float x) { return static_cast<float>(atan2(y, x)); }
inline float powf(float x, float y) { return static_cast<float>(pow(x, y)); }

}  // namespace engine::dmath
