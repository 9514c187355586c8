#pragma once
// What the ship pictures share: lighting, the backdrop and the finishing of the picture.
#include "Hull.h"
#include "Noise.h"
#include "Pictures.h"
#include "Random.h"
#include "RayMarch.h"
#include "ViewScene.h"

namespace art {

Lighting shipLighting(Vec3 keyColour, Vec3 fillColour, Vec3 rimColour);

// Renders the model over the backdrop; `decorate` may add engine glows and the like, placed
// with the camera as the picture frames it, before the picture is finished.
ViewDrawing drawShipPicture(const Model& model, const Camera& camera, const Lighting& lighting,
                            const Backdrop& backdrop, float exposure = 1.0f,
                            const std::function<void(Canvas&, const Camera&)>& decorate = {});

// A glowing exhaust or light at a point of the scene.
void addSceneGlow(Canvas& canvas, const Camera& camera, Vec3 point, float radius, Vec3 colour,
                  float power = 1.6f);

ViewDrawing drawTuriclianShip();
ViewDrawing drawZorbainShip();
ViewDrawing drawQwermShip();
ViewDrawing drawXilmHagaShip();
ViewDrawing drawZoplaShip();
ViewDrawing drawMimmimiamShip();
ViewDrawing drawKzayalianShip();

}  // namespace art
