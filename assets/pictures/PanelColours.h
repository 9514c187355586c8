#pragma once
// The palette entries that the status panel and every picture shown in its view window share,
// so the panel keeps its colours whichever picture is in the window.
#include "Quantize.h"

namespace art {

namespace panel {
// Colours the game draws with in the ship's view.
constexpr int kBackground = 240;  // panel and message background
constexpr int kFoodBar = 242;
constexpr int kEnergyBar = 243;
constexpr int kFuelBar = 244;
constexpr int kLabel = 246;  // labels and the coordinate read-out
constexpr int kDamageBar = 249;
constexpr int kPlanetText = 250;
constexpr int kMessageText = 252;  // also the SHIELDS and SPEED bars
// Our own, for drawing the panel.
constexpr int kMetalFirst = 224;  // 16 steps of console metal, dark to light
constexpr int kMetalLast = 239;
constexpr int kScreenEdge = 241;  // the rim of the dark read-out screens
constexpr int kHazardDark = 245;
constexpr int kWarningDark = 247;
constexpr int kWarning = 248;
constexpr int kScreenGrid = 251;
constexpr int kHighlight = 253;
constexpr int kGlowDark = 254;
constexpr int kGlow = 255;
// The band of lights that the game's palette cycle rotates.
constexpr int kLightFirst = 54;
constexpr int kLightCount = 22;
}  // namespace panel

// Fixes 224..255 and 54..75 in `plan` to the shared colours.
void fixPanelColours(PalettePlan& plan);
// The plan of a view-window picture: the shared entries, entry 0 black, the rest its own.
PalettePlan viewPicturePlan();

}  // namespace art
