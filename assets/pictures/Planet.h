#pragma once
// Worlds seen from space: a lit globe with its own surface, clouds and night lights, an
// atmosphere round its edge and, if it has them, rings with the shadows they cast.
#include <functional>

#include "Canvas.h"
#include "ViewScene.h"

namespace art {

struct Ground {
    Vec3 albedo{0.3f};
    float gloss = 0;   // water mirrors the sun
    Vec3 night{0.0f};  // lights on the dark side
    float cloud = 0;   // 0..1 white cover over the ground
};

struct RingLook {
    Vec3 colour{0.5f};
    float density = 0;  // 0 clear .. 1 opaque
};

struct PlanetStyle {
    float cx = 0, cy = 0, radius = 100;  // on the canvas, in pixels
    Mat3 spin;                           // view space to the planet's own frame
    Vec3 sun{-0.6f, 0.5f, 0.6f};         // towards the sun, view space: x right, y up, z at us
    Vec3 sunColour{2.0f};
    std::function<Ground(Vec3 point)> ground;  // point on the unit sphere, planet frame
    Vec3 atmosphere{0.2f, 0.4f, 1.0f};
    float atmosphereHeight = 0.05f;  // in radii
    bool rings = false;
    Vec3 ringNormal{0, 1, 0};                  // view space
    float ringInner = 1.4f, ringOuter = 2.2f;  // in radii
    std::function<RingLook(float radius)> ringLook;
};

void drawPlanet(Canvas& canvas, const PlanetStyle& style);
// Where the world shows, with the glow of its air and the whole of its rings.
Box planetBox(const PlanetStyle& style);

}  // namespace art
