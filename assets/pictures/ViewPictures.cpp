/*
 * Draws the view-window pictures and reduces them to one palette. Each table entry is drawn at
 * full colour first, because the shared plan needs every display before the first picture can be
 * quantised. viewPictures keeps the finished set for the rest of the run.
 */
#include "ViewPictures.h"

#include "PanelColours.h"
#include "Pictures.h"

namespace art {

std::vector<ViewPictureEntry> viewPictureTable() {
    std::vector<ViewPictureEntry> table = {{"space.pcx", makeSpaceView}};
    // race is captured by value: the drawing runs after this loop variable has gone.
    for (int race = 1; race <= 7; ++race)
        table.push_back({"ship" + std::to_string(race) + ".pcx", [race] { return makeShip(race); }});
    table.push_back({"exp.pcx", [] { return makeExplosion(1); }});
    table.push_back({"exp2.pcx", [] { return makeExplosion(2); }});
    table.push_back({"base.pcx", makeStarBase});
    table.push_back({"PLANET1.PCX", makeDesertPlanet});
    table.push_back({"PLANET2.PCX", makeRingedPlanet});
    table.push_back({"ANCIENT.PCX", makeDerelict});
    return table;
}

namespace {

std::vector<Indexed> drawViewPictures() {
    std::vector<ViewDrawing> drawings;
    for (const ViewPictureEntry& entry : viewPictureTable()) drawings.push_back(entry.draw());
    std::vector<const Canvas*> displays;
    // Pointers are taken only once drawings is complete, as a growing vector would move its
    // elements.
    for (const ViewDrawing& drawing : drawings) displays.push_back(&drawing.display);
    const PalettePlan shared = sharedPlan(viewPicturePlan(), displays);
    std::vector<Indexed> pictures;
    for (const ViewDrawing& drawing : drawings) pictures.push_back(quantize(drawing.display, shared, drawing.dither));
    return pictures;
}

}  // namespace

const std::vector<Indexed>& viewPictures() {
    // A function-local static, so the drawing happens once, at the first call.
    static const std::vector<Indexed> pictures = drawViewPictures();
    return pictures;
}

}  // namespace art
