#pragma once
// Every picture of the game, each drawn by its own routine.
#include <functional>
#include <string>
#include <vector>

#include "Quantize.h"
#include "ViewScene.h"

namespace art {

// The view window of the ship's view is this size; every picture shown in it fills it. The
// window's left edge is fixed at x = 160, 36 columns right of the left-hand bars (which end at
// 123); this width leaves the same 36 columns before the right-hand bars (which start at 512).
constexpr int kViewWidth = 316;
constexpr int kViewHeight = 320;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

ViewDrawing makeSpaceView();
Indexed makePanel();
Indexed makeGalaxy();
Indexed makeTitle();
ViewDrawing makeShip(int race);        // 1..7
ViewDrawing makeExplosion(int frame);  // 1 or 2
ViewDrawing makeStarBase();
ViewDrawing makeDesertPlanet();
ViewDrawing makeRingedPlanet();
ViewDrawing makeDerelict();
// The desktop icon, size x size pixels; the window shows the 64-pixel one.
Indexed makeIcon(int size = 64);

struct PictureEntry {
    std::string file;
    std::function<Indexed()> make;
};
// The picture files in the order they are made.
std::vector<PictureEntry> pictureTable();

}  // namespace art
