/*
 * Gives the picture code its vectors, rotations and scalar shaping functions, all as small values
 * passed and returned by copy. Vec3 carries the arithmetic, and the free functions build on it:
 * length on dot, normalize on length, and Mat3 on dot products with its rows. Colours enter
 * through rgb, which makes them linear, so that adding and scaling them afterwards acts on amounts
 * of light. Nothing here keeps state or clamps unless it says so.
 */
#pragma once
// Small vector maths for the picture generator: points, directions and linear RGB colours.
#include <algorithm>
#include <cmath>

namespace art {

// Products and quotients of two vectors go component by component, which is how a light tints a
// surface; use dot or cross for the geometric products.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Explicit, so a bare number never turns into a grey or a diagonal vector unnoticed.
    constexpr explicit Vec3(float v) : x(v), y(v), z(v) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr Vec3 operator/(Vec3 o) const { return {x / o.x, y / o.y, z / o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vec3& operator*=(Vec3 o) {
        x *= o.x;
        y *= o.y;
        z *= o.z;
        return *this;
    }
};

inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
inline constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 v) { return std::sqrt(dot(v, v)); }
inline Vec3 normalize(Vec3 v) {
    const float l = length(v);
    // A zero vector has no direction, so +z stands in for it and no NaN spreads.
    return l > 0 ? v / l : Vec3{0, 0, 1};
}
inline Vec3 abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
inline Vec3 max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
inline Vec3 min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
inline Vec3 max(Vec3 a, float b) { return max(a, Vec3(b)); }
inline float maxOf(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }
// Needs n of unit length: d = (1, -1, 0) on n = (0, 1, 0) has dot -1 and gives (1, 1, 0).
inline Vec3 reflect(Vec3 d, Vec3 n) { return d - n * (2 * dot(d, n)); }

inline constexpr float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// t is not clamped, so values outside 0..1 run past a or b.
inline constexpr float mix(float a, float b, float t) { return a + (b - a) * t; }
inline constexpr Vec3 mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
// The edges must differ but may be given in falling order, for a curve that falls:
// smoothstep(0.12, 0, 0.03) has t = 0.75 and gives about 0.84.
inline float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
// Floor keeps the result from 0 up for negatives too: -0.25 gives 0.75, so patterns repeat evenly
// across zero.
inline float fract(float v) { return v - std::floor(v); }

constexpr float kPi = 3.14159265358979f;

// A colour given as 0..255 display values, turned into linear light.
inline Vec3 rgb(int r, int g, int b) {
    // A plain 2.2 power curve: 128 comes out near 0.22, not 0.5.
    auto lin = [](int c) { return std::pow(c / 255.0f, 2.2f); };
    return {lin(r), lin(g), lin(b)};
}

// Rotation as a 3x3 matrix, rows applied to column vectors.
struct Mat3 {
    Vec3 r0{1, 0, 0}, r1{0, 1, 0}, r2{0, 0, 1};
    Vec3 operator*(Vec3 v) const { return {dot(r0, v), dot(r1, v), dot(r2, v)}; }
    Mat3 operator*(const Mat3& o) const {
        // The columns of o, so that (A * B) * v equals A * (B * v): the right-hand rotation acts
        // first.
        const Vec3 c0{o.r0.x, o.r1.x, o.r2.x}, c1{o.r0.y, o.r1.y, o.r2.y}, c2{o.r0.z, o.r1.z, o.r2.z};
        return {{dot(r0, c0), dot(r0, c1), dot(r0, c2)},
                {dot(r1, c0), dot(r1, c1), dot(r1, c2)},
                {dot(r2, c0), dot(r2, c1), dot(r2, c2)}};
    }
    // For a pure rotation this is also the inverse.
    Mat3 transposed() const { return {{r0.x, r1.x, r2.x}, {r0.y, r1.y, r2.y}, {r0.z, r1.z, r2.z}}; }
};

// A positive angle turns +y towards +z; rotateY turns +z towards +x, and rotateZ +x towards +y.
inline Mat3 rotateX(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {{1, 0, 0}, {0, c, -s}, {0, s, c}};
}
inline Mat3 rotateY(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
}
inline Mat3 rotateZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
}

}  // namespace art
