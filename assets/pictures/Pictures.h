#pragma once
// Every picture of the game, each drawn by its own routine.
#include <functional>
#include <string>
#include <vector>

#include "Quantize.h"

namespace art {

// The view window of the ship's view is this size; every picture shown in it fills it.
constexpr int kViewWidth = 352;
constexpr int kViewHeight = 320;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

Indexed makeSpaceView();
Indexed makePanel();
Indexed makeGalaxy();
Indexed makeTitle();
Indexed makeShip(int race);  // 1..7
Indexed makeExplosion(int frame);  // 1 or 2
Indexed makeStarBase();
Indexed makeDesertPlanet();
Indexed makeRingedPlanet();
Indexed makeDerelict();
// The desktop icon, size x size pixels; the window shows the 64-pixel one.
Indexed makeIcon(int size = 64);

struct PictureEntry {
    std::string file;
    std::function<Indexed()> make;
};
// The picture files in the order they are made.
std::vector<PictureEntry> pictureTable();

}  // namespace art
