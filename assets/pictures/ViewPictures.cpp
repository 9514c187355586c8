#include "ViewPictures.h"

#include <algorithm>

#include "PanelColours.h"
#include "Pictures.h"

namespace art {

std::vector<ViewPictureEntry> viewPictureTable() {
    std::vector<ViewPictureEntry> table = {{"space.pcx", makeSpaceView}};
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

// With one table for fourteen pictures, each has fewer colours of its own than it would alone:
// the error diffusion carries nearly all of each pixel's error on, so that gradients and glows
// come out as a fine grain round their true values instead of bands, and a hard edge smears
// no further than 16 display units.
constexpr float kSharedDither = 0.9f;
constexpr float kSharedEdge = 16.0f;

// Rounds in which the pictures are given their shares of the table.
constexpr int kBalanceRounds = 6;

std::vector<ViewPicture> drawViewPictures() {
    std::vector<ViewPicture> pictures;
    for (const ViewPictureEntry& entry : viewPictureTable()) pictures.push_back({entry.draw(), {}});
    std::vector<const Canvas*> displays;
    for (const ViewPicture& p : pictures) displays.push_back(&p.drawing.display);
    // Every picture starts with an equal share of the table. Then, round by round, a picture
    // that comes out further from its drawing than the others (a glow's many steps of one
    // hue against a starfield's few colours) gets a larger share.
    // The round whose worst picture comes out best is kept.
    std::vector<float> shares(pictures.size(), 1.0f);
    std::vector<Indexed> best;
    float bestWorst = 1e30f;
    for (int round = 0; round <= kBalanceRounds; ++round) {
        const PalettePlan shared = sharedPlan(viewPicturePlan(), displays, shares);
        std::vector<Indexed> indexed;
        std::vector<float> error;
        float mean = 0, worst = 0;
        for (const ViewPicture& p : pictures) {
            indexed.push_back(quantize(p.drawing.display, shared, kSharedDither, nullptr, kSharedEdge));
            error.push_back(blurredError(p.drawing.display, indexed.back()));
            mean += error.back() / static_cast<float>(pictures.size());
            worst = std::max(worst, error.back());
        }
        if (worst < bestWorst) bestWorst = worst, best = std::move(indexed);
        if (mean <= 0) break;
        for (size_t k = 0; k < pictures.size(); ++k) shares[k] *= error[k] / mean;
    }
    for (size_t k = 0; k < pictures.size(); ++k) pictures[k].indexed = std::move(best[k]);
    return pictures;
}

}  // namespace

const std::vector<ViewPicture>& viewPictures() {
    static const std::vector<ViewPicture> pictures = drawViewPictures();
    return pictures;
}

}  // namespace art
