#include "PanelColours.h"

#include <cmath>

namespace art {

void fixPanelColours(PalettePlan& plan) {
    using namespace panel;
    // Console metal: blue-grey, brightening with a slight gamma so the dark end has steps.
    for (int i = 0; i <= kMetalLast - kMetalFirst; ++i) {
        const float t = std::pow(i / 15.0f, 1.25f);
        plan.fix(kMetalFirst + i, {static_cast<uint8_t>(3 + 45 * t), static_cast<uint8_t>(4 + 48 * t),
                                   static_cast<uint8_t>(6 + 52 * t)});
    }
    plan.fix(kBackground, {4, 6, 10});
    plan.fix(kScreenEdge, {12, 19, 28});
    plan.fix(kFoodBar, {12, 50, 18});
    plan.fix(kEnergyBar, {60, 53, 10});
    plan.fix(kFuelBar, {63, 33, 6});
    plan.fix(kHazardDark, {38, 30, 4});
    plan.fix(kLabel, {28, 52, 63});
    plan.fix(kWarningDark, {24, 4, 4});
    plan.fix(kWarning, {60, 12, 8});
    plan.fix(kDamageBar, {58, 14, 18});
    plan.fix(kPlanetText, {63, 50, 24});
    plan.fix(kScreenGrid, {8, 13, 20});
    plan.fix(kMessageText, {60, 62, 63});
    plan.fix(kHighlight, {55, 58, 62});
    plan.fix(kGlowDark, {8, 20, 36});
    plan.fix(kGlow, {20, 40, 60});

    // The lights: two pulses, a cyan one and an amber one, each with a fading tail, over dim
    // lamps. Rotated by the game, a row of lights in index order shows them running along it.
    for (int k = 0; k < kLightCount; ++k) {
        const bool amber = k >= kLightCount / 2;
        const int step = amber ? k - kLightCount / 2 : k;  // 0 is the head of the pulse
        const float level = step == 0   ? 1.0f
                            : step == 1 ? 0.62f
                            : step == 2 ? 0.34f
                            : step == 3 ? 0.2f
                                        : 0.12f;
        Colour6 c;
        if (amber)
            c = {static_cast<uint8_t>(8 + 55 * level),
                 static_cast<uint8_t>(3 + 52 * level * level + 4 * level),
                 static_cast<uint8_t>(1 + 30 * level * level * level)};
        else
            c = {static_cast<uint8_t>(2 + 48 * level * level * level), static_cast<uint8_t>(6 + 57 * level),
                 static_cast<uint8_t>(8 + 55 * level)};
        plan.fix(kLightFirst + k, c);
    }
}

PalettePlan viewPicturePlan() {
    PalettePlan plan;
    fixPanelColours(plan);
    plan.fix(0, {0, 0, 0}, true);
    plan.freeRange(1, 255);
    return plan;
}

}  // namespace art
