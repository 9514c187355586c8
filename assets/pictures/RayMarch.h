#pragma once
// Draws a model given by distances (ships, stations) by marching rays through it, with a key
// light, a fill light, soft shadows, ambient occlusion and a rim of light at the edges.
#include "Canvas.h"
#include "Sdf.h"

namespace art {

struct Surface {
    Vec3 albedo{0.5f};
    Vec3 emission{0.0f};
    float specular = 0.3f;    // strength of the highlight
    float shininess = 32.0f;  // its tightness
    bool metal = false;       // a metal tints its highlight with its own colour
    float reflect = 0.0f;     // how much of the surroundings it mirrors
    Vec3 bump{0.0f};          // added to the normal before lighting: dents, scales, grain
    float wrap = 0.0f;        // light wrapping past the terminator, for soft living skin
};

class Model {
public:
    virtual ~Model() = default;
    virtual sdf::Hit distance(Vec3 p) const = 0;
    virtual Surface surface(int material, Vec3 p, Vec3 normal) const = 0;
    Vec3 boundCentre{0.0f};
    float boundRadius = 3.0f;  // every part of the model lies within this sphere
};

struct Light {
    Vec3 towards{0, 1, 0};  // direction to the light
    Vec3 colour{1.0f};
};

struct Lighting {
    Light key;
    Light fill;
    Vec3 ambient{0.02f};
    Vec3 rim{0.0f};
    Vec3 skyUp{0.04f, 0.05f, 0.08f};  // what a mirror-like surface sees above and below it
    Vec3 skyDown{0.005f};
    bool shadows = true;
    // Haze that swallows far parts of very large things: beyond fogStart along the ray, the
    // colour goes towards fogColour at fogDensity per unit.
    Vec3 fogColour{0.0f};
    float fogStart = 1e9f, fogDensity = 0;
};

struct Camera {
    Vec3 eye{0, 0, 5}, target{0.0f}, up{0, 1, 0};
    float fovDegrees = 40;
};

// Where a point of the scene lands on a canvas of that size; depth is along the view.
struct Projected {
    float x, y, depth;
};
Projected project(const Camera& camera, int width, int height, Vec3 point);

struct Box;
// Renders the model over what the canvas already holds, with samples x samples rays a pixel.
// `covered`, when given, receives the box of every pixel that a ray found the model in.
void renderModel(Canvas& canvas, const Model& model, const Camera& camera, const Lighting& lighting,
                 int samples = 2, Box* covered = nullptr);

}  // namespace art
