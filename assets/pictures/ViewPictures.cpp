#include "ViewPictures.h"

#include <algorithm>

#include "DitherSearch.h"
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

// With one table for fourteen pictures, each has fewer colours of its own than it would alone.
// The error diffusion gives a first grain round each pixel's true value; the search then moves
// pixels to whichever entry brings the picture, blurred as the eye blurs a grain, nearest its
// drawing, so gradients and glows come out as a fine even grain instead of bands. A hard edge
// smears no further than 16 display units in the first step.
constexpr float kSharedDither = 0.9f;
constexpr float kSharedEdge = 16.0f;

// Rounds in which the pictures are given their shares of the table.
constexpr int kBalanceRounds = 2;

std::vector<int> usableEntries(const PalettePlan& plan) {
    std::vector<int> usable;
    for (int i = 0; i < 256; ++i)
        if (plan.fixed[i] && plan.artMayUse[i]) usable.push_back(i);
    return usable;
}

std::vector<ViewPicture> drawViewPictures() {
    const std::vector<ViewPictureEntry> table = viewPictureTable();
    std::vector<ViewPicture> pictures(table.size());
    const int count = static_cast<int>(table.size());
    for (size_t k = 0; k < table.size(); ++k) pictures[k].drawing = table[k].draw();
    std::vector<const Canvas*> displays;
    for (const ViewPicture& p : pictures) displays.push_back(&p.drawing.display);
    // Every picture starts with an equal share of the table. Then, round by round, a picture
    // that comes out further from its drawing than the others (a glow's many steps of one
    // hue against a starfield's few colours) gets a larger share.
    // The round whose worst picture comes out best is kept.
    std::vector<float> shares(pictures.size(), 1.0f);
    std::vector<Indexed> best;
    std::vector<float> bestError;
    float bestWorst = 1e30f;
    for (int round = 0; round <= kBalanceRounds; ++round) {
        const PalettePlan shared = sharedPlan(viewPicturePlan(), displays, shares);
        std::vector<Indexed> indexed(pictures.size());
        std::vector<float> error(pictures.size());
        parallelRows(count, [&](int k) {
            indexed[k] = quantize(pictures[k].drawing.display, shared, kSharedDither, nullptr, kSharedEdge);
        });
        const NearestEntry nearest(indexed.front().palette, usableEntries(shared));
        parallelRows(count, [&](int k) {
            const Canvas& display = pictures[k].drawing.display;
            searchDither(display, indexed[k], nearest);
            error[k] = blurredError(display, indexed[k]);
        });
        float mean = 0, worst = 0;
        for (float e : error) mean += e / static_cast<float>(count), worst = std::max(worst, e);
        if (worst < bestWorst) bestWorst = worst, best = std::move(indexed), bestError = error;
        if (mean <= 0) break;
        for (size_t k = 0; k < pictures.size(); ++k) shares[k] *= error[k] / mean;
    }
    for (size_t k = 0; k < pictures.size(); ++k) {
        pictures[k].indexed = std::move(best[k]);
        pictures[k].error = bestError[k];
    }
    return pictures;
}

}  // namespace

const std::vector<ViewPicture>& viewPictures() {
    static const std::vector<ViewPicture> pictures = drawViewPictures();
    return pictures;
}

}  // namespace art
