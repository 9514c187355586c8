#include "ShipKit.h"

#include <cmath>

namespace art {

Lighting shipLighting(Vec3 keyColour, Vec3 fillColour, Vec3 rimColour) {
    Lighting l;
    l.key = {Vec3(-0.7f, 0.8f, 0.6f), keyColour};
    l.fill = {Vec3(0.8f, -0.4f, 0.3f), fillColour};
    l.ambient = Vec3(0.012f);
    l.rim = rimColour;
    return l;
}

ViewDrawing drawShipPicture(const Model& model, const Camera& camera, const Lighting& lighting,
                            const Backdrop& backdrop, float exposure,
                            const std::function<void(Canvas&, const Camera&)>& decorate) {
    // Each ship's camera is set to frame it in a picture kCameraWidth wide; the field of view
    // is vertical, so it is widened to keep the whole ship, wings and nose, inside the window.
    constexpr float kCameraWidth = 352;
    Camera framed = camera;
    framed.fovDegrees =
        2 * std::atan(std::tan(camera.fovDegrees * kPi / 360) * kCameraWidth / kViewWidth) * 180 / kPi;
    Canvas canvas = drawBackdrop(backdrop);
    Box hull;
    renderModel(canvas, model, framed, lighting, 3, &hull);
    if (decorate) decorate(canvas, framed);
    ViewDrawing drawing = finishViewPicture(canvas, exposure, 0.6f);
    drawing.subject = hull;
    return drawing;
}

void addSceneGlow(Canvas& canvas, const Camera& camera, Vec3 point, float radius, Vec3 colour, float power) {
    const Projected at = project(camera, canvas.width, canvas.height, point);
    if (at.depth <= 0) return;
    // Pixels per scene unit at that depth.
    const float scale = canvas.height / (2 * at.depth * std::tan(camera.fovDegrees * kPi / 360));
    addGlow(canvas, at.x, at.y, std::max(0.5f, radius * scale), colour, power);
}

ViewDrawing makeShip(int race) {
    switch (race) {
    case 1: return drawTuriclianShip();
    case 2: return drawZorbainShip();
    case 3: return drawQwermShip();
    case 4: return drawXilmHagaShip();
    case 5: return drawZoplaShip();
    case 6: return drawMimmimiamShip();
    default: return drawKzayalianShip();
    }
}

}  // namespace art
